#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace layout {

// A list of subscribers called in subscription order. A subscriber keeps the token it was given and hands it
// back to unsubscribe; a subscriber that unsubscribes (itself or another) while the event is raised is not
// called afterwards.
template <class... Args> class OrientationEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Token = int;

    Token Subscribe(Handler handler) {
        entries_.push_back({++last_, std::move(handler)});
        return last_;
    }
    void Unsubscribe(Token token) {
        std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
    }
    size_t Count() const { return entries_.size(); }

    void Raise(Args... args) {
        // A copy of the tokens, so a handler may change the list while it runs.
        std::vector<Token> tokens;
        for (const Entry& e : entries_) tokens.push_back(e.token);
        for (Token token : tokens) {
            Handler handler;
            for (const Entry& e : entries_)
                if (e.token == token) handler = e.handler;
            if (handler) handler(args...);
        }
    }

private:
    struct Entry {
        Token token = 0;
        Handler handler;
    };
    std::vector<Entry> entries_;
    Token last_ = 0;
};

} // namespace layout
