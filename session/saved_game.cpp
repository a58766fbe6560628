/*
 * Converts a saved game to JSON text and back, and its commands to small JSON trees tagged with a
 * kind in "k". SavedGame holds the history as one JSON text per entry, which WriteSavedGame puts
 * into the output as it stands. ReadSavedGame checks the values and test-builds each entry without
 * targets, so a bad text gives an error and no half-filled game; CommandFromJson builds entries
 * against real targets. Kinds and member names must agree in both directions, so a new command
 * type needs a branch in both Build and CommandToJson.
 */
#include "session/saved_game.h"

#include "engine/deal_text.h"
#include "platform/error.h"
#include "session/commands_pair.h"
#include "session/manager_commands.h"
#include "session/move_multi_card_command.h"
#include "session/view_commands.h"
#include "storage/game_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace session {
namespace {

using platform::Json;
using namespace ManagerUtils;

// A history entry is a small tree (a pair of pairs, a removal of a few steps, a recycle of at most 24
// moves); anything much deeper or larger was not written by this game.
constexpr int kMaxTreeDepth = 16;
// Leaves room above the 24 moves of a full recycle.
constexpr size_t kMaxMultiSteps = 64;
// Applied to `history` and `settled` separately.
constexpr size_t kMaxHistory = 100000;

// --- writing ---

Json IntList(const std::vector<int>& values) {
    Json list = Json::array();
    for (int v : values) list.push_back(v);
    return list;
}

// --- reading: each helper raises ReadError with the member's name, caught once at the top ---

struct ReadError {
    // Not derived from std::exception, so each entry point needs a handler of its own for it.
    std::string text;
};

// Being noreturn lets the helpers go on after a failed check without a fallback value, and lets
// Build end on a call to it.
[[noreturn]] void Fail(const std::string& text) { throw ReadError{text}; }

const Json& Member(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end()) Fail(std::string("no member ") + name);
    return *it;
}

// Returns the member as a 32-bit integer or fails when it is missing, not an integer or outside
// low..high. The bounds are 64 bits wide, so the comparison is done before anything is narrowed.
int32_t Int(const Json& object, const char* name, int64_t low = std::numeric_limits<int32_t>::min(),
            int64_t high = std::numeric_limits<int32_t>::max()) {
    const Json& value = Member(object, name);
    if (!value.is_number_integer()) Fail(std::string(name) + " is not an integer");
    // Read through the widest type of its sign: a huge unsigned value must not wrap into range.
    if (value.is_number_unsigned()) {
        uint64_t u = value.get<uint64_t>();
        // An unsigned value cannot be below zero, and the low bounds passed in this file are zero
        // or less, so only the upper bound is compared. For indexClearRow, 18446744073709551615
        // fails here against 6 instead of turning into an acceptable -1.
        if (high < 0 || u > static_cast<uint64_t>(high)) Fail(std::string(name) + " is out of range");
        return static_cast<int32_t>(u);
    }
    int64_t v = value.get<int64_t>();
    if (v < low || v > high) Fail(std::string(name) + " is out of range");
    return static_cast<int32_t>(v);
}

bool Bool(const Json& object, const char* name) {
    const Json& value = Member(object, name);
    if (!value.is_boolean()) Fail(std::string(name) + " is not true or false");
    return value.get<bool>();
}

std::string Text(const Json& object, const char* name) {
    const Json& value = Member(object, name);
    if (!value.is_string()) Fail(std::string(name) + " is not a text");
    return value.get<std::string>();
}

// Both bounds are inclusive, and `most` limits the length; an empty list is accepted.
std::vector<int> IntsOf(const Json& object, const char* name, int low, int high, size_t most) {
    const Json& list = Member(object, name);
    if (!list.is_array() || list.size() > most)
        Fail(std::string(name) + " is not a list of at most " + std::to_string(most) + " integers");
    std::vector<int> values;
    for (const Json& item : list) {
        if (!item.is_number_integer()) Fail(std::string(name) + " holds something else than an integer");
        // Checked before the signed read below, where a value above the signed 64-bit range could
        // come out negative. The cast of `high` relies on callers passing a bound that is not
        // negative.
        if (item.is_number_unsigned() && item.get<uint64_t>() > static_cast<uint64_t>(high))
            Fail(std::string(name) + " holds a value out of range");
        int64_t v = item.get<int64_t>();
        if (v < low || v > high) Fail(std::string(name) + " holds " + std::to_string(v) + ", out of range");
        values.push_back(static_cast<int>(v));
    }
    return values;
}

