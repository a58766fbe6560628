/*
 * Sends game, player and score records to a server as form posts and keeps the local player id in
 * step with the replies. Direct calls and bus messages both end in Post, which turns a ValueMap
 * into text fields, and finished requests come back through OnResponse. Awake fills in the server
 * address and game id, so it has to run before the first post. The id lives in memory and in the
 * preferences, which are written only after a successful add or delete reply. The social-login
 * part keeps a single live FacebookManager, whose static user data the login and name handlers
 * read.
 */
#include "framework/backend/backend_manager.h"

#include "platform/content.h"
#include "platform/device.h"
#include "platform/error.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/world.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <random>

namespace framework {

using platform::Log;
namespace texts = backend_texts;

namespace {

// A local static is built on first use, so the override can be set at any point of start-up. No
// value means no override.
std::optional<std::string>& ServerOverride() {
    static std::optional<std::string> url;
    return url;
}

// Request paths begin with a slash, so the address must not end in one: "host//" becomes "host",
// and the joined text has a single slash.
std::string WithoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

// The body of "/game/add_player" is the id as a JSON text: the quotes around it are not part of it.
std::string Unquoted(const std::string& body) {
    size_t first = body.find_first_not_of('"');
    // An empty body or one made only of quotes has no id in it. For "abc" in quotes, first is 1
    // and last is 3, so three characters are kept.
    if (first == std::string::npos) return "";
    size_t last = body.find_last_not_of('"');
    return body.substr(first, last - first + 1);
}

} // namespace

// Missing keys and values that are not strings leave the defaults in place. A GameError while
// loading is logged and not passed on, so the caller gets a settings object even then.
BackendSettings LoadBackendSettings() {
    BackendSettings settings;
    if (platform::Content::Find(texts::kSettings)) {
        try {
            platform::Json record = platform::Content::LoadJson(texts::kSettings);
            if (record.is_object()) {
                if (auto it = record.find("serverURL"); it != record.end() && it->is_string())
                    settings.serverURL = it->get<std::string>();
                if (auto it = record.find("gameID"); it != record.end() && it->is_string())
                    settings.gameID = it->get<std::string>();
            }
        } catch (const platform::GameError& error) {
            Log::Error(error.what());
        }
    }
    // Applied after the file so that it wins, and before the trimming so that it is cleaned the
    // same way.
    if (ServerOverride()) settings.serverURL = *ServerOverride();
    settings.serverURL = WithoutTrailingSlash(settings.serverURL);
    return settings;
}

// Read only when settings are loaded, so a manager that already has its address keeps it. Passing
// no value removes the override.
void SetBackendServerOverride(std::optional<std::string> url) { ServerOverride() = std::move(url); }

// Tries the possible types in turn and falls back to empty text. Flags become "True" or "False"
// with a capital letter.
std::string FormText(const Value& value) {
    if (auto text = value.As<std::string>()) return *text;
    if (auto number = value.As<int64_t>()) return std::to_string(*number);
    if (auto flag = value.As<bool>()) return *flag ? "True" : "False";
    if (auto number = value.As<double>()) {
        // The shortest form that reads back to the same double takes at most 24 characters, so 32
        // is enough and the result is not checked.
        char buffer[32];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, *number).ptr;
        return std::string(buffer, end);
    }
    // Formatted as a float, because widening 0.1f to double first would print 0.10000000149011612
    // instead of 0.1.
    if (auto number = value.As<float>()) {
        char buffer[32];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, *number).ptr;
        return std::string(buffer, end);
    }
    if (auto object = value.As<ValueObjectPtr>()) return *object ? (*object)->ToString() : "";
    return "";
}

