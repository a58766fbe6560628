/*
 * Runs HTTP requests on a background libcurl thread and delivers their answers on the main thread.
 * A request becomes a Transfer with a fresh id; its callback stays in WebState while the Transfer
 * passes through the Worker's incoming list into the multi handle. When it ends, ResponseOf makes
 * a WebResponse that waits in the finished queue until Poll matches its id to the callback. The
 * callback map decides delivery: once an id is gone from it, a late response is discarded.
 */
#include "platform/web.h"

#include "platform/error.h"
#include "platform/log.h"

#include <curl/curl.h>

#include <atomic>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#ifndef CARDELIA_VERSION
#define CARDELIA_VERSION "0"
#endif

namespace platform {
namespace {

// libcurl keeps raw pointers to the form, the error buffer and the Transfer itself, so it must
// stay at one address until its easy handle is cleaned up. Passing it around by unique_ptr moves
// ownership, not the object.
struct Transfer {
    WebRequestId id = 0;
    std::string url;
    bool post = false;
    std::string form;   // the encoded POST body
    long timeoutMs = 0; // 0: no limit
    CURL* easy = nullptr;
    std::string body;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

struct Finished {
    WebRequestId id = 0;
    WebResponse response;
};

// Returning any number other than the bytes offered would make libcurl abort the transfer with a
// write error.
size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->body.append(data, size * count);
    return size * count;
}

// Must run before the easy handle is cleaned up, because the status is read from it. An HTTP 404
// arrives as CURLE_OK, so it is ok and keeps its body.
WebResponse ResponseOf(Transfer& transfer, CURLcode code) {
    WebResponse response;
    response.body = std::move(transfer.body);
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &response.status);
    switch (code) {
    case CURLE_OK: response.ok = true; return response;
    case CURLE_OPERATION_TIMEDOUT:
        response.error = WebError::TimedOut;
        response.errorText = kWebTimedOutText;
        break;
    case CURLE_COULDNT_CONNECT:
        response.error = WebError::CantConnect;
        response.errorText = kWebCantConnectText;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        response.error = WebError::CantResolve;
        response.errorText = kWebCantResolveText;
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        response.error = WebError::BadUrl;
        response.errorText = kWebBadUrlText;
        break;
    default:
        response.error = WebError::Other;
        response.errorText = transfer.errorBuffer[0] ? transfer.errorBuffer : curl_easy_strerror(code);
        break;
    }
    response.body.clear(); // a half-received body is no answer
    return response;
}

// The one transfer thread. The main thread hands it transfers and cancellations through the mutex-guarded
// lists and wakes it; it hands back finished responses the same way. Callbacks never reach this thread.
class Worker {
public:
    Worker() {
        multi_ = curl_multi_init();
        if (!multi_) Raise("Web requests can't start: curl_multi_init failed");
        // Started in the body, once every member is constructed; from the initialiser list Run()
        // could use the mutex and lists before they exist.
        thread_ = std::thread([this] { Run(); });
    }

    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        curl_multi_wakeup(multi_);
        // The join comes first because active_ belongs to the worker until it has ended. Transfers
        // still in incoming_ have no easy handle to clean up.
        thread_.join();
        for (auto& [easy, transfer] : active_) {
            curl_multi_remove_handle(multi_, easy);
            curl_easy_cleanup(easy);
        }
        curl_multi_cleanup(multi_);
    }

    void Start(std::unique_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(transfer));
        }
        // A wake-up sent while the worker is not polling makes its next poll return at once, so a
        // transfer queued just after the swap in Run() is not left waiting.
        curl_multi_wakeup(multi_);
    }

    void Cancel(WebRequestId id) {
        {
            std::lock_guard lock(mutex_);
            cancelled_.push_back(id);
        }
        curl_multi_wakeup(multi_);
    }

    bool TakeFinished(Finished& out) {
        std::lock_guard lock(mutex_);
        if (finished_.empty()) return false;
        out = std::move(finished_.front());
        finished_.pop_front();
        return true;
    }

    size_t ReadyCount() {
        std::lock_guard lock(mutex_);
        return finished_.size();
    }

