/*
 * Holds a non-owning pointer to the current board, null until one is set.
 */
#include "engine/board_view.h"

namespace SolitaireEngine {
namespace {
IBoardView* currentBoard = nullptr;
} // namespace

IBoardView* BoardView() { return currentBoard; }
void SetBoardView(IBoardView* board) { currentBoard = board; }

} // namespace SolitaireEngine
