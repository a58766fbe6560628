#pragma once

#include "framework/services/message_manager.h"
#include "framework/services/value.h"
#include "platform/scene.h"
#include "platform/scoped_instance.h"
#include "platform/web.h"

#include <optional>
#include <string>
#include <vector>

namespace framework {

// One entry of the backend's score listing; the backend gives the one-letter fields their meaning.
struct BEMScore {
    int l = 0;
    int s = 0;
    int x = 0;
};
struct BEMScoresResponse {
    std::vector<BEMScore> result;
};
struct BEMBestScore {
    std::string p, f, n;
    int s = 0;
    int Score() const { return s; }
};
struct BEMBestScoreResponse {
    std::vector<BEMBestScore> result;
};

// Where the backend lives: deployment data ("BackendSettings" in the content folder); --backend URL replaces
// the address for one run.
struct BackendSettings {
    std::string serverURL; // no trailing slash
    std::string gameID;
};
// The content record with the override applied; a missing or broken record gives empty fields (logged).
BackendSettings LoadBackendSettings();
void SetBackendServerOverride(std::optional<std::string> url);

// The client of the game backend: registers the game and the player, submits scores and deletes the player
// with form POSTs. Idle in this deployment: starting the component reports that it is not implemented, so
// the bus observers come only from an explicit AddObservers(); the operations work whenever called.
class BackEndManager : public platform::Behaviour {
public:
    static inline BackEndManager* Instance = nullptr;

    static constexpr const char* AddPlayerMessageID = message_ids::kAddPlayer;
    static constexpr const char* AddScoreMessageID = message_ids::kAddScore;
    static constexpr const char* ScoresMessageID = message_ids::kScores;
    static constexpr const char* FBScoreMessageID = message_ids::kFBScoreMessageID;
    static constexpr const char* BestScoresMessageID = message_ids::kBestScores;
    static constexpr const char* playerIDPref = "BackEndManager.playerID";

    std::string gameID;    // empty at Awake: taken from the deployment record
    std::string serverURL; // likewise; no trailing slash
    std::string playerID;
    std::string playerName;
#ifdef NDEBUG
    bool debugBuild = false;
#else
    bool debugBuild = true; // every form ends with "test" = "1"
#endif
    double timeoutSeconds = 30.0; // a whole request

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void AddGame();
    void AddPlayer();
    void AddScore(int level, int score, int stars);
    void DeletePlayer();
    void AddObservers();

private:
    void LoadPlayerID();
    void Post(const std::string& path, const ValueMap& data);
    void OnResponse(const std::string& path, const platform::WebResponse& response);
    void OnLogin(const Message& message);
    void OnName(const Message& message);
    void OnAddScore(const Message& message);
    void RemoveObservers();

    bool observing_ = false;
    std::vector<platform::WebRequestId> requests_; // in flight; dropped with the component
    platform::ScopedInstance<BackEndManager> instanceView_{Instance, this};
};

// The social-login companion. This deployment has no social service: it is never initialised nor logged in.
struct FriendData {
    std::string userID;
    std::string name;
    std::string picture; // a picture name; empty: none
};

class FacebookManager : public platform::Behaviour {
public:
    static inline FacebookManager* Instance = nullptr;
    static constexpr const char* LoginMessage = message_ids::kLoginMessage;
    static constexpr const char* ShareMessage = message_ids::kShareMessage;
    static constexpr const char* InviteMessage = message_ids::kInviteMessage;
    static constexpr const char* ProfilePicture = message_ids::kProfilePicture;
    static constexpr const char* FriendPicture = message_ids::kFriendPicture;
    static constexpr const char* Name = message_ids::kName;

    bool emailPermission = true;
    bool friendsPermission = true;
    std::string shareURL;
    int pictureSize = 256;

    static inline std::string userID;
    static inline std::string userName;
    static inline std::vector<FriendData> friends;
    static inline std::string profilePicture;

    void Awake() override;
    void OnDestroy() override;

    void Login() {}
    static bool IsInitialized() { return false; }
    static bool IsLoggedIn() { return false; }

private:
    std::optional<platform::ScopedInstance<FacebookManager>> instanceView_; // the first one keeps it
};

// A value as a form field's text: integers in decimal, text as it is.
std::string FormText(const Value& value);
// A new random GUID in its 36-character text form (8-4-4-4-12 hex digits, version 4).
std::string NewGuid();

namespace backend_texts {
inline constexpr const char* kNotImplemented = "The method or operation is not implemented.";
inline constexpr const char* kWwwError = "WWW Error: ";
inline constexpr const char* kSettings = "BackendSettings";
inline constexpr const char* kAddGame = "/game/add_game";
inline constexpr const char* kAddPlayer = "/game/add_player";
inline constexpr const char* kAddScore = "/game/add_score";
inline constexpr const char* kDeletePlayer = "/game/delete_player";
} // namespace backend_texts

} // namespace framework
