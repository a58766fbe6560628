#pragma once

#include "engine/card.h"
#include "engine/contract_command.h"
#include "engine/utils.h"

#include <string>
#include <string_view>
#include <vector>

namespace SolitaireEngine {

// One deal of a deal list: the deal text and the solution text, and where they came from, so that an error
// can name the list and the line.
struct DealTexts {
    std::string deal;
    std::string solution;
    std::string listName; // "OneCardData", "ThreeCardsData", or a name the caller gives (a calendar day)
    int dealLine = -1;    // line number (from 1) of the deal text in its list; -1 when not from a list
};

// A deal list: lines separated by line feeds, each ending in a carriage return; deal text and solution text
// alternate, deal first. The number of deals counts the pieces after splitting at every line feed (a final
// line feed leaves an empty last piece): (pieces - 1) / 2, rounded down.
class SolutionAsset {
public:
    static constexpr const char* kOneCardList = "OneCardData";
    static constexpr const char* kThreeCardsList = "ThreeCardsData";

    // The shipped list of the draw variant, read from the content folder by resource name (raises "Asset
    // can't found" when it is missing).
    explicit SolutionAsset(bool isOneCard);
    // A list given as text (tests, the settings record's text resource).
    SolutionAsset(std::string_view text, std::string listName);

    int Count() const { return count_; }
    const std::string& ListName() const { return listName_; }
    // A deal chosen uniformly at random; raises kEmptyDealList (followed by the list name) when the list
    // holds no deal.
    DealTexts Get();
    // Deal k (0 to Count() - 1).
    DealTexts Get(int k) const;
    // The list text of these deals: each deal line and solution line ends in a carriage return and a line
    // feed, so reading it back gives the same deals.
    static std::string Write(const std::vector<DealTexts>& deals);

    static constexpr const char* kEmptyDealList = "Deal list holds no deal: ";

private:
    void Split(std::string_view text);

    std::string listName_;
    std::vector<std::string> lines_;
    int count_ = 0;
    Utility::Utils utils_;
};

// A game's deck and recorded solution.
struct ParsedDeal {
    std::vector<Model::Card> deck;
    std::vector<Model::ContractCommand> solution;
    bool isRandomShuffle = false; // the texts were unusable and a random shuffle was dealt instead
};

// Parses a pair of texts; raises GameError whose text names the list, the line and the bad record, e.g.
// "Deal list OneCardData, line 7: Deal text has a malformed card record #3 \"1:2\"".
ParsedDeal ParseDealTexts(const DealTexts& texts);
// As ParseDealTexts, but a pair that does not parse is logged as an error and replaced by a random shuffle
// with no recorded solution, so a damaged list never stops a game.
ParsedDeal ParseOrShuffle(const DealTexts& texts);
// Draws a deal from the list and parses it; an empty or damaged list is logged and gives a random shuffle.
ParsedDeal DrawDealOrShuffle(SolutionAsset& asset);

inline constexpr const char* kDealingRandomShuffle = "; dealing a random shuffle instead";

} // namespace SolitaireEngine
