/*
 * Imitates a store's review flow with one shared state of two error names and two counters. A
 * request yields a numbered token, and a launch accepts any token that is not empty. A step whose
 * error name is set returns that name and leaves its counter alone.
 */
#include "platform/store_review.h"

#include <cstdlib>

namespace platform {

namespace {
struct State {
    std::string requestError;
    std::string launchError;
    int requests = 0;
    int launches = 0;
};
// CARDELIA_REVIEW_FAILURE="request:NAME" or "launch:NAME" makes a step fail from the start of a run, before
// any script command could say so.
State FromEnvironment() {
    State state;
    const char* env = std::getenv("CARDELIA_REVIEW_FAILURE");
    std::string text = env ? env : "";
    // Splits at the first colon and needs a name after it, so "request:" alone sets nothing.
    if (auto colon = text.find(':'); colon != std::string::npos && colon + 1 < text.size()) {
        std::string step = text.substr(0, colon), name = text.substr(colon + 1);
        if (step == "request") state.requestError = name;
        if (step == "launch") state.launchError = name;
    }
    return state;
}
State& S() {
    static State state = FromEnvironment();
    return state;
}
} // namespace

StoreReview::RequestResult StoreReview::RequestReviewFlow() {
    State& s = S();
    if (!s.requestError.empty()) return {.info = std::nullopt, .error = s.requestError};
    ++s.requests;
    return {.info = "review-flow-" + std::to_string(s.requests), .error = ""};
}

std::optional<std::string> StoreReview::LaunchReviewFlow(const std::string& info) {
    State& s = S();
    if (info.empty()) return std::string("INVALID_REQUEST");
    if (!s.launchError.empty()) return s.launchError;
    ++s.launches;
    return std::nullopt;
}

void StoreReview::SetFailure(Step step, const std::string& error) {
    (step == Step::Request ? S().requestError : S().launchError) = error;
}

int StoreReview::Requests() { return S().requests; }
int StoreReview::Launches() { return S().launches; }
// Assigns an empty state and does not read the environment again, so a failure set there is gone
// too.
void StoreReview::Reset() { S() = State{}; }

} // namespace platform