std::vector<int> DistinctIntsOf(const Json& object, const char* name, int low, int high, size_t most) {
    std::vector<int> values = IntsOf(object, name, low, high, most);
    // A set drops repeats, so a smaller size means that some value came twice: 3, 5, 3 leaves two
    // of three.
    std::set<int> seen(values.begin(), values.end());
    if (seen.size() != values.size()) Fail(std::string(name) + " names a value twice");
    return values;
}

// Builds the command a tree describes; with no targets it only checks the tree's shape.
CommandPtr Build(const Json& tree, IManagerBaseCommands* manager, IViewBaseCommands* viewer, int depth) {
    // The top entry has depth 0 and each pair or multi adds one, so depth 16 still passes and 17
    // fails. This also bounds the recursion.
    if (depth > kMaxTreeDepth) Fail("a history entry is nested too deep");
    // Null stands for an absent half of a pair. It is legal only there: the multi branch and the
    // callers for whole entries refuse the null pointer it gives.
    if (tree.is_null()) return nullptr;
    if (!tree.is_object()) Fail("a history entry is not an object");
    const std::string kind = Text(tree, "k");
    if (kind == "pair") {
        CommandPtr first = Build(Member(tree, "a"), manager, viewer, depth + 1);
        CommandPtr second = Build(Member(tree, "b"), manager, viewer, depth + 1);
        return std::make_unique<CommandsPair>(std::move(first), std::move(second));
    }
    if (kind == "multi") {
        const Json& steps = Member(tree, "c");
        if (!steps.is_array() || steps.size() > kMaxMultiSteps) Fail("a removal or recycle has a bad list of steps");
        // `runs` restores whether the action used up a recycle. Only its flag is set here; the
        // recycle count changes when the command runs.
        auto multi = std::make_unique<MoveMultiCardCommand>(Bool(tree, "runs"));
        for (const Json& step : steps) {
            CommandPtr command = Build(step, manager, viewer, depth + 1);
            // MoveMultiCardCommand calls its steps without a null check, so an empty one must be
            // stopped here.
            if (!command) Fail("a removal or recycle has an empty step");
            multi->AddComand(std::move(command));
        }
        return multi;
    }
    // The plain kinds act on the board through `viewer`, while those starting with "m" and "score"
    // act on the model through `manager`. "to" and "from" become the destination and parent ids;
    // ids are checked only for being 32-bit integers, not for naming a card or pile.
    if (kind == "move")
        return std::make_unique<MoveCardCommand>(viewer, Int(tree, "id"), Int(tree, "to"), Int(tree, "from"),
                                                 Bool(tree, "anim"));
    if (kind == "turn") return std::make_unique<TurnCardCommand>(viewer, Int(tree, "id"));
    if (kind == "shift") return std::make_unique<ShiftDeckCommand>(viewer, Bool(tree, "fwd"));
    if (kind == "deck") return std::make_unique<TurnDeckCommand>(viewer, Bool(tree, "fwd"));
    // Needs neither target, so the kind alone describes it.
    if (kind == "row") return std::make_unique<ClearRowCommand>();
    if (kind == "mMove")
        return std::make_unique<MoveCardSolitCommand>(manager, Int(tree, "id"), Int(tree, "to"), Int(tree, "from"));
    if (kind == "mTurn") return std::make_unique<TurnCardSolitCommand>(manager, Int(tree, "id"));
    if (kind == "mShift") return std::make_unique<ShiftDeckSolitCommand>(manager);
    if (kind == "mDeck") return std::make_unique<TurnDeckSolitCommand>(manager);
    if (kind == "mThron") return std::make_unique<SetThronCradCommand>(manager, Int(tree, "id"));
    if (kind == "mCommunity") return std::make_unique<SetCommunityCardCommand>(manager, Int(tree, "id"));
    if (kind == "score") return std::make_unique<ScoringCommand>(manager, Int(tree, "points", -1000000, 1000000));
    Fail("a history entry of unknown kind \"" + kind + "\"");
}