std::string NewGuid() {
    static std::mt19937_64 engine{std::random_device{}()};
    uint64_t high = engine(), low = engine();
    // Clears the top four bits of the third group and sets them to 4, so 0xABCD becomes 0x4BCD.
    high = (high & ~0xF000ull) | 0x4000ull;               // version 4
    // Only the top two bits are fixed, as binary 10, so the fourth group starts with 8, 9, a or b.
    low = (low & ~(0xC000ull << 48)) | (0x8000ull << 48); // variant 1
    // 32 hex digits, 4 dashes and the closing zero.
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

// --- the backend client ---

void BackEndManager::Awake() {
    // Values set beforehand win over the settings; only empty ones are filled in.
    if (gameID.empty() || serverURL.empty()) {
        BackendSettings settings = LoadBackendSettings();
        if (gameID.empty()) gameID = settings.gameID;
        if (serverURL.empty()) serverURL = settings.serverURL;
    }
    serverURL = WithoutTrailingSlash(serverURL);
}

void BackEndManager::Start() { platform::Raise(texts::kNotImplemented); }

// Observers go first so that no bus message can start a new request while the open ones are being
// cancelled.
void BackEndManager::OnDestroy() {
    RemoveObservers();
    for (platform::WebRequestId id : requests_) platform::Web::Cancel(id);
    requests_.clear();
    instanceView_.Release();
}

void BackEndManager::LoadPlayerID() {
    playerID = platform::Prefs::GetString(playerIDPref);
    // The new id is not stored here. The preferences receive the id the server returns for
    // add_player.
    if (playerID.empty()) playerID = NewGuid();
}

void BackEndManager::AddGame() {
    Post(texts::kAddGame, ValueMap{{"gameID", gameID}, {"name", platform::Application::ProductName()}});
}

void BackEndManager::AddPlayer() {
    LoadPlayerID();
    Post(texts::kAddPlayer, ValueMap{{"gameID", gameID}, {"playerID", playerID}});
}

void BackEndManager::AddScore(int level, int score, int stars) {
    Post(texts::kAddScore,
         ValueMap{{"level", level}, {"score", score}, {"stars", stars}, {"gameID", gameID}, {"playerID", playerID}});
}

void BackEndManager::DeletePlayer() {
    LoadPlayerID();
    Post(texts::kDeletePlayer, ValueMap{{"gameID", gameID}, {"playerID", playerID}});
}

void BackEndManager::Post(const std::string& path, const ValueMap& data) {
    platform::WebFields fields;
    fields.reserve(data.size() + 1);
    for (const auto& [key, value] : data) fields.emplace_back(key, FormText(value));
    // The extra place reserved above is for this field.
    if (debugBuild) fields.emplace_back("test", "1");
    // The callback runs from the frame loop's poll; the handle tells whether the manager is still there.
    std::weak_ptr<platform::Behaviour> self = weak_from_this();
    // The request id is known only once PostForm returns, but the callback needs it. Both share
    // this cell, which is filled before the callback runs.
    auto id = std::make_shared<platform::WebRequestId>(0);
    *id = platform::Web::PostForm(WithoutTrailingSlash(serverURL) + path, fields,
                                  [this, self, path, id](const platform::WebResponse& response) {
                                      // The weak handle must be tested first, since Alive() reads
                                      // the object itself.
                                      if (self.expired() || !Alive()) return;
                                      std::erase(requests_, *id);
                                      OnResponse(path, response);
                                  },
                                  {.timeoutSeconds = timeoutSeconds});
    requests_.push_back(*id);
}

void BackEndManager::OnResponse(const std::string& path, const platform::WebResponse& response) {
    // A failed request is only logged: the id, name and preferences stay unchanged, and there is
    // no retry.
    if (!response.ok) {
        Log::Info(std::string(texts::kWwwError) + response.errorText);
        return;
    }
    if (path == texts::kAddPlayer) {
        playerID = Unquoted(response.body);
        // Stored before the notification, so observers that react to it already find the new id.
        platform::Prefs::SetString(playerIDPref, playerID);
        MessageManager::main().PostNotification(AddPlayerMessageID, weak_from_this());
    } else if (path == texts::kDeletePlayer) {
        playerID.clear();
        playerName.clear();
        platform::Prefs::SetString(playerIDPref, "");
    }
}

// --- bus observers ---

void BackEndManager::AddObservers() {
    // The flag makes repeated calls harmless and lets OnDestroy call RemoveObservers even if
    // nothing was registered. Keep the two lists of messages identical.
    if (observing_) return;
    observing_ = true;
    auto& bus = MessageManager::main();
    bus.AddObserver(FacebookManager::LoginMessage, MessageObserver(this, &BackEndManager::OnLogin));
    bus.AddObserver(FacebookManager::Name, MessageObserver(this, &BackEndManager::OnName));
    bus.AddObserver(AddScoreMessageID, MessageObserver(this, &BackEndManager::OnAddScore));
}

void BackEndManager::RemoveObservers() {
    if (!observing_) return;
    observing_ = false;
    auto& bus = MessageManager::main();
    bus.RemoveObserver(FacebookManager::LoginMessage, MessageObserver(this, &BackEndManager::OnLogin));
    bus.RemoveObserver(FacebookManager::Name, MessageObserver(this, &BackEndManager::OnName));
    bus.RemoveObserver(AddScoreMessageID, MessageObserver(this, &BackEndManager::OnAddScore));
}

void BackEndManager::OnLogin(const Message& /*message*/) {
    // An id already in memory is kept, so the login is attached to the current player.
    if (playerID.empty()) LoadPlayerID();
    Post(texts::kAddPlayer,
         ValueMap{{"gameID", gameID}, {"playerID", playerID}, {"facebookID", FacebookManager::userID}});
}

void BackEndManager::OnName(const Message& /*message*/) {
    playerName = FacebookManager::userName;
    if (playerID.empty()) LoadPlayerID();
    Post(texts::kAddPlayer, ValueMap{{"gameID", gameID},
                                     {"playerID", playerID},
                                     {"facebookID", FacebookManager::userID},
                                     {"name", playerName}});
}

void BackEndManager::OnAddScore(const Message& message) {
    if (!FacebookManager::IsLoggedIn()) return;
    // A message without data still gives a form. The ids are set afterwards, so they replace
    // entries of the same name in the message.
    ValueMap form = message.data.value_or(ValueMap{});
    form.Set("gameID", gameID);
    form.Set("playerID", playerID);
    Post(texts::kAddScore, form);
}

// --- the social-login companion ---

void FacebookManager::Awake() {
    // A second manager removes its whole node and returns without taking Instance. An earlier one
    // that is no longer alive may be replaced.
    if (Instance && Instance != this && Instance->Alive()) {
        platform::Destroy(node());
        return;
    }
    instanceView_.emplace(Instance, this);
}

void FacebookManager::OnDestroy() {
    // Empty for a refused duplicate, so its destruction does not disturb the manager that holds
    // Instance.
    if (instanceView_) instanceView_->Release();
}

} // namespace framework
