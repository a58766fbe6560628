/*
 * Plays Pyramid steps on a plain table, to check a given line of steps and to find by brute force
 * whether a position can be won. Table::From builds the table from a Layout, Play applies one step
 * or returns the reason it is refused, and LegalSteps lists what can be played next. ReplayProblem
 * runs a line through Play, while NaiveWinnable explores copies of the table and remembers the
 * lost ones.
 */
#include "tests/engine/solver/replay.h"

#include <unordered_set>

namespace cardelia_test {

using namespace SolitaireEngine::Pyramid;

namespace {

// Where a card id lies on the table: a slot, the stock's top, the waste's top, or nowhere playable.
enum class Place { None, Slot, StockTop, WasteTop };

// The slot number counts only when place is Slot; the stock and waste tops leave it at -1.
struct Found {
    Place place = Place::None;
    int slot = -1;
    int rank = 0;
};

// A card that is covered in the pyramid or buried in the stock or waste comes back as None, just
// like a card that is gone. The stock's top is its front, the waste's top its back.
Found Locate(const Table& table, int id) {
    for (int s = 0; s < kSlotCount; ++s) {
        if (table.slots[s] && table.slots[s]->id == id)
            return table.SlotFree(s) ? Found{Place::Slot, s, table.slots[s]->rank} : Found{};
    }
    if (!table.stock.empty() && table.stock.front().id == id) return {Place::StockTop, -1, table.stock.front().rank};
    if (!table.waste.empty() && table.waste.back().id == id) return {Place::WasteTop, -1, table.waste.back().rank};
    return {};
}

void Take(Table& table, const Found& found) {
    if (found.place == Place::Slot) table.slots[found.slot].reset();
    if (found.place == Place::StockTop) table.stock.erase(table.stock.begin());
    if (found.place == Place::WasteTop) table.waste.pop_back();
}

} // namespace

// A negative recyclesLeft means the layout leaves the count open, and it is taken from stockRuns:
// 3 runs give 2 recycles, 1 or fewer give none. Emptied slots stay without a value.
Table Table::From(const Layout& layout, int stockRuns) {
    Table table;
    table.slots.resize(kSlotCount);
    for (int s = 0; s < kSlotCount; ++s) {
        if ((layout.emptySlots & (1u << s)) == 0) table.slots[s] = layout.pyramid[s];
    }
    table.stock = layout.stock;
    table.waste = layout.waste;
    table.recyclesLeft = layout.recyclesLeft >= 0 ? layout.recyclesLeft : stockRuns > 1 ? stockRuns - 1 : 0;
    return table;
}

// A card at position p of a row is covered by positions p and p + 1 of the next row, so the apex
// waits for both cards of row 1. The last row returns early because no row lies below it. An empty
// slot does not count as free.
bool Table::SlotFree(int slot) const {
    if (!slots[slot]) return false;
    const int row = SlotRow(slot);
    if (row == kRowCount - 1) return true;
    const int position = slot - SlotIndex(row, 0);
    return !slots[SlotIndex(row + 1, position)] && !slots[SlotIndex(row + 1, position + 1)];
}

bool Table::PyramidCleared() const {
    for (const auto& slot : slots) {
        if (slot) return false;
    }
    return true;
}

// Completion::Rows needs only the pyramid gone; otherwise the stock and waste must be empty too.
bool Table::Won(Completion completion) const {
    return PyramidCleared() && (completion == Completion::Rows || (stock.empty() && waste.empty()));
}

// Returns nothing on success. Each case makes its checks before it changes anything, so a refused
// step leaves the table as it was.
std::optional<std::string> Table::Play(const Step& step) {
    switch (step.kind) {
    case StepKind::Draw:
        if (stock.empty()) return "draw from an empty stock";
        waste.push_back(stock.front());
        stock.erase(stock.begin());
        return std::nullopt;
    case StepKind::Recycle:
        if (!stock.empty()) return "recycle with cards in the stock";
        if (recyclesLeft <= 0) return "recycle with no recycle left";
        // The order is kept, so the card drawn first comes up first again: 25 then 40 in the waste
        // becomes a stock with 25 on top.
        stock = waste;
        waste.clear();
        --recyclesLeft;
        return std::nullopt;
    case StepKind::King: {
        // A King goes alone, and its step carries the same id in both fields, as LegalSteps writes
        // it.
        if (step.first != step.second) return "King step names two cards";
        const Found king = Locate(*this, step.first);
        if (king.place == Place::None) return "King " + std::to_string(step.first) + " is not free";
        if (king.rank != kKingRank) return "card " + std::to_string(step.first) + " is not a King";
        Take(*this, king);
        return std::nullopt;
    }
    case StepKind::Pair: {
        if (step.first == step.second) return "pair names one card twice";
        // Both cards are located before either is taken. Taking the first one earlier could
        // uncover the second and let a card pair with the one lying on it.
        const Found a = Locate(*this, step.first);
        const Found b = Locate(*this, step.second);
        if (a.place == Place::None || b.place == Place::None)
            return "pair " + std::to_string(step.first) + "/" + std::to_string(step.second) + " is not free";
        if (a.rank + b.rank != kPairSum) return "pair does not add up to 13";
        Take(*this, a);
        Take(*this, b);
        return std::nullopt;
    }
    }
    return "unknown step";
}

// Uses the same conditions as Play, so each step listed here is one Play accepts.
std::vector<Step> Table::LegalSteps() const {
    std::vector<std::pair<int, int>> free; // id, rank
    for (int s = 0; s < kSlotCount; ++s) {
        if (SlotFree(s)) free.emplace_back(slots[s]->id, slots[s]->rank);
    }
    if (!stock.empty()) free.emplace_back(stock.front().id, stock.front().rank);
    if (!waste.empty()) free.emplace_back(waste.back().id, waste.back().rank);
    std::vector<Step> steps;
    for (std::size_t i = 0; i < free.size(); ++i) {
        if (free[i].second == kKingRank) steps.push_back({StepKind::King, free[i].first, free[i].first});
        // Starting at i + 1 lists each pair once, in one order only. The stock and waste tops are
        // in the list too, so they can pair with each other.
        for (std::size_t j = i + 1; j < free.size(); ++j) {
            if (free[i].second + free[j].second == kPairSum)
                steps.push_back({StepKind::Pair, free[i].first, free[j].first});
        }
    }
    if (!stock.empty()) steps.push_back({StepKind::Draw});
    if (stock.empty() && recyclesLeft > 0) steps.push_back({StepKind::Recycle});
    return steps;
}

// An empty result means the line is legal and wins exactly at its end. Steps count from 0: if
// steps 0 to 2 win and another follows, the answer is "game already won before step 3".
std::string ReplayProblem(const Layout& layout, const SolveOptions& options, const std::vector<Step>& line) {
    Table table = Table::From(layout, options.stockRuns);
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (table.Won(options.completion)) return "game already won before step " + std::to_string(i);
        if (auto problem = table.Play(line[i])) return "step " + std::to_string(i) + ": " + *problem;
    }
    return table.Won(options.completion) ? "" : "line ends without a win";
}

