/*
 * Writes a card out as one bracketed line of text for people to read.
 */
#include "engine/card.h"

namespace SolitaireEngine::Model {
namespace {
// Spells flags as words, since std::to_string would print 1 or 0.
const char* BoolText(bool value) { return value ? "True" : "False"; }
} // namespace

std::string Card::ToString() const {
    return "[Card: Id=" + std::to_string(id) + ", Rank=" + std::to_string(rank) + ", Suit=" + std::to_string(suit) +
           ", IsOpened=" + BoolText(isOpened) + ", IsRed=" + BoolText(IsRed()) + ", IsAce=" + BoolText(IsAce()) +
           ", IsKing=" + BoolText(IsKing()) + "]";
}

} // namespace SolitaireEngine::Model
