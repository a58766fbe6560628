#pragma once

#include "platform/scene.h"
#include "platform/scoped_instance.h"
#include "session/command_list_executor.h"

#include <functional>
#include <vector>

namespace ManagerUtils {

// The scene's list runner: plays a command list one command per frame, each only once the cards the
// previous one set moving have arrived. The frame loop drives it through Update.
class CommandListUpdater : public platform::Behaviour {
public:
    using Callback = std::function<void()>;

    // The scene's one runner; set when it is made, cleared when it goes.
    static inline CommandListUpdater* instanse = nullptr;

    CommandListUpdater();
    ~CommandListUpdater() override;
    CommandListUpdater(const CommandListUpdater&) = delete;
    CommandListUpdater& operator=(const CommandListUpdater&) = delete;

    CommandListExecutor executor;
    Callback onCommandExecuted;
    Callback onCommandsListExecuted;
    bool pause = false;
    bool is_hints_anim = false; // a list is playing and its end has not been reported yet
    // Asked every frame: while it answers true (a card is still moving on the board) nothing runs.
    std::function<bool()> isCardMoving;

    // Appends the list to what the executor holds (callers reset first) and resumes playing.
    void ExecuteList(std::vector<CommandPtr> listToExecute, Callback onCommandExecuted, Callback onListExecuted);
    void Update(float dt) override;
    void UpdateCommandExecute();
    void stop();
    void Pause() { pause = true; }
    void Continue() { pause = false; }
    // Drops the pending commands and both callbacks; `is_hints_anim` stays as it is.
    void Reset();

private:
    void showNext();
    platform::ScopedInstance<CommandListUpdater> instanceView_{instanse, this};
};

} // namespace ManagerUtils
