#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Why a request got no answer from the server.
enum class WebError {
    None,        // the server answered (whatever the HTTP status)
    TimedOut,    // the time-out ran out before the answer was complete
    CantConnect, // refused, unreachable or no route
    CantResolve, // the host name is unknown
    BadUrl,      // malformed, or not http/https
    Other,
};

// Error texts of the failures above; other failures carry libcurl's own text.
inline constexpr const char* kWebTimedOutText = "Request timed out";
inline constexpr const char* kWebCantConnectText = "Cannot connect to server";
inline constexpr const char* kWebCantResolveText = "Cannot resolve host";
inline constexpr const char* kWebBadUrlText = "Unsupported or malformed URL";

struct WebResponse {
    bool ok = false;  // the server answered; HTTP error statuses count as answers
    long status = 0;  // HTTP status code; 0 without an answer
    std::string body; // the answer's body, as received
    WebError error = WebError::None;
    std::string errorText; // empty when ok
};

using WebCallback = std::function<void(const WebResponse&)>;
// Form fields in the order they are sent.
using WebFields = std::vector<std::pair<std::string, std::string>>;
// 0 never names a request.
using WebRequestId = uint64_t;

struct WebRequestOptions {
    double timeoutSeconds = 30.0; // whole request, connecting included; 0 or less waits without limit
};

// HTTP requests that never block the caller. Transfers run on one worker thread (libcurl multi, so a slow
// request does not hold up the others); their completions wait in a queue until the frame loop calls Poll(),
// which runs the callbacks on the calling (main) thread in the order the transfers finished.
// Get, PostForm, Cancel, Poll and Shutdown are for the main thread only.
class Web {
public:
    static WebRequestId Get(const std::string& url, WebCallback done, WebRequestOptions options = {});
    // A form POST: the fields go as application/x-www-form-urlencoded, escaped by EncodeForm.
    static WebRequestId PostForm(const std::string& url, const WebFields& fields, WebCallback done,
                                 WebRequestOptions options = {});
    // Drops the request: its transfer is abandoned and its callback never runs. Unknown ids are ignored.
    static void Cancel(WebRequestId id);

    // Runs the callbacks of the requests finished since the last call; returns how many ran. A callback that
    // throws GameError is logged and the others still run; requests it starts are delivered by a later Poll.
    static int Poll();

    // Requests whose callback has not run yet (in transfer or waiting for Poll).
    static size_t Pending();
    // Finished transfers waiting for Poll.
    static size_t Ready();

    // Stops the worker and drops every pending request without calling back. A later request starts a
    // new worker.
    static void Shutdown();

    // "a=1&b=x+y": names and values escaped as HTML forms do (letters, digits and "*-._" kept, space as "+",
    // every other byte as %XX).
    static std::string EncodeForm(const WebFields& fields);
};

} // namespace platform