namespace {

// The table as bytes: card ids fit in one each (0 for an empty slot), lists are closed by 255.
std::string Snapshot(const Table& table) {
    std::string key;
    key.reserve(64);
    for (const auto& slot : table.slots) key += static_cast<char>(slot ? slot->id : 0);
    for (const LaidCard& card : table.stock) key += static_cast<char>(card.id);
    key += static_cast<char>(255);
    for (const LaidCard& card : table.waste) key += static_cast<char>(card.id);
    key += static_cast<char>(255);
    // The same cards may be lost with no recycle left but winnable with one, so the count belongs
    // in the key.
    key += static_cast<char>(table.recyclesLeft);
    return key;
}

// Depth-first search that ends because steps cannot loop: each removes cards, shortens the stock
// or spends a recycle. The key leaves out completion, so one lost set must serve a single
// completion rule.
bool NaiveSearch(const Table& table, Completion completion, std::unordered_set<std::string>& lost) {
    if (table.Won(completion)) return true;
    const std::string key = Snapshot(table);
    if (lost.count(key)) return false;
    for (const Step& step : table.LegalSteps()) {
        // A recycle of an empty waste changes nothing but the count; it can never help.
        if (step.kind == StepKind::Recycle && table.waste.empty()) continue;
        // Each step gets its own copy, so the next one tried starts from the same table.
        Table next = table;
        next.Play(step);
        if (NaiveSearch(next, completion, lost)) return true;
    }
    // Stored only after every step from here has failed, so reaching this table by another order
    // of moves is answered at once.
    lost.insert(key);
    return false;
}

} // namespace

bool NaiveWinnable(const Table& table, Completion completion) {
    std::unordered_set<std::string> lost;
    return NaiveSearch(table, completion, lost);
}

} // namespace cardelia_test
