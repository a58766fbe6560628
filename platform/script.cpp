/*
 * Holds three process-wide tables that link a script's words to code: command handlers by name,
 * providers of state values, and resolvers that turn a control name into a node. Each table is
 * created on first use. Handlers sit in a map and are looked up by name; the other two are lists
 * walked in registration order. SplitScriptLine stands apart and turns a line into plain words.
 */
#include "platform/script.h"

#include "platform/json.h"

#include <map>
#include <utility>
#include <vector>

namespace platform {
namespace {
std::map<std::string, ScriptHandler>& Table() {
    static std::map<std::string, ScriptHandler> table;
    return table;
}
std::vector<std::pair<std::string, ScriptState::Member>>& StateMembers() {
    static std::vector<std::pair<std::string, ScriptState::Member>> members;
    return members;
}
std::vector<std::pair<std::string, ScriptPressTargets::Resolver>>& PressResolvers() {
    static std::vector<std::pair<std::string, ScriptPressTargets::Resolver>> resolvers;
    return resolvers;
}
// Replaces the value in place when the name is already listed, so registering again keeps the old
// position: after a, b and a again, a is still asked first.
template <class List, class Value> void Put(List& list, const std::string& name, Value value) {
    for (auto& [key, existing] : list)
        if (key == name) {
            existing = std::move(value);
            return;
        }
    list.emplace_back(name, std::move(value));
}
template <class List> void Drop(List& list, const std::string& name) {
    std::erase_if(list, [&name](const auto& entry) { return entry.first == name; });
}
} // namespace

void ScriptState::Add(const std::string& name, Member member) { Put(StateMembers(), name, std::move(member)); }
void ScriptState::Remove(const std::string& name) { Drop(StateMembers(), name); }
Json ScriptState::Collect() {
    Json members = Json::object();
    // A copy, so a member that registers or removes another while it answers cannot break the walk.
    auto list = StateMembers();
    for (auto& [name, member] : list)
        if (member) members[name] = member();
    return members;
}

void ScriptPressTargets::Add(const std::string& owner, Resolver resolver) {
    Put(PressResolvers(), owner, std::move(resolver));
}
void ScriptPressTargets::Remove(const std::string& owner) { Drop(PressResolvers(), owner); }
Node* ScriptPressTargets::Resolve(const std::string& name) {
    // Walks a copy, so a resolver may add or remove entries while it is asked. One removed during
    // the walk is still asked in this walk.
    auto list = PressResolvers();
    for (auto& [owner, resolver] : list)
        if (resolver)
            if (Node* node = resolver(name)) return node;
    return nullptr;
}

void ScriptCommands::Register(const std::string& name, ScriptHandler handler) { Table()[name] = std::move(handler); }
void ScriptCommands::Unregister(const std::string& name) { Table().erase(name); }

// The pointer leads into the map: registering other names leaves it valid, unregistering this one
// ends it.
const ScriptHandler* ScriptCommands::Find(const std::string& name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : &it->second;
}

std::vector<std::string> SplitScriptLine(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        // A quote counts only at the start of a word: a"b c" splits into a"b and c".
        if (line[i] != '"') {
            size_t end = line.find_first_of(" \t\r", i);
            if (end == std::string::npos) end = line.size();
            words.push_back(line.substr(i, end - i));
            i = end;
            continue;
        }
        // A JSON string literal: find its closing quote, skipping escaped characters.
        size_t end = i + 1;
        while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
        // Skipping an escape moves two characters and can step past the end, hence the comparison
        // with >=.
        if (end >= line.size()) throw ScriptError("unterminated string");
        auto value = ParseJson(std::string_view(line).substr(i, end + 1 - i));
        if (!value || !value->is_string()) throw ScriptError("bad string literal");
        words.push_back(value->get<std::string>());
        i = end + 1;
    }
    return words;
}

} // namespace platform
