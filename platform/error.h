#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The one error type of the game. A broken invariant throws it with a fixed message text; the frame loop
// catches it around every update, input handler and routine step, logs the message and carries on.
class GameError : public std::runtime_error {
public:
    explicit GameError(const std::string& message) : std::runtime_error(message) {}
};

[[noreturn]] inline void Raise(const std::string& message) { throw GameError(message); }

} // namespace platform
