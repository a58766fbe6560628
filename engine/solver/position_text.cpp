/*
 * Turns a solver Layout into one line of text and back. Reading cuts the line at spaces into four
 * fields and then at commas into cards; one CardReader sees the pyramid, the stock and the waste
 * in turn, so a card repeated between them is caught as well. Text that breaks the format raises
 * with the details in the message, so the caller gets a complete Layout or an error. Writing makes
 * no such checks.
 */
#include "engine/solver/position_text.h"

#include <array>
#include <charconv>
#include <vector>

#include "engine/card.h"
#include "platform/error.h"

namespace SolitaireEngine::Pyramid {

namespace {

using namespace PositionTextErrors;

// Empty text gives no parts rather than one empty part, which is how "stock=" comes to mean an
// empty pile. Other empty parts are kept, so "5,,7" gives three and the middle one then fails as a
// card. The parts are views into the caller's text and own nothing.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    if (text.empty()) return parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

bool Number(std::string_view text, int& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that doesn't fit, so the end is checked too: "12x"
    // would otherwise pass as 12.
    return error == std::errc{} && end == text.data() + text.size();
}

std::string_view Field(std::string_view part, std::string_view name) {
    if (part.substr(0, name.size()) != name) platform::Raise(std::string(kBadField) + "\"" + std::string(part) + "\"");
    return part.substr(name.size());
}

class CardReader {
public:
    LaidCard Read(std::string_view text) {
        int id = 0;
        if (!Number(text, id) || id < 1 || id > kSuitCount * kRanksPerSuit)
            platform::Raise(std::string(kBadCard) + "\"" + std::string(text) + "\"");
        // The range check above must come first, because the id is used as an index here.
        if (seen_[static_cast<std::size_t>(id)]) platform::Raise(std::string(kRepeatedCard) + std::to_string(id));
        seen_[static_cast<std::size_t>(id)] = true;
        return {id, RankOfCardId(id), SuitOfCardId(id)};
    }

private:
    std::array<bool, kSuitCount * kRanksPerSuit + 1> seen_{};
};

std::string Join(const std::vector<LaidCard>& cards) {
    std::string text;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(cards[i].id);
    }
    return text;
}

} // namespace

Layout ParsePositionText(std::string_view text) {
    if (text.substr(0, std::string_view(kPositionTextPrefix).size()) == kPositionTextPrefix)
        text.remove_prefix(std::string_view(kPositionTextPrefix).size());
    const std::vector<std::string_view> parts = Split(text, ' ');
    // Two spaces in a row make an extra empty part, so they fail this count.
    if (parts.size() != 4) platform::Raise(std::string(kBadField) + std::to_string(parts.size()) + " fields");
    CardReader cards;
    Layout layout;
    const std::vector<std::string_view> slots = Split(Field(parts[0], "pyramid="), ',');
    if (slots.size() != static_cast<std::size_t>(kSlotCount))
        platform::Raise(std::string(kWrongSlotCount) + std::to_string(slots.size()));
    for (int s = 0; s < kSlotCount; ++s) {
        if (slots[s] == "-") layout.emptySlots |= 1u << s;
        else layout.pyramid[s] = cards.Read(slots[s]);
    }
    // A slot empties only once the two slots below it have, and removed cards never come back.
    for (int s = 0; s < kSlotCount; ++s) {
        // Runs after the whole pyramid is read, since covering slots have higher numbers. Slot 0
        // is covered by slots 1 and 2: its mask is binary 110, and "-" there needs both bits set.
        // The bottom row's mask is 0, so it passes.
        const std::uint32_t cover = SlotCoverMask(s);
        if ((layout.emptySlots >> s) & 1u && (layout.emptySlots & cover) != cover)
            platform::Raise(std::string(kCardOnEmptiedSlot) + std::to_string(s));
    }
    for (const std::string_view card : Split(Field(parts[1], "stock="), ',')) layout.stock.push_back(cards.Read(card));
    for (const std::string_view card : Split(Field(parts[2], "waste="), ',')) layout.waste.push_back(cards.Read(card));
    const std::string_view recycles = Field(parts[3], "recycles=");
    if (!Number(recycles, layout.recyclesLeft) || layout.recyclesLeft < 0)
        platform::Raise(std::string(kBadRecycles) + "\"" + std::string(recycles) + "\"");
    return layout;
}

std::string PositionText(const Layout& layout) {
    std::string text = kPositionTextPrefix;
    text += "pyramid=";
    for (int s = 0; s < kSlotCount; ++s) {
        if (s) text += ',';
        text += (layout.emptySlots >> s) & 1u ? "-" : std::to_string(layout.pyramid[s].id);
    }
    text += " stock=" + Join(layout.stock) + " waste=" + Join(layout.waste);
    // A negative count, which leaves the number to the solve options, is written as 0 because the
    // parser refuses negatives.
    text += " recycles=" + std::to_string(layout.recyclesLeft < 0 ? 0 : layout.recyclesLeft);
    return text;
}

} // namespace SolitaireEngine::Pyramid