private:
    void Run() {
        while (true) {
            std::deque<std::unique_ptr<Transfer>> incoming;
            std::vector<WebRequestId> cancelled;
            {
                std::lock_guard lock(mutex_);
                if (stop_) return;
                incoming.swap(incoming_);
                cancelled.swap(cancelled_);
            }
            // Additions go before drops: if request 5 was started and cancelled between two
            // rounds, Drop(5) must find it in active_, or the transfer would run on.
            for (auto& transfer : incoming) Add(std::move(transfer));
            for (WebRequestId id : cancelled) Drop(id);

            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                // Handle and result go by value, because the message is no longer valid once
                // Complete removes the handle.
                Complete(message->easy_handle, message->data.result);
            }
            // Sleeps until a socket is ready, a time-out is due or the main thread wakes us.
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    void Add(std::unique_ptr<Transfer> transfer) {
        CURL* easy = curl_easy_init();
        if (!easy) {
            WebResponse response;
            response.error = WebError::Other;
            response.errorText = "curl_easy_init failed";
            Finish(transfer->id, std::move(response));
            return;
        }
        transfer->easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, transfer->url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // Only the web: a URL from data must not read local files or talk other protocols.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "cardelia/" CARDELIA_VERSION);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, transfer->timeoutMs);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, transfer->timeoutMs);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
        if (transfer->post) {
            // The default content type of a POST body is application/x-www-form-urlencoded.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(transfer->form.size()));
            // libcurl does not copy this data but reads it from the Transfer's form. Setting it
            // also makes the request a POST, even with an empty form.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->form.c_str());
        }
        curl_multi_add_handle(multi_, easy);
        active_[easy] = std::move(transfer);
    }

    // Searches by id because active_ is keyed by handle. An id not found here has already
    // finished, and Poll discards its response since the callback is gone.
    void Drop(WebRequestId id) {
        for (auto it = active_.begin(); it != active_.end(); ++it) {
            if (it->second->id != id) continue;
            curl_multi_remove_handle(multi_, it->first);
            curl_easy_cleanup(it->first);
            active_.erase(it);
            return;
        }
    }

    void Complete(CURL* easy, CURLcode code) {
        auto it = active_.find(easy);
        if (it == active_.end()) return;
        // Keeps the Transfer alive until the handle that points into it is cleaned up.
        std::unique_ptr<Transfer> transfer = std::move(it->second);
        active_.erase(it);
        WebResponse response = ResponseOf(*transfer, code);
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        Finish(transfer->id, std::move(response));
    }

    void Finish(WebRequestId id, WebResponse response) {
        std::lock_guard lock(mutex_);
        finished_.push_back(Finished{id, std::move(response)});
    }

    // While the worker runs, the main thread may only call curl_multi_wakeup on it; the other
    // multi calls are not thread-safe.
    CURLM* multi_ = nullptr;
    std::thread thread_;
    std::mutex mutex_; // guards the four members below
    bool stop_ = false;
    std::deque<std::unique_ptr<Transfer>> incoming_;
    std::vector<WebRequestId> cancelled_;
    std::deque<Finished> finished_;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active_; // worker thread only
};

// Main-thread state: the worker and the callbacks of the requests not yet delivered.
struct WebState {
    std::unique_ptr<Worker> worker;
    std::unordered_map<WebRequestId, WebCallback> callbacks;
    // Shutdown does not reset it, so an old id kept by a caller can't name a later request.
    WebRequestId nextId = 1;
};

WebState& State() {
    static WebState state;
    return state;
}

