#pragma once

#include <string>
#include <string_view>

#include "engine/solver/exact_solver.h"

// A position of a game under way as one line of text, for the solve tool and for logs:
//
//   position pyramid=S0,S1,...,S27 stock=C,C,... waste=C,C,... recycles=N
//
// Cards are the engine's card ids (1 to 52, id = suit * 13 + rank). The pyramid lists its 28 slots from the
// apex row by row, left to right, "-" for an emptied slot; the stock is listed top first (the next card a
// draw turns), the waste bottom first (its last card is the playable top); either may be empty
// ("stock="). recycles is how many times the waste may still go back into the stock. Fields are separated
// by single spaces and come in this order.
namespace SolitaireEngine::Pyramid {

inline constexpr const char* kPositionTextPrefix = "position ";

// Raises GameError (texts below, with details) for anything but a well-formed position of distinct cards in
// which no emptied slot still has a card lying on it.
Layout ParsePositionText(std::string_view text);
std::string PositionText(const Layout& layout);

namespace PositionTextErrors {
inline constexpr const char* kBadField = "Position text needs pyramid=, stock=, waste= and recycles= fields, found ";
inline constexpr const char* kWrongSlotCount = "Position text needs 28 pyramid slots, found ";
inline constexpr const char* kBadCard = "Position text names no card of the deck: ";
inline constexpr const char* kRepeatedCard = "Position text repeats card ";
inline constexpr const char* kBadRecycles = "Position text has a bad recycle count: ";
inline constexpr const char* kCardOnEmptiedSlot = "Position text has a card lying on emptied slot ";
} // namespace PositionTextErrors

} // namespace SolitaireEngine::Pyramid
