/*
 * Gives the script driver commands that print saved data as one line of JSON, change the store or
 * write it out. Each handler checks its argument count first and then calls straight into the
 * preferences, the store or the save API, keeping no state of its own. Bad arguments end in a
 * ScriptError before anything is changed.
 */
#include "storage/script_commands.h"

#include "platform/json.h"
#include "platform/prefs.h"
#include "platform/script.h"
#include "storage/player_pref_api.h"
#include "storage/player_prefs.h"

#include <charconv>
#include <cmath>

namespace storage {
namespace {

using platform::Json;
using platform::ScriptContext;
using platform::ScriptError;
using Args = std::vector<std::string>;

// The arguments hold only what follows the command name, so "store" expects 0 and "storeset" 3.
void ExpectCount(const Args& args, size_t count, const char* usage) {
    if (args.size() != count) throw ScriptError(std::string("usage: ") + usage);
}

// A float as the number it was written as (0.1, not 0.10000000149011612).
Json FloatNumber(float value) {
    // JSON cannot write infinity or NaN, so they come out as null.
    if (!std::isfinite(value)) return nullptr;
    char buffer[32];
    // This gives the shortest text that reads back to the same float; parsing it as a double turns
    // 0.1f into 0.1. 32 characters are enough for it, hence no error check.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shortest = 0;
    std::from_chars(buffer, end, shortest);
    return shortest;
}

void PrintPrefs(ScriptContext& context, const Args& args) {
    ExpectCount(args, 0, "prefs");
    Json values = Json::object();
    for (const auto& [key, value] : platform::Prefs::All()) {
        if (auto i = std::get_if<int32_t>(&value)) values[key] = *i;
        else if (auto f = std::get_if<float>(&value)) values[key] = FloatNumber(*f);
        else values[key] = std::get<std::string>(value);
    }
    context.PrintLine(platform::WriteJson(Json{{"prefs", values}}));
}

void PrintStore(ScriptContext& context, const Args& args) {
    ExpectCount(args, 0, "store");
    Json values = Json::object();
    // Values go out as text, so 64-bit and decimal ones keep all their digits.
    for (const auto& [key, value] : Quorvel::PlayerPrefs::Entries())
        values[key] = Json{{"type", Quorvel::PlayerPrefs::TypeTag(value)},
                           {"value", Quorvel::PlayerPrefs::ValueText(value)}};
    context.PrintLine(platform::WriteJson(Json{{"store", values}}));
}

void StoreSet(ScriptContext&, const Args& args) {
    ExpectCount(args, 3, "storeset KEY TAG VALUE");
    bool unknownTag = false;
    auto value = Quorvel::PlayerPrefs::GetTypeValue(args[1], args[2], &unknownTag);
    // An unknown tag also yields no value, so it is tested first to get its own message.
    if (unknownTag) throw ScriptError("unknown type tag: " + args[1]);
    if (!value) throw ScriptError("not a valid " + args[1] + ": " + args[2]);
    Quorvel::PlayerPrefs::SetValue(args[0], std::move(*value));
}

void Flush(ScriptContext&, const Args& args) {
    ExpectCount(args, 0, "flush");
    Quorvel::PlayerPrefs::Flush();
}

void Save(ScriptContext&, const Args& args) {
    ExpectCount(args, 0, "save");
    PlayerPrefAPI::Set();
}

} // namespace

void RegisterScriptCommands() {
    platform::ScriptCommands::Register("prefs", PrintPrefs);
    platform::ScriptCommands::Register("store", PrintStore);
    platform::ScriptCommands::Register("storeset", StoreSet);
    platform::ScriptCommands::Register("flush", Flush);
    platform::ScriptCommands::Register("save", Save);
}

} // namespace storage
