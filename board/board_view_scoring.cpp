/*
 * Finds emptied rows from the highest index down to indexClearRow, which drops by one per claim.
 */
#include "board/solitaire_stage_view_helper_class.h"

#include "board/board_view_local.h"

// The rows a removal clears and the bonus each earns.

namespace board {

// Not a pure query: a row still holding a card becomes indexClearRow again, even one claimed
// earlier. Cards marked Drop count as gone.
int SolitaireStageViewHelperClass::CheckClearRow() {
    for (int r = static_cast<int>(cardRowClearInfos.size()) - 1; r >= 0; --r) {
        for (CardItem* slot : cardRowClearInfos[r].tableus) {
            CardItem* card = slot->childCard();
            if (card && !card->Drop) {
                indexClearRow = r;
                return -1;
            }
        }
        if (r == indexClearRow) break;
    }
    return indexClearRow >= 0 ? indexClearRow : -1;
}

int SolitaireStageViewHelperClass::RowBonusOf(int row) const {
    if (row < 0 || row >= static_cast<int>(cardRowClearInfos.size())) return 0;
    return cardRowClearInfos[row].scoreClear;
}

// With indexClearRow 6 and rows 6 and 5 empty, returns {6, 5} and leaves 4.
std::vector<int> board_view::ClaimClearedRows(SolitaireStageViewHelperClass& board) {
    std::vector<int> rows;
    for (int row = board.CheckClearRow(); row >= 0 && board.RowBonusOf(row) > 0; row = board.CheckClearRow()) {
        rows.push_back(row);
        --board.indexClearRow;
    }
    return rows;
}

} // namespace board
