#pragma once

// Shared by the files of the board view (solitaire_stage_view_helper_class.cpp and board_view_*.cpp): the
// shared records the board reads, and the scoring step the pairing uses.

#include "session/i_stage_hud.h"
#include "session/stage_manager.h"
#include "storage/game_settings.h"
#include "storage/sound.h"

#include <vector>

namespace board {

class SolitaireStageViewHelperClass;

namespace board_view {

inline storage::GameSettings& Settings() { return storage::GameSettings::Instance(); }
inline storage::Sound& Sound() { return storage::Sound::Instance(); }

// The rows a removal has just emptied, lowest first (board_view_scoring.cpp). Each is claimed at once (the
// expected row moves up), so a second removal during the first one's wait cannot claim the same row again,
// and two rows emptied by one removal are both awarded.
std::vector<int> ClaimClearedRows(SolitaireStageViewHelperClass& board);

} // namespace board_view
} // namespace board
