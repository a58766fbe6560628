#pragma once

namespace session {

// Speed presets of the board's card movement: preset n selects the n-th smoothing time of the mover.
enum class Speed : int {
    Deal = 0,
    Deck = 1,
    Move = 2,
    Undo = 3,
    Hint = 4,
    AutoComplete = 5,
    Solution1x = 6,
    Solution2x = 7,
    Solution3x = 8,
};

} // namespace session