// Fills a SavedGame from the root object, failing at the first member that does not fit. Members
// it does not know are ignored, and `settled` is the only one that may be absent.
SavedGame Read(const Json& root) {
    if (!root.is_object()) Fail("not a JSON object");
    const Json& version = Member(root, "version");
    // Checked before the other members, so a text of another version is reported as such and not
    // as a missing or malformed member.
    if (!version.is_number_integer() || version.get<int64_t>() != SavedGame::kVersion)
        Fail(std::string(saved_game_messages::kWrongVersion) + version.dump() + ", this build reads " +
             std::to_string(SavedGame::kVersion) + ")");
    SavedGame game;
    game.deal = Text(root, "deal");
    game.solution = Text(root, "solution");
    std::vector<SolitaireEngine::Model::Card> deck;
    // Both texts are parsed only to prove that they can be read; the game keeps the texts, and the
    // deck serves just for the size check below. A parser's GameError is turned into a ReadError
    // that says which part failed.
    try {
        deck = SolitaireEngine::CalendarParser::DeckParse(game.deal);
        SolitaireEngine::CalendarParser::SolutionCommandsParse(game.solution);
    } catch (const platform::GameError& error) {
        Fail(std::string("the deal can't be read: ") + error.what());
    }
    game.dealtOrder = DistinctIntsOf(root, "dealtOrder", 1, SolitaireEngine::kCardCount, SolitaireEngine::kCardCount);
    // The ids are already distinct and within 1..kCardCount, so for a full deck a matching length
    // means that each card is listed exactly once.
    if (game.dealtOrder.size() != deck.size()) Fail("dealtOrder does not list the deal's 52 cards");

    const Json& history = Member(root, "history");
    if (!history.is_array() || history.size() > kMaxHistory) Fail("history is not a list");
    for (const Json& entry : history) {
        // A test build with null targets: the command is discarded at once and never run, so only
        // the kinds, members and nesting are proved.
        if (!Build(entry, nullptr, nullptr, 0)) Fail("a history entry is empty");
        // Stored as text again, so the entry can be written back later without its command.
        game.history.push_back(platform::WriteJson(entry));
    }
    // Optional: WriteSavedGame leaves it out when the list is empty, and its absence leaves the
    // list empty here.
    if (auto settled = root.find("settled"); settled != root.end()) {
        if (!settled->is_array() || settled->size() > kMaxHistory) Fail("settled is not a list");
        for (const Json& entry : *settled) {
            if (!Build(entry, nullptr, nullptr, 0)) Fail("a settled entry is empty");
            game.settled.push_back(platform::WriteJson(entry));
        }
    }

    game.moves = Int(root, "moves", 0);
    game.score = Int(root, "score");
    const Json& timer = Member(root, "timer");
    // Finiteness is tested along with the range because comparisons with NaN are false and would
    // let it through. The upper limit also keeps the conversion to float within range.
    if (!timer.is_number() || !std::isfinite(timer.get<double>()) || timer.get<double>() < 0.0 ||
        timer.get<double>() > 1.0e9)
        Fail("timer is not a number of seconds");
    game.timer = static_cast<float>(timer.get<double>());
    game.countDeckTurn = Int(root, "countDeckTurn", -1000000, 1000000);
    game.isGameStarted = Bool(root, "isGameStarted");
    game.isAllowFinish = Bool(root, "isAllowFinish");
    game.isAllowAutoComplete = Bool(root, "isAllowAutoComplete");
    // Seven rows numbered 0 to 6, each paid at most once, hence the limit of 7 entries.
    game.paidRows = DistinctIntsOf(root, "paidRows", 0, 6, 7);
    game.paidRemovals = DistinctIntsOf(root, "paidRemovals", 1, SolitaireEngine::kCardCount,
                                       SolitaireEngine::kCardCount);
    // -1 is valid and means that no row is left to clear.
    game.indexClearRow = Int(root, "indexClearRow", -1, 6);
    game.stockRunsLeft = Int(root, "stockRunsLeft", -1000, 1000);

    game.mode.isOneCardSet = Bool(root, "isOneCardSet");
    game.mode.isClearAllMode = Bool(root, "isClearAllMode");
    game.mode.randomDeal = Bool(root, "randomDeal");
    game.mode.isCalendarGame = Bool(root, "isCalendarGame");
    game.mode.calendarData = {Text(root, "calendarDeal"), Text(root, "calendarSolution")};
    // Zero is allowed for day, month and year because a game that is no daily challenge may have
    // no date; the check below demands at least 1 of each when it is one.
    game.mode.calendarGameDay = Int(root, "calendarGameDay", 0, 31);
    game.mode.calendarGameMonth = Int(root, "calendarGameMonth", 0, 12);
    game.mode.calendarGameYear = Int(root, "calendarGameYear", 0, 9999);
    game.mode.calendarTryEarnPoints = Int(root, "calendarTryEarnPoints");
    game.mode.calendarIsOneCardSet = Bool(root, "calendarIsOneCardSet");
    if (game.mode.isCalendarGame &&
        (game.mode.calendarGameDay < 1 || game.mode.calendarGameMonth < 1 || game.mode.calendarGameYear < 1))
        Fail("a daily challenge without its day");
    return game;
}

} // namespace

