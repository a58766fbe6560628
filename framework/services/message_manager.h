#pragma once

#include "framework/services/value.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace framework {

// One bus message: its id, an optional data map and the object that posted it (never kept alive).
struct Message {
    std::string ID;
    std::optional<ValueMap> data;
    std::weak_ptr<const void> sender;
};

// A handler of bus messages. Two observers are equal when they call the same handler on the same target,
// so the observer a component registers in OnEnable can be removed with a fresh one in OnDisable.
class MessageObserver {
public:
    using Call = std::function<void(const Message&)>;

    // A member function of a target object.
    template <typename T> MessageObserver(T* target, void (T::*handler)(const Message&))
        : target_(target), call_([target, handler](const Message& m) { (target->*handler)(m); }) {
        key_ = typeid(T).name();
        key_.append(reinterpret_cast<const char*>(&handler), sizeof handler);
    }
    // A free function.
    MessageObserver(void (*function)(const Message&)) : target_(nullptr), call_(function), key_("function") {
        key_.append(reinterpret_cast<const char*>(&function), sizeof function);
    }
    // Any callable, identified by the target and a key of the caller's choosing.
    MessageObserver(const void* target, std::string key, Call call)
        : target_(target), call_(std::move(call)), key_("key:" + std::move(key)) {}

    void operator()(const Message& message) const { call_(message); }
    bool operator==(const MessageObserver& other) const { return target_ == other.target_ && key_ == other.key_; }

private:
    const void* target_;
    Call call_;
    std::string key_; // identifies the handler
};

// The process-wide message bus: observers per message id, called synchronously in registration order on
// the posting thread.
class MessageManager {
public:
    static MessageManager& main();

    // Adding the same observer twice makes it be called twice.
    void AddObserver(const std::string& messageID, MessageObserver observer);
    // Removes the last registration equal to the observer, when there is one.
    void RemoveObserver(const std::string& messageID, const MessageObserver& observer);
    // An empty id is ignored. A message nobody observes is lost (mustDeliver changes nothing). An observer
    // that throws ends the delivery of that message; the error goes to the poster.
    void PostNotification(const std::string& messageID, std::weak_ptr<const void> sender = {},
                          std::optional<ValueMap> data = std::nullopt, bool mustDeliver = false);
    void PostNotification(const Message& message, bool mustDeliver = false);

    size_t ObserverCount(const std::string& messageID) const;
    // Drops every observer (tests).
    void Clear();

private:
    // Guards the lists only; observers are called outside it, on a copy, so they may add and remove
    // observers themselves, and a post from an ad callback thread does not race the main thread.
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<MessageObserver>> observers;
};

// Message ids of the framework.
namespace message_ids {
inline constexpr const char* kShowInterstitial = "AdvertisementManager.ShowInterstitial";
inline constexpr const char* kShowRewarded = "AdvertisementManager.ShowRewarded";
inline constexpr const char* kPauseMusic = "AdvertisementManager.PauseMusic";
inline constexpr const char* kUnpauseMusic = "AdvertisementManager.UnpauseMusic";
inline constexpr const char* kShowBanner = "AdvertisementManager.ShowBanner";
inline constexpr const char* kRewardedAdDidCompleteWithReward = "AdvertisementManager.RewardedAdDidCompleteWithReward";
inline constexpr const char* kUserConsent = "AdvertisementManager.UserConsent";
inline constexpr const char* kTrackBase = "AnalyticsManager.TrackBase";
inline constexpr const char* kTrackScreen = "AnalyticsManager.TrackScreen";
inline constexpr const char* kTrackLogin = "AnalyticsManager.TrackLogin";
inline constexpr const char* kTrackShare = "AnalyticsManager.TrackShare";
inline constexpr const char* kTrackInvite = "AnalyticsManager.TrackInvite";
inline constexpr const char* kTrackRate = "AnalyticsManager.TrackRate";
inline constexpr const char* kTrackShowRatePopup = "AnalyticsManager.TrackShowRatePopup";
inline constexpr const char* kTrackLevelProgression = "AnalyticsManager.TrackLevelProgression";
inline constexpr const char* kTrackMovesAdded = "AnalyticsManager.TrackMovesAdded";
inline constexpr const char* kTrackObtainedCoins = "AnalyticsManager.TrackObtainedCoins";
inline constexpr const char* kTrackInterstitial = "AnalyticsManager.TrackInterstitial";
inline constexpr const char* kTrackRewardedVideo = "AnalyticsManager.TrackRewardedVideo";
inline constexpr const char* kAddPlayer = "BackEndManager.AddPlayer";
inline constexpr const char* kAddScore = "BackEndManager.AddScore";
inline constexpr const char* kScores = "BackEndManager.Scores";
inline constexpr const char* kFBScoreMessageID = "BackEndManager.FBScoreMessageID";
inline constexpr const char* kBestScores = "BackEndManager.BestScores";
inline constexpr const char* kLoginMessage = "FacebookManager.LoginMessage";
inline constexpr const char* kName = "FacebookManager.Name";
inline constexpr const char* kShareMessage = "FacebookManager.ShareMessage";
inline constexpr const char* kInviteMessage = "FacebookManager.InviteMessage";
inline constexpr const char* kProfilePicture = "FacebookManager.ProfilePicture";
inline constexpr const char* kFriendPicture = "FacebookManager.FriendPicture";
} // namespace message_ids

namespace bus_messages {
inline constexpr const char* kPosting = "MessageManager:Posting Notification [";
inline constexpr const char* kPostingTail = "]";
inline constexpr const char* kPosted = "MessageManager:Notification posted!";
} // namespace bus_messages

} // namespace framework
