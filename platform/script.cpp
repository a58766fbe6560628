#include "platform/script.h"

#include "platform/json.h"

#include <map>

namespace platform {
namespace {
std::map<std::string, ScriptHandler>& Table() {
    static std::map<std::string, ScriptHandler> table;
    return table;
}
} // namespace

void ScriptCommands::Register(const std::string& name, ScriptHandler handler) { Table()[name] = std::move(handler); }
void ScriptCommands::Unregister(const std::string& name) { Table().erase(name); }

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
        if (end >= line.size()) throw ScriptError("unterminated string");
        auto value = ParseJson(std::string_view(line).substr(i, end + 1 - i));
        if (!value || !value->is_string()) throw ScriptError("bad string literal");
        words.push_back(value->get<std::string>());
        i = end + 1;
    }
    return words;
}

} // namespace platform