// Copies out the settings that decide which kind of game is played. Designated initializers must
// follow the order in which GameMode declares its fields. A new field also has to go into ApplyTo,
// WriteSavedGame and Read, or it is lost on the way through a saved game.
GameMode GameMode::FromSettings(const storage::GameSettings& s) {
    return {.isOneCardSet = s.isOneCardSet,
            .isClearAllMode = s.isClearAllMode,
            .randomDeal = s.randomDeal,
            .isCalendarGame = s.isCalendarGame,
            .calendarData = s.calendarData,
            .calendarGameDay = s.calendarGameDay,
            .calendarGameMonth = s.calendarGameMonth,
            .calendarGameYear = s.calendarGameYear,
            .calendarTryEarnPoints = s.calendarTryEarnPoints,
            .calendarIsOneCardSet = s.calendarIsOneCardSet};
}

// The reverse of FromSettings. Settings not named here, such as the scoring mode, keep their
// present values.
void GameMode::ApplyTo(storage::GameSettings& s) const {
    s.isOneCardSet = isOneCardSet;
    s.isClearAllMode = isClearAllMode;
    s.randomDeal = randomDeal;
    s.isCalendarGame = isCalendarGame;
    s.calendarData = calendarData;
    s.calendarGameDay = calendarGameDay;
    s.calendarGameMonth = calendarGameMonth;
    s.calendarGameYear = calendarGameYear;
    s.calendarTryEarnPoints = calendarTryEarnPoints;
    s.calendarIsOneCardSet = calendarIsOneCardSet;
}

// Writes the members that Read expects, without checking their ranges or the history texts. Each
// entry of `history` and `settled` must therefore already be one complete JSON value, or the whole
// output becomes unreadable.
std::string WriteSavedGame(const SavedGame& game) {
    Json root = Json::object();
    root["version"] = SavedGame::kVersion;
    root["deal"] = game.deal;
    root["solution"] = game.solution;
    root["dealtOrder"] = IntList(game.dealtOrder);
    root["moves"] = game.moves;
    root["score"] = game.score;
    root["timer"] = game.timer;
    root["countDeckTurn"] = game.countDeckTurn;
    root["isGameStarted"] = game.isGameStarted;
    root["isAllowFinish"] = game.isAllowFinish;
    root["isAllowAutoComplete"] = game.isAllowAutoComplete;
    root["paidRows"] = IntList(game.paidRows);
    root["paidRemovals"] = IntList(game.paidRemovals);
    root["indexClearRow"] = game.indexClearRow;
    root["stockRunsLeft"] = game.stockRunsLeft;
    root["isOneCardSet"] = game.mode.isOneCardSet;
    root["isClearAllMode"] = game.mode.isClearAllMode;
    root["randomDeal"] = game.mode.randomDeal;
    root["isCalendarGame"] = game.mode.isCalendarGame;
    root["calendarDeal"] = game.mode.calendarData[0];
    root["calendarSolution"] = game.mode.calendarData[1];
    root["calendarGameDay"] = game.mode.calendarGameDay;
    root["calendarGameMonth"] = game.mode.calendarGameMonth;
    root["calendarGameYear"] = game.mode.calendarGameYear;
    root["calendarTryEarnPoints"] = game.mode.calendarTryEarnPoints;
    root["calendarIsOneCardSet"] = game.mode.calendarIsOneCardSet;
    // The history goes last, its entries' texts as they are.
    std::string text = platform::WriteJson(root);
    // Opens the object again so that more members can be appended by hand. This relies on
    // WriteJson ending exactly with the brace, and the leading commas below on the object already
    // having members.
    text.pop_back(); // the object's closing brace
    if (!game.settled.empty()) {
        text += ",\"settled\":[";
        for (size_t i = 0; i < game.settled.size(); ++i) {
            // A comma goes before each entry but the first, as JSON allows none after the last.
            if (i) text += ',';
            text += game.settled[i];
        }
        text += "]";
    }
    text += ",\"history\":[";
    for (size_t i = 0; i < game.history.size(); ++i) {
        if (i) text += ',';
        text += game.history[i];
    }
    // Closes the history list and then the object opened again above; two entries give
    // ,"history":[e0,e1]} and a line end.
    text += "]}\n";
    return text;
}

// Reports failure through `error` instead of throwing for bad input. `game` is assigned only after
// Read has returned a complete result, so a failed check leaves it untouched.
SavedGameReading ReadSavedGame(std::string_view text) {
    SavedGameReading reading;
    std::string parseError;
    std::optional<Json> root = platform::ParseJson(text, &parseError);
    if (!root) {
        reading.error = "not JSON (" + parseError + ")";
        return reading;
    }
    try {
        reading.game = Read(*root);
    } catch (const ReadError& error) {
        reading.error = error.text;
    } catch (const std::exception& error) {
        reading.error = error.what();
    }
    return reading;
}

