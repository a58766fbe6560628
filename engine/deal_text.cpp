/*
 * Reads and writes the two text forms of the deal lists. Both parsers cut the text at "*" and pass
 * each record to one helper, which cuts it at ":" and reads whole numbers. The first bad record
 * raises an error that quotes it, so a caller gets a full list or none. The writers check nothing,
 * so their text reads back only if the list meets the parsers' rules.
 */
#include "engine/deal_text.h"

#include "platform/error.h"

#include <array>
#include <limits>
#include <optional>

namespace SolitaireEngine {
namespace {

using Model::Card;
using Model::ContractCommand;

// The result has at least one piece: an empty text gives one empty piece, and "1::2" gives "1", ""
// and "2". The pieces are views into the text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// A decimal int: an optional "-" and at least one digit, nothing else.
std::optional<int> ParseInt(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Stopping here keeps long input from overflowing the long long. One past the int maximum
        // is let through because the sign comes later: 2147483648 is valid after "-" and is
        // refused by the range check below without it.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

// Record numbers in messages count from 1.
[[noreturn]] void RaiseRecord(const char* what, std::size_t index, std::string_view record) {
    platform::Raise(std::string(what) + "#" + std::to_string(index + 1) + " \"" + std::string(record) + "\"");
}

std::optional<std::vector<int>> ParseFields(std::string_view record, std::size_t count) {
    const auto fields = Split(record, ':');
    if (fields.size() != count) return std::nullopt;
    std::vector<int> values;
    for (auto field : fields) {
        const auto value = ParseInt(field);
        if (!value) return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

} // namespace

std::vector<Card> CalendarParser::DeckParse(std::string_view dealText) {
    const auto records = Split(dealText, '*');
    // An empty text splits into one empty record, so the count reported for it is 1.
    if (records.size() != static_cast<std::size_t>(kCardCount))
        platform::Raise(std::string(DealTextErrors::kDealRecordCount) + std::to_string(records.size()));
    std::array<bool, kCardCount + 1> seenId{};
    std::array<bool, kCardCount> seenFace{};
    std::vector<Card> cards;
    cards.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The fourth field must be a number too, but only the text "1" opens the card: "01" or "2"
        // passes and leaves it face down.
        const auto fields = ParseFields(records[i], 4);
        if (!fields) RaiseRecord(DealTextErrors::kBadCardRecord, i, records[i]);
        const int id = (*fields)[0], rank = (*fields)[1], suit = (*fields)[2];
        if (!IsCardId(id) || !IsRank(rank) || !IsSuit(suit)) RaiseRecord(DealTextErrors::kNoSuchCard, i, records[i]);
        // The id and the face are tracked apart, since a record's id need not match its rank and
        // suit. The range checks above must come first, as these values index the arrays.
        const int face = CardIdOf(suit, rank) - 1;
        if (seenId[static_cast<std::size_t>(id)] || seenFace[static_cast<std::size_t>(face)])
            RaiseRecord(DealTextErrors::kRepeatedCard, i, records[i]);
        seenId[static_cast<std::size_t>(id)] = true;
        seenFace[static_cast<std::size_t>(face)] = true;
        // A card is face up exactly when its field reads "1".
        const bool opened = Split(records[i], ':')[3] == "1";
        cards.emplace_back(id, rank, suit, opened);
    }
    return cards;
}

std::vector<ContractCommand> CalendarParser::SolutionCommandsParse(std::string_view solutionText) {
    std::vector<ContractCommand> commands;
    // Without this return the split would give one empty record, which would be raised as
    // malformed.
    if (solutionText.empty()) return commands;
    const auto records = Split(solutionText, '*');
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto fields = ParseFields(records[i], 3);
        if (!fields) RaiseRecord(DealTextErrors::kBadStepRecord, i, records[i]);
        const int action = (*fields)[0];
        if (action < 0 || action > ContractCommand::kLastState)
            RaiseRecord(DealTextErrors::kNoSuchAction, i, records[i]);
        commands.emplace_back(static_cast<ContractCommand::State>(action), (*fields)[1], (*fields)[2]);
    }
    return commands;
}

std::string ConvertDeckToString(const std::vector<Card>& deck) {
    std::string text;
    for (const Card& card : deck)
        text += "*" + std::to_string(card.id) + ":" + std::to_string(card.rank) + ":" + std::to_string(card.suit) +
                ":" + (card.isOpened ? "1" : "0");
    // Each record was written with a "*" in front, and this drops the first one. An empty text has
    // no position 1, so substr(1) would throw.
    return text.empty() ? text : text.substr(1);
}

std::string ConvertSolutionToString(const std::vector<ContractCommand>& solution) {
    std::string text;
    for (const ContractCommand& step : solution)
        text += "*" + std::to_string(static_cast<int>(step.action)) + ":" + std::to_string(step.idFrom) + ":" +
                std::to_string(step.idTo);
    return text.empty() ? text : text.substr(1);
}

} // namespace SolitaireEngine
