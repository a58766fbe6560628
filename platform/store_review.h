#pragma once

#include <optional>
#include <string>

namespace platform {

// The store's in-app review service. On this platform there is no store to ask: the stand-in answers each
// step at once and only remembers what it was asked, so a run (or a test) can see the review flow happen.
// Either step can be set to fail with an error name for the rest of the run, from the start of the run by
// CARDELIA_REVIEW_FAILURE="request:NAME" or "launch:NAME" in the environment.
class StoreReview {
public:
    enum class Step { Request, Launch };

    // Asks the store for a review flow. On success answers the flow's information (an opaque token); on
    // failure the error name.
    struct RequestResult {
        std::optional<std::string> info;
        std::string error;
    };
    static RequestResult RequestReviewFlow();
    // Shows the flow the request returned. Answers the error name, or nothing on success.
    static std::optional<std::string> LaunchReviewFlow(const std::string& info);

    // Makes a step fail with this error name from now on; an empty name makes it succeed again.
    static void SetFailure(Step step, const std::string& error);
    static int Requests(); // review flows asked for in this run
    static int Launches(); // review flows shown in this run
    static void Reset();   // forgets the counts and the failures
};

} // namespace platform
