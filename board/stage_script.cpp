/*
 * Gives scripts a way to play the game and to read it back as one line of JSON. Each command first
 * waits for the opening deal, then checks its argument count, and reports bad input by throwing
 * ScriptError. The commands tap and draw go through real hit testing, so they fail where a player
 * could not reach the target, while undo, hint and restart call the stage manager directly and
 * then let one frame pass. A script uses idle to wait until movement has ended; state may also be
 * read in mid-move, and StateLine then counts the cards in flight as removed.
 */
#include "board/card_stock_runs.h"
#include "board/hud_stand_in.h"
#include "board/solitaire_stage_view_helper_class.h"
#include "board/stage_scene.h"
#include "board/stage_script_local.h"
#include "engine/deal_text.h"
#include "platform/error.h"
#include "platform/input.h"
#include "platform/json.h"
#include "platform/script.h"
#include "platform/world.h"
#include "session/command_list_updater.h"
#include "session/stage_manager.h"
#include "storage/game_settings.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace board {
namespace {

using platform::ScriptContext;
using platform::ScriptError;
using Args = std::vector<std::string>;

constexpr double kIdleLimit = 30.0; // seconds of game time

// Turns a missing scene into a script error in place of a null dereference. The reference is good
// only while this scene lives, so commands fetch it afresh and do not keep it.
SolitaireStageViewHelperClass& Board() {
    if (!SolitaireStageViewHelperClass::instance) throw ScriptError("the game scene is not loaded");
    return *SolitaireStageViewHelperClass::instance;
}

session::StageManager& Stage() {
    if (!session::StageManager::instance) throw ScriptError("the game scene is not loaded");
    return *session::StageManager::instance;
}

bool Idle() {
    auto* board = SolitaireStageViewHelperClass::instance;
    auto* stage = session::StageManager::instance;
    // With no scene there is nothing to wait for, so this counts as idle. A caller that needs a
    // table must test for one itself, as EnsureReady does.
    if (!board || !stage) return true;
    if (stage->IsDealPending() || board->IsBusy()) return false;
    // Hints still animating or commands still queued mean more movement is coming, even when the
    // board itself is at rest. Without this test a script could act between two queued steps.
    if (auto* list = ManagerUtils::CommandListUpdater::instanse;
        list && (list->is_hints_anim || list->executor.HasNext()))
        return false;
    return true;
}

// The first command waits for the first deal to be on the table and at rest.
void EnsureReady(ScriptContext& context) {
    // One flag for the whole run of the program: after the first success no later command waits
    // here, not even after a new game. Scripts use idle for that.
    static bool ready = false;
    if (ready) return;
    context.RunUntil(
        [] {
            auto* board = SolitaireStageViewHelperClass::instance;
            // Idle alone is also true before a stage manager exists, so the card count is needed
            // too. It must exceed 52, so a table that is still being filled does not pass.
            return board && board->cardsOnStage.size() > 52 && Idle();
        },
        kIdleLimit);
    // Reached only if the wait returns normally; if it throws, the next command waits again.
    ready = true;
}

// The count must match exactly. The message adapts to it: "set takes 2 arguments", "tap takes 1
// argument", "draw takes 0 arguments".
void Expect(const Args& args, size_t count, const char* command) {
    if (args.size() != count)
        throw ScriptError(std::string(command) + " takes " + std::to_string(count) + " argument" +
                          (count == 1 ? "" : "s"));
}

int ParseInt(const std::string& text, const std::string& what) {
    try {
        size_t used = 0;
        int value = std::stoi(text, &used);
        // The whole text must be used up. For "12x", stoi returns 12 with used at 2 while the size
        // is 3, so the text is refused. Empty text and numbers too large for an int make stoi
        // throw, and they end in the same error below.
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    throw ScriptError("bad " + what + ": " + text);
}

// Only the exact lower-case words pass; "1" or "True" is an error, so a typing slip cannot quietly
// switch a setting off.
bool ParseBool(const std::string& text, const std::string& what) {
    if (text == "true") return true;
    if (text == "false") return false;
    throw ScriptError("bad value for " + what + ": " + text);
}

// The settings a script may change, by field name.
using Setter = std::function<void(storage::GameSettings&, const std::string& name, const std::string& value)>;

// The table is built once, on first use, and shared from then on. Each entry ties a field's name
// to a function that parses the text and stores the result in that field.
const std::map<std::string, Setter>& Setters() {
    static const std::map<std::string, Setter> setters = [] {
        std::map<std::string, Setter> m;
        auto flag = [&m](const char* name, bool storage::GameSettings::*field) {
            // The stored function copies only the member pointer. The reference to m belongs to
            // the outer helper, which is used just while the table is being built, so nothing
            // refers to the local map afterwards.
            m[name] = [field](storage::GameSettings& s, const std::string& n, const std::string& v) {
                s.*field = ParseBool(v, n);
            };
        };
        // Fields registered this way accept whatever int the text holds, with no range check.
        auto number = [&m](const char* name, int32_t storage::GameSettings::*field) {
            m[name] = [field](storage::GameSettings& s, const std::string& n, const std::string& v) {
                s.*field = ParseInt(v, "value for " + n);
            };
        };
        flag("isSoundSet", &storage::GameSettings::isSoundSet);
        flag("isStandardSet", &storage::GameSettings::isStandardSet);
        flag("isComulativeVegasSet", &storage::GameSettings::isComulativeVegasSet);
        flag("isOneCardSet", &storage::GameSettings::isOneCardSet);
        flag("isAutoTapMoveSet", &storage::GameSettings::isAutoTapMoveSet);
        flag("isAutoHintSet", &storage::GameSettings::isAutoHintSet);
        flag("isHandSet", &storage::GameSettings::isHandSet);
        flag("isScoreSet", &storage::GameSettings::isScoreSet);
        flag("isMoveTimeSet", &storage::GameSettings::isMoveTimeSet);
        flag("isEffectSet", &storage::GameSettings::isEffectSet);
        flag("isCongratsScreenSet", &storage::GameSettings::isCongratsScreenSet);
        flag("isClearAllMode", &storage::GameSettings::isClearAllMode);
        flag("isPrevClearAllMode", &storage::GameSettings::isPrevClearAllMode);
        flag("isHighLightMode", &storage::GameSettings::isHighLightMode);
        flag("isLostCheckSet", &storage::GameSettings::isLostCheckSet);
        flag("isWinnableHintSet", &storage::GameSettings::isWinnableHintSet);
        flag("randomDeal", &storage::GameSettings::randomDeal);
        flag("isCalendarGame", &storage::GameSettings::isCalendarGame);
        number("stockRuns", &storage::GameSettings::stockRuns);
        // Has its own setter because the number becomes an enum, so values outside 0 to 2 must be
        // stopped before the cast.
        m["orientationType"] = [](storage::GameSettings& s, const std::string& n, const std::string& v) {
            int32_t value = ParseInt(v, "value for " + n);
            if (value < 0 || value > 2)
                throw ScriptError("orientationType takes 0 (Auto), 1 (Portrait) or 2 (LandSpace)");
            s.orientationType = static_cast<storage::OrientationType>(value);
        };
        number("visualPlayBackgroundSet", &storage::GameSettings::visualPlayBackgroundSet);
        number("visualCardBacksSet", &storage::GameSettings::visualCardBacksSet);
        number("visualCardFacesSet", &storage::GameSettings::visualCardFacesSet);
        number("scoreComulativeVegasOne", &storage::GameSettings::scoreComulativeVegasOne);
        number("scoreComulativeVegasThree", &storage::GameSettings::scoreComulativeVegasThree);
        return m;
    }();
    return setters;
}

// A point where the card is the topmost thing a player sees: its centre when nothing covers it, else the
// first point of a grid over it that shows the card itself.
std::optional<platform::Vec2> VisiblePointOf(CardItem& card) {
    // An inactive card, or one under an inactive parent, cannot be seen, so it has no point to
    // offer.
    if (!card.node().ActiveInHierarchy()) return std::nullopt;
    platform::Rect local = card.node().LocalRect();
    platform::Affine world = card.node().WorldMatrix();
    auto shows = [&](platform::Vec2 screen) {
        platform::Node* hit = platform::Input::HitTest(screen);
        // The topmost node may be a picture inside the card, so the owner is found by going up
        // from the hit. If that leads to a different card, this one is covered at that point.
        return hit && hit->GetInParent<CardItem>() == &card;
    };
    // Takes fractions of the card's own rectangle, so 0.5, 0.5 is its centre, then converts from
    // local to world to screen. Going through the card's matrix keeps the points on it when it is
    // moved or scaled.
    auto toScreen = [&](float fx, float fy) {
        platform::Vec2 p{local.x + local.width * fx, local.y + local.height * fy};
        return card.node().SceneToScreen(world.Apply(p));
    };
    platform::Vec2 centre = toScreen(0.5f, 0.5f);
    if (shows(centre)) return centre;
    // Nine steps give the inner fractions 1/9 to 8/9 each way, 64 points in all. The edges are
    // left out, since a point exactly on the border could fall to a neighbour.
    constexpr int kSteps = 9;
    for (int y = 1; y < kSteps; ++y)
        for (int x = 1; x < kSteps; ++x) {
            // The casts matter: in integers 1 / 9 is 0, and every point would fall on the same
            // corner.
            platform::Vec2 p = toScreen(static_cast<float>(x) / kSteps, static_cast<float>(y) / kSteps);
            if (shows(p)) return p;
        }
    return std::nullopt;
}

// Starts at index 1 because entry 0 is the pile's root and not a card. A pile with only its root
// gives an empty array.
platform::Json IdsOf(const std::vector<CardItem*>& pile) {
    platform::Json ids = platform::Json::array();
    for (size_t i = 1; i < pile.size(); ++i) ids.push_back(pile[i]->Id());
    return ids;
}

// The cards on their way out: a tapped pair or King flies off the board before its removal command runs,
// and meanwhile it is in no pile. Such a card is listed on the removed pile, where it is heading, and in
// "moving", so every state line accounts for all 52 cards.
std::vector<int> CardsInFlight(SolitaireStageViewHelperClass& board) {
    // Works by elimination: collect the ids found in the pyramid, stock, waste and removed pile,
    // then list whichever cards are left. With 28, 20, 2 and 0 cards in them, 50 ids are found and
    // the other two are in flight.
    std::set<int> inPiles;
    auto add = [&](const std::vector<CardItem*>& pile) {
        for (size_t i = 1; i < pile.size(); ++i) inPiles.insert(pile[i]->Id());
    };
    // A slot holds at most the one card read here, and an empty slot adds nothing. The piles below
    // are read as lists.
    for (CardItem* slot : board.tableuStacks)
        if (CardItem* card = slot ? slot->childCard() : nullptr) inPiles.insert(card->Id());
    add(board.CardsChildStockFrom());
    add(board.CardsChildStockTo());
    add(board.CardsChildRemoved());
    std::vector<int> moving;
    // The hasCardById test keeps out ids for which no card exists on the board; otherwise a board
    // without cards would report all 52 as moving. Counting upwards also returns the ids in
    // ascending order.
    for (int id = 1; id <= 52; ++id)
        if (!inPiles.count(id) && board.hasCardById(id)) moving.push_back(id);
    return moving;
}

// Holds the extension in a function-local static, so it exists from its first use whatever the
// order of start-up. It is empty until set.
std::function<platform::Json()>& StateExtension() {
    static std::function<platform::Json()> extra;
    return extra;
}

} // namespace

// Replaces the previous extension; there is room for one. Passing an empty function switches the
// extra members off.
void SetStateExtension(std::function<platform::Json()> extra) { StateExtension() = std::move(extra); }

// Reads the live board and changes nothing on it, so it can be called in the middle of a move.
std::string StateLine() {
    SolitaireStageViewHelperClass& board = Board();
    session::StageManager& stage = Stage();
    platform::Json state = platform::Json::object();
    platform::Json slots = platform::Json::array();
    for (size_t i = 0; i < board.tableuStacks.size(); ++i) {
        CardItem* card = board.tableuStacks[i]->childCard();
        platform::Json slot = platform::Json::object();
        // Row and column come from slotPlaces at the same index; -1 marks a slot without a
        // recorded place.
        slot["row"] = i < board.slotPlaces.size() ? board.slotPlaces[i][0] : -1;
        slot["col"] = i < board.slotPlaces.size() ? board.slotPlaces[i][1] : -1;
        // An empty slot is written as a null id with open and free false, so the array keeps its
        // length and order as the pyramid is cleared.
        slot["id"] = card ? platform::Json(card->Id()) : platform::Json(nullptr);
        slot["open"] = card ? card->isOppened : false;
        slot["free"] = card ? card->CanClick() : false;
        slots.push_back(slot);
    }
    state["slots"] = slots;
    state["stock"] = IdsOf(board.CardsChildStockFrom());
    state["waste"] = IdsOf(board.CardsChildStockTo());
    std::vector<int> moving = CardsInFlight(board);
    platform::Json removed = IdsOf(board.CardsChildRemoved());
    // Flying cards appear in both lists. With five cards on the removed pile and 12 and 40 in
    // flight, removed has seven ids and moving has 12 and 40. To reach 52, add up slots, stock,
    // waste and removed, but not moving.
    for (int id : moving) removed.push_back(id);
    state["removed"] = removed;
    state["moving"] = moving;
    // Null while there is no game logic; the counters then read 0 and won reads false.
    const session::ManagerLogic* logic = stage.managerLogic.get();
    state["score"] = logic ? logic->score : 0;
    state["moves"] = logic ? logic->moves : 0;
    state["time"] = logic ? logic->WholeSeconds() : 0;
    state["stockRunsLeft"] = board.stockRunCard ? board.stockRunCard->valueMove : 0;
    state["indexClearRow"] = board.indexClearRow;
    state["complete"] = board.Complete();
    state["won"] = logic ? logic->isGameWin : false;
    state["undo"] = stage.executor.executedCommands.size();
    if (StateExtension()) {
        platform::Json extra = StateExtension()(); // kept alive for the loop below
        // Assignment by key means that an extra member replaces a board member of the same name,
        // and the members collected below replace both. Pick new names when adding any.
        for (auto& [key, value] : extra.items()) state[key] = value;
    }
    platform::Json members = platform::ScriptState::Collect();
    for (auto it = members.begin(); it != members.end(); ++it) state[it.key()] = it.value();
    return platform::WriteJson(state);
}

// The commands look up the board and stage when they run, not when they are registered, so this
// may be called before the scene is loaded.
void RegisterStageScriptCommands() {
    using platform::ScriptCommands;
    ScriptCommands::Register("set", [](ScriptContext& context, const Args& args) {
        EnsureReady(context);
        Expect(args, 2, "set");
        auto it = Setters().find(args[0]);
        if (it == Setters().end()) throw ScriptError("unknown setting: " + args[0]);
        // The setter parses before it assigns, so a bad value throws and leaves the setting as it
        // was.
        it->second(storage::GameSettings::Instance(), args[0], args[1]);
    });
    ScriptCommands::Register("deal", [](ScriptContext& context, const Args& args) {
        EnsureReady(context);
        Expect(args, 1, "deal");
        try {
            // Parsed only to test the text, and the result is dropped. A malformed deal is thus
            // reported at this command, as a script error, and not later when the cards are dealt.
            SolitaireEngine::CalendarParser::DeckParse(args[0]);
        } catch (const platform::GameError& error) {
            throw ScriptError(error.what());
        }
        Stage().SetNextDealText(args[0]);
    });
    ScriptCommands::Register("newgame", [](ScriptContext& context, const Args& args) {
        EnsureReady(context);
        Expect(args, 1, "newgame");
        if (args[0] != "random" && args[0] != "winning")
            throw ScriptError("newgame takes random or winning: " + args[0]);
        // The word becomes a flag: random passes true, winning passes false. No frames are run
        // here, so follow with idle before relying on the new cards.
        Stage().OnNewGamePressed(args[0] == "random");
    });
    ScriptCommands::Register("tap", [](ScriptContext& context, const Args& args) {
        EnsureReady(context);
        Expect(args, 1, "tap");
        int id = ParseInt(args[0], "card id");
        SolitaireStageViewHelperClass& board = Board();
        // The id range is tested first, so the board is asked only about real card ids.
        if (!SolitaireEngine::IsCardId(id) || !board.hasCardById(id))
            throw ScriptError("no card " + args[0] + " on the board");
        // Tapping a point where the card is really on top keeps the script to what a player can
        // do. If a window or other cards hide it completely, the command fails and nothing else
        // gets tapped by mistake.
        auto point = VisiblePointOf(*board.getCardById(id));
        if (!point) throw ScriptError("card " + args[0] + " has no visible point");
        context.Tap(point->x, point->y);
    });
    ScriptCommands::Register("draw", [](ScriptContext& context, const Args& args) {
        EnsureReady(context);
        Expect(args, 0, "draw");
        platform::Node* button = Board().buttonDrawCard;
        if (!button) throw ScriptError("the draw button is missing");
        platform::Vec2 centre = button->SceneToScreen(button->WorldPosition());
        platform::Node* hit = platform::Input::HitTest(centre);
        // The hit may be the button itself or a direct child, since its label lies over the
        // centre. Anything else is covering the button, and the tap would go there instead.
        if (!hit || (hit != button && hit->parent() != button)) throw ScriptError("the draw button is covered");
        context.Tap(centre.x, centre.y);
    });
    ScriptCommands::Register("undo", [](ScriptContext& context, const Args& args) {
        EnsureReady(context);
        Expect(args, 0, "undo");
        Stage().OnUndoPressed();
        // Lets one frame pass so that the request can begin to take effect before the next script
        // line. It does not wait for the movement to end.
        context.RunFrames(1);
    });
    ScriptCommands::Register("hint", [](ScriptContext& context, const Args& args) {
        EnsureReady(context);
        Expect(args, 0, "hint");
        Stage().OnHintsPressed();
        context.RunFrames(1);
    });
    ScriptCommands::Register("restart", [](ScriptContext& context, const Args& args) {
        EnsureReady(context);
        Expect(args, 0, "restart");
        Stage().OnRestartPressed();
        context.RunFrames(1);
    });
    ScriptCommands::Register("idle", [](ScriptContext& context, const Args& args) {
        EnsureReady(context);
        Expect(args, 0, "idle");
        // Uses the same limit as the first wait, in game time and not in real time.
        context.RunUntil(Idle, kIdleLimit);
    });
    ScriptCommands::Register("state", [](ScriptContext& context, const Args& args) {
        EnsureReady(context);
        Expect(args, 0, "state");
        context.PrintLine(StateLine());
    });
    ScriptCommands::Register("closepanel", [](ScriptContext& context, const Args& args) {
        EnsureReady(context);
        Expect(args, 0, "closepanel");
        auto* hud = dynamic_cast<HudStandIn*>(session::IStageHud::instance);
        if (!hud || !hud->PanelShown()) throw ScriptError("no panel is shown");
        hud->PressPanelButton();
        context.RunFrames(1);
    });
}

} // namespace board
