#pragma once

#include <array>
#include <functional>

namespace session {

// What a key of the game's keyboard does. Both HUDs (the real one and the board's stand-in) read the same
// table, so a key means the same on either.
enum class HudKeyAction { Undo, Hint, NewWinningDeal, RandomShuffle, Draw, Restart };

struct HudKeyBinding {
    HudKeyAction action;
    std::array<const char*, 2> keys; // SDL key names; either one does it (unused slots are null)
};

inline constexpr std::array<HudKeyBinding, 6> kHudKeyBindings{{
    {HudKeyAction::Undo, {"U", nullptr}},
    {HudKeyAction::Hint, {"H", nullptr}},
    {HudKeyAction::NewWinningDeal, {"N", nullptr}},
    {HudKeyAction::RandomShuffle, {"R", nullptr}},
    {HudKeyAction::Draw, {"Space", "D"}},
    {HudKeyAction::Restart, {"Backspace", nullptr}},
}};

// Calls `act` once for each action one of whose keys went down this frame, in the table's order.
void ForEachPressedHudKey(const std::function<void(HudKeyAction)>& act);

} // namespace session
