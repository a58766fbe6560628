#pragma once

#include "engine/card.h"
#include "engine/contract_command.h"

#include <string>
#include <string_view>
#include <vector>

// The two text forms of the deal lists. A deal text is 52 card records "id:rank:suit:opened" joined by "*"
// (opened is "1" for a face-up card), in the order of Data::GetStartingCards(). A solution text is step
// records "action:idFrom:idTo" joined by "*". All numbers are decimal.
namespace SolitaireEngine {

class CalendarParser {
public:
    // The cards in text order. Raises GameError (texts below) unless the text is exactly 52 well-formed
    // records of distinct cards with ranks 1 to 13 and suits 0 to 3.
    static std::vector<Model::Card> DeckParse(std::string_view dealText);
    // The records in text order; an empty text is an empty solution. Raises GameError for a malformed
    // record or an action outside 0 to 6.
    static std::vector<Model::ContractCommand> SolutionCommandsParse(std::string_view solutionText);
};

std::string ConvertDeckToString(const std::vector<Model::Card>& deck);
std::string ConvertSolutionToString(const std::vector<Model::ContractCommand>& solution);

// Error texts of the parser; each is followed by the details named beside it.
namespace DealTextErrors {
inline constexpr const char* kDealRecordCount = "Deal text needs 52 card records, found ";     // count
inline constexpr const char* kBadCardRecord = "Deal text has a malformed card record ";        // #n "text"
inline constexpr const char* kNoSuchCard = "Deal text names no card of the deck in record ";   // #n "text"
inline constexpr const char* kRepeatedCard = "Deal text repeats a card in record ";            // #n "text"
inline constexpr const char* kBadStepRecord = "Solution text has a malformed step record ";    // #n "text"
inline constexpr const char* kNoSuchAction = "Solution text has an unknown action in record "; // #n "text"
} // namespace DealTextErrors

} // namespace SolitaireEngine