// curl_global_init runs once, even when Shutdown drops the worker and a later request builds
// another. If the Worker constructor raises, state.worker stays empty and the next request tries
// again.
Worker& TheWorker() {
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    auto& state = State();
    if (!state.worker) state.worker = std::make_unique<Worker>();
    return *state.worker;
}

// 0 means no limit, so a tiny time-out must not round to it: 0.0004 s gives lround(0.4) = 0 and is
// raised to 1 ms, while 30.0 gives 30000. The negated comparison also turns NaN into no limit.
long TimeoutMs(double seconds) {
    if (!(seconds > 0.0)) return 0;
    return std::max(1L, std::lround(seconds * 1000.0));
}

WebRequestId Start(const std::string& url, bool post, std::string form, WebCallback done,
                   const WebRequestOptions& options) {
    auto& state = State();
    auto transfer = std::make_unique<Transfer>();
    transfer->id = state.nextId++;
    transfer->url = url;
    transfer->post = post;
    transfer->form = std::move(form);
    transfer->timeoutMs = TimeoutMs(options.timeoutSeconds);
    WebRequestId id = transfer->id;
    // Comes before the callback is stored: if starting the worker raises, no entry is left for
    // Pending to count.
    Worker& worker = TheWorker();
    state.callbacks[id] = std::move(done);
    worker.Start(std::move(transfer));
    return id;
}

// The unsigned type keeps bytes above 127 positive, so the shift gives a valid index into hex. '&'
// is 0x26 and becomes %26; the bytes C3 A9 become %C3%A9.
void AppendEscaped(std::string& out, const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : text) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
                    c == '-' || c == '.' || c == '_';
        if (keep) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

} // namespace

WebRequestId Web::Get(const std::string& url, WebCallback done, WebRequestOptions options) {
    return Start(url, false, {}, std::move(done), options);
}

WebRequestId Web::PostForm(const std::string& url, const WebFields& fields, WebCallback done,
                           WebRequestOptions options) {
    return Start(url, true, EncodeForm(fields), std::move(done), options);
}

// Erasing the callback is what stops delivery; telling the worker only ends the transfer early.
// Inside its own callback a request is already erased, so this returns at once.
void Web::Cancel(WebRequestId id) {
    auto& state = State();
    if (state.callbacks.erase(id) == 0) return;
    if (state.worker) state.worker->Cancel(id);
}

int Web::Poll() {
    auto& state = State();
    if (!state.worker) return 0;
    // Only what has finished by now: requests that the callbacks start belong to a later frame.
    size_t budget = state.worker->ReadyCount();
    int ran = 0;
    Finished finished;
    // The worker is tested again on each round because a callback may call Shutdown.
    while (budget-- > 0 && state.worker && state.worker->TakeFinished(finished)) {
        auto it = state.callbacks.find(finished.id);
        if (it == state.callbacks.end()) continue; // cancelled after it finished
        // Moved out and erased before the call, so the callback can start or cancel requests,
        // changing the map, while it runs.
        WebCallback done = std::move(it->second);
        state.callbacks.erase(it);
        ++ran;
        if (!done) continue;
        try {
            done(finished.response);
        } catch (const GameError& error) {
            Log::Error(error.what());
        }
    }
    return ran;
}

size_t Web::Pending() { return State().callbacks.size(); }

// Can exceed Pending: a request cancelled after it finished has no callback, but its response
// stays queued until Poll.
size_t Web::Ready() {
    auto& state = State();
    return state.worker ? state.worker->ReadyCount() : 0;
}

void Web::Shutdown() {
    auto& state = State();
    // Blocks until the worker has left its current round and been joined.
    state.worker.reset();
    state.callbacks.clear();
}

std::string Web::EncodeForm(const WebFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Works as a first-field test because each field adds at least '=': an empty pair followed
        // by b=2 gives "=&b=2".
        if (!out.empty()) out += '&';
        AppendEscaped(out, name);
        out += '=';
        AppendEscaped(out, value);
    }
    return out;
}

} // namespace platform
