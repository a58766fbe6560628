/*
 * Plays at most one command per Update and, on the first free frame after the last one, reports
 * the end of the list. A played command sets is_hints_anim and the end report clears it, so the
 * report is not repeated on later frames.
 */
#include "session/command_list_updater.h"

namespace ManagerUtils {
namespace {
// Calls a copy: a callback may reset the runner, which drops the stored one while it runs.
void Notify(const CommandListUpdater::Callback& callback) {
    if (!callback) return;
    const CommandListUpdater::Callback call = callback;
    call();
}
} // namespace

CommandListUpdater::CommandListUpdater() = default;

CommandListUpdater::~CommandListUpdater() = default;

void CommandListUpdater::ExecuteList(std::vector<CommandPtr> listToExecute, Callback onExecuted,
                                     Callback onListExecuted) {
    onCommandExecuted = std::move(onExecuted);
    onCommandsListExecuted = std::move(onListExecuted);
    for (auto& command : listToExecute) executor.Add(std::move(command));
    pause = false;
}

void CommandListUpdater::Update(float) { UpdateCommandExecute(); }

void CommandListUpdater::UpdateCommandExecute() {
    if (pause || (isCardMoving && isCardMoving())) return;
    // Two commands with no card moving take three frames: one each, then the end report.
    if (executor.HasNext()) {
        showNext();
        is_hints_anim = true;
    } else if (is_hints_anim) {
        is_hints_anim = false;
        Notify(onCommandsListExecuted);
    }
}

void CommandListUpdater::showNext() {
    executor.ExecuteNext();
    Notify(onCommandExecuted);
}

void CommandListUpdater::stop() {
    is_hints_anim = false;
    // The executor's commands stay in place here; Reset is what drops them.
    Notify(onCommandsListExecuted);
}

void CommandListUpdater::Reset() {
    executor.Reset();
    onCommandExecuted = nullptr;
    onCommandsListExecuted = nullptr;
}

} // namespace ManagerUtils
