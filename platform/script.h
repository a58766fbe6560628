#pragma once

#include "platform/json.h"
#include "platform/world.h"

#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// A bad argument or a failed request inside a script command. The driver prints
// "script line N: MESSAGE" on standard error and the program exits 2.
class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
};

// What a script command may do to the running program.
class ScriptContext {
public:
    virtual ~ScriptContext() = default;
    // Advances the simulated clock by whole frames of 1/60 s, running the full loop each frame.
    virtual void RunFrames(int frames) = 0;
    // Runs frames until the predicate holds or the simulated time limit (seconds) passes; true when it held.
    virtual bool RunUntil(const std::function<bool()>& done, double limitSeconds) = 0;
    // Press and release at a screen point (window pixels) through the real input path.
    virtual void Tap(float x, float y) = 0;
    // Press and release of a key by its SDL name ("Escape", "Space", "U").
    virtual void Key(const std::string& name) = 0;
    // Writes one line and flushes it at once, so a program on a pipe can read it.
    virtual void PrintLine(const std::string& line) = 0;
    virtual void SaveScreenshot(const std::string& path) = 0;
    // Resizes the window (headless: the screen) to this many pixels.
    virtual void Resize(int width, int height) { Screen::Resize(width, height); }
};

using ScriptHandler = std::function<void(ScriptContext&, const std::vector<std::string>& args)>;

// Commands registered by the layers above; the driver knows only the generic ones and this table.
class ScriptCommands {
public:
    static void Register(const std::string& name, ScriptHandler handler);
    static void Unregister(const std::string& name);
    static const ScriptHandler* Find(const std::string& name);
};

class Node;

// Members of the `state` line added by any layer (a screen, a service): each is asked for its value every
// time a state line is written. Register under a stable name when the owner is created and remove it when
// the owner goes, so a stale member never answers.
class ScriptState {
public:
    using Member = std::function<Json()>;
    static void Add(const std::string& name, Member member);
    static void Remove(const std::string& name);
    // Every registered member's value, by name.
    static Json Collect();
};

// Where `press NAME` finds a control beyond the top window's buttons and the HUD: each screen that is open
// registers a resolver that answers the node for a stable control name, or nullptr when the name is not
// one of its own or the screen is not showing. Resolvers are asked in registration order.
class ScriptPressTargets {
public:
    using Resolver = std::function<Node*(const std::string& name)>;
    static void Add(const std::string& owner, Resolver resolver);
    static void Remove(const std::string& owner);
    static Node* Resolve(const std::string& name);
};

// Splits a script line into words. A word that starts with a double quote is a JSON string literal and may
// hold spaces and escapes; it comes back decoded. Throws ScriptError on an unterminated or bad literal.
std::vector<std::string> SplitScriptLine(const std::string& line);

} // namespace platform
