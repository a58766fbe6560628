/*
 * Routes messages to the observers listed under their id, on the thread that posts. A mutex guards
 * the lists, but posting copies the list under it and calls the copy after release. An observer
 * removed during a delivery is therefore still called in that round and one added misses it, so a
 * target must stay alive until a delivery in progress ends.
 */
#include "framework/services/message_manager.h"

#include "platform/log.h"

namespace framework {

MessageManager& MessageManager::main() {
    static MessageManager bus;
    return bus;
}

void MessageManager::AddObserver(const std::string& messageID, MessageObserver observer) {
    std::lock_guard lock(mutex_);
    observers[messageID].push_back(std::move(observer));
}

void MessageManager::RemoveObserver(const std::string& messageID, const MessageObserver& observer) {
    std::lock_guard lock(mutex_);
    auto it = observers.find(messageID);
    if (it == observers.end()) return;
    auto& list = it->second;
    for (auto rit = list.rbegin(); rit != list.rend(); ++rit)
        if (*rit == observer) {
            // A reverse iterator's base() is one place past its element, hence the next(). With A,
            // B, A and observer A, index 2 is erased and A, B remain.
            list.erase(std::next(rit).base());
            return;
        }
}

void MessageManager::PostNotification(const std::string& messageID, std::weak_ptr<const void> sender,
                                      std::optional<ValueMap> data, bool mustDeliver) {
    PostNotification(Message{.ID = messageID, .data = std::move(data), .sender = std::move(sender)}, mustDeliver);
}

void MessageManager::PostNotification(const Message& message, bool /*mustDeliver*/) {
    if (message.ID.empty()) return;
    platform::Log::Info(std::string(bus_messages::kPosting) + message.ID + bus_messages::kPostingTail);
    std::vector<MessageObserver> list;
    {
        std::lock_guard lock(mutex_);
        auto it = observers.find(message.ID);
        // RemoveObserver can leave an empty list under an id, which counts as nobody listening
        // too.
        if (it == observers.end() || it->second.empty()) return;
        list = it->second;
    }
    platform::Log::Info(bus_messages::kPosted);
    for (const MessageObserver& observer : list) observer(message);
}

size_t MessageManager::ObserverCount(const std::string& messageID) const {
    std::lock_guard lock(mutex_);
    auto it = observers.find(messageID);
    return it == observers.end() ? 0 : it->second.size();
}

void MessageManager::Clear() {
    std::lock_guard lock(mutex_);
    observers.clear();
}

} // namespace framework