// Describes a command as the tree that Build reads, leaving out its target pointers. One part of
// unknown type makes the whole result nullopt, so an action is never stored with a step missing. A
// model move of card 5 from 12 to 30 gives {"k":"mMove","id":5,"to":30,"from":12}.
std::optional<Json> CommandToJson(const ICommand& command) {
    if (auto* pair = dynamic_cast<const CommandsPair*>(&command)) {
        // Both start as JSON null, which stays in place for an absent half and which Build turns
        // back into a null pointer.
        Json a = nullptr, b = nullptr;
        if (pair->command1) {
            auto first = CommandToJson(*pair->command1);
            if (!first) return std::nullopt;
            a = std::move(*first);
        }
        if (pair->command2) {
            auto second = CommandToJson(*pair->command2);
            if (!second) return std::nullopt;
            b = std::move(*second);
        }
        return Json{{"k", "pair"}, {"a", std::move(a)}, {"b", std::move(b)}};
    }
    if (auto* multi = dynamic_cast<const MoveMultiCardCommand*>(&command)) {
        Json steps = Json::array();
        for (const CommandPtr& step : multi->commands) {
            // Unlike a pair, a multi may not have an empty step; Build would refuse the tree when
            // reading it.
            if (!step) return std::nullopt;
            auto tree = CommandToJson(*step);
            if (!tree) return std::nullopt;
            steps.push_back(std::move(*tree));
        }
        return Json{{"k", "multi"}, {"runs", multi->stockRuns}, {"c", std::move(steps)}};
    }
    if (auto* move = dynamic_cast<const MoveCardCommand*>(&command))
        return Json{{"k", "move"},
                    {"id", move->id},
                    {"to", move->dest_id},
                    {"from", move->parent_id},
                    {"anim", move->animation}};
    if (auto* turn = dynamic_cast<const TurnCardCommand*>(&command)) return Json{{"k", "turn"}, {"id", turn->id}};
    if (auto* shift = dynamic_cast<const ShiftDeckCommand*>(&command))
        return Json{{"k", "shift"}, {"fwd", shift->forward}};
    if (auto* deck = dynamic_cast<const TurnDeckCommand*>(&command)) return Json{{"k", "deck"}, {"fwd", deck->forward}};
    if (dynamic_cast<const ClearRowCommand*>(&command)) return Json{{"k", "row"}};
    if (auto* move = dynamic_cast<const MoveCardSolitCommand*>(&command))
        return Json{{"k", "mMove"}, {"id", move->id}, {"to", move->dest_id}, {"from", move->parent_id}};
    if (auto* turn = dynamic_cast<const TurnCardSolitCommand*>(&command)) return Json{{"k", "mTurn"}, {"id", turn->id}};
    if (dynamic_cast<const ShiftDeckSolitCommand*>(&command)) return Json{{"k", "mShift"}};
    if (dynamic_cast<const TurnDeckSolitCommand*>(&command)) return Json{{"k", "mDeck"}};
    if (auto* thron = dynamic_cast<const SetThronCradCommand*>(&command))
        return Json{{"k", "mThron"}, {"id", thron->id}};
    if (auto* community = dynamic_cast<const SetCommunityCardCommand*>(&command))
        return Json{{"k", "mCommunity"}, {"id", community->id}};
    if (auto* scoring = dynamic_cast<const ScoringCommand*>(&command))
        return Json{{"k", "score"}, {"points", scoring->score}};
    // No branch matched, so the caller learns that this command cannot be stored.
    return std::nullopt;
}

// Builds one history entry for the given targets without running it. It returns null on failure
// and then fills `error`, which may itself be null; on success `error` is not written. The model
// commands keep `manager` as a plain pointer, so it must outlive them.
CommandPtr CommandFromJson(const Json& tree, IManagerBaseCommands* manager, IViewBaseCommands* viewer,
                           std::string* error) {
    try {
        CommandPtr command = Build(tree, manager, viewer, 0);
        // Build accepts a JSON null without failing, as half of a pair may be one, so a whole
        // entry that is null has to be reported here.
        if (!command && error) *error = "an empty history entry";
        return command;
    } catch (const ReadError& failure) {
        if (error) *error = failure.text;
    } catch (const std::exception& failure) {
        if (error) *error = failure.what();
    }
    return nullptr;
}

} // namespace session
