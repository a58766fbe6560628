/*
 * Splits a deal list into lines, draws a pair of texts from it and parses them into a deck and a
 * recorded solution. The list is split once, at construction, and drawing only indexes the stored
 * lines. ParseDealTexts adds the list name and line to a parse error and raises it again;
 * ParseOrShuffle catches that error, logs it and deals a random shuffle.
 */
#include "engine/solution_asset.h"

#include "engine/data.h"
#include "engine/deal_text.h"
#include "platform/content.h"
#include "platform/error.h"
#include "platform/log.h"

namespace SolitaireEngine {

SolutionAsset::SolutionAsset(bool isOneCard) : listName_(isOneCard ? kOneCardList : kThreeCardsList) {
    Split(platform::Content::LoadText(listName_));
}

SolutionAsset::SolutionAsset(std::string_view text, std::string listName) : listName_(std::move(listName)) {
    Split(text);
}

void SolutionAsset::Split(std::string_view text) {
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find('\n', start);
        std::string_view line = text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        // Only a carriage return is taken off: a list saved with bare line feeds keeps its last characters.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Each line is copied into its own string, so the text behind the view is not needed after
        // construction.
        lines_.emplace_back(line);
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    // Two deals with a final line feed give 5 pieces and (5 - 1) / 2 = 2. Empty text still gives
    // one piece, so the subtraction cannot wrap and the count is 0.
    count_ = static_cast<int>((lines_.size() - 1) / 2);
}

DealTexts SolutionAsset::Get() {
    if (count_ < 1) platform::Raise(kEmptyDealList + listName_);
    return Get(utils_.random.Next(0, count_));
}

DealTexts SolutionAsset::Get(int k) const {
    if (k < 0 || k >= count_) platform::Raise(kEmptyDealList + listName_);
    const auto line = static_cast<std::size_t>(2 * k);
    return DealTexts{.deal = lines_[line], .solution = lines_[line + 1], .listName = listName_, .dealLine = 2 * k + 1};
}

std::string SolutionAsset::Write(const std::vector<DealTexts>& deals) {
    std::string text;
    for (const DealTexts& deal : deals) text += deal.deal + "\r\n" + deal.solution + "\r\n";
    return text;
}

namespace {

std::string Where(const DealTexts& texts, bool solutionLine) {
    std::string where = "Deal list " + (texts.listName.empty() ? std::string("(unnamed)") : texts.listName);
    if (texts.dealLine > 0) where += ", line " + std::to_string(texts.dealLine + (solutionLine ? 1 : 0));
    else where += solutionLine ? ", solution text" : ", deal text";
    return where + ": ";
}

ParsedDeal RandomShuffle() {
    Utility::Utils utils;
    return ParsedDeal{.deck = Data::CreateTotalDeck(utils), .solution = {}, .isRandomShuffle = true};
}

} // namespace

ParsedDeal ParseDealTexts(const DealTexts& texts) {
    ParsedDeal parsed;
    // Deck and solution have separate try blocks so that the message points at the text that
    // failed.
    try {
        parsed.deck = CalendarParser::DeckParse(texts.deal);
    } catch (const platform::GameError& error) {
        platform::Raise(Where(texts, false) + error.what());
    }
    try {
        parsed.solution = CalendarParser::SolutionCommandsParse(texts.solution);
    } catch (const platform::GameError& error) {
        platform::Raise(Where(texts, true) + error.what());
    }
    return parsed;
}

ParsedDeal ParseOrShuffle(const DealTexts& texts) {
    try {
        return ParseDealTexts(texts);
    } catch (const platform::GameError& error) {
        platform::Log::Error(std::string(error.what()) + kDealingRandomShuffle);
        return RandomShuffle();
    }
}

ParsedDeal DrawDealOrShuffle(SolutionAsset& asset) {
    // Checked here because asset.Get() below runs before ParseOrShuffle is entered, so an error it
    // raised for an empty list would escape that function's catch.
    if (asset.Count() < 1) {
        platform::Log::Error(std::string(SolutionAsset::kEmptyDealList) + asset.ListName() + kDealingRandomShuffle);
        return RandomShuffle();
    }
    return ParseOrShuffle(asset.Get());
}

} // namespace SolitaireEngine
