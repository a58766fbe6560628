/*
 * Builds a small HUD as a node tree under a canvas and keeps its texts and panel up to date. Build
 * creates the status bar, the input blocker and the panel once and stores plain pointers to them,
 * which the setters write through. Update turns key presses into calls on the stage manager or the
 * board. ShowWin and ShowResult share one panel and one stored action, so a second show replaces
 * an action that has not run yet.
 */
#include "board/hud_stand_in.h"

#include "board/card_faces.h"
#include "board/draw_button.h"
#include "board/solitaire_stage_view_helper_class.h"
#include "platform/input.h"
#include "session/hud_keys.h"
#include "session/manager_logic.h"
#include "session/stage_manager.h"
#include "storage/game_settings.h"

namespace board {
namespace {

using platform::Node;
using platform::Text;

// A text centred at a fraction of the parent's width, so the bar fits portrait and landscape alike.
Text& AddText(Node& parent, const char* name, float anchorX, platform::Vec2 size, float fontSize,
              platform::TextAlign align) {
    Node& n = parent.AddChild(name);
    n.rect.anchorMin = n.rect.anchorMax = {anchorX, 0.5f};
    n.rect.sizeDelta = size;
    Text& text = n.Add<Text>();
    text.fontSize = fontSize;
    text.bold = true;
    text.color = platform::Color::Rgb(0xfff4d6);
    text.align = align;
    return text;
}

} // namespace

HudStandIn::HudStandIn() = default;

HudStandIn::~HudStandIn() = default;

HudStandIn& HudStandIn::Build(Node& canvas) {
    Node& root = canvas.AddChild("Hud");
    root.rect.anchorMin = {0, 0};
    root.rect.anchorMax = {1, 1};
    root.rect.sizeDelta = {0, 0};
    HudStandIn& hud = root.Add<HudStandIn>();

    Node& bar = root.AddChild("StatusBar");
    bar.rect.anchorMin = {0, 1};
    bar.rect.anchorMax = {1, 1};
    bar.rect.pivot = {0.5f, 1};
    bar.rect.sizeDelta = {0, 56};
    bar.Add<platform::Image2D>().color = platform::Color::Rgb(0x000000, 0.35f);
    // The bar is only for reading, so it lets taps through to whatever lies under it.
    bar.image()->raycastTarget = false;
    hud.layout = &bar;
    hud.modeText = &AddText(bar, "Mode", 0.13f, {180, 50}, 26, platform::TextAlign::Center);
    hud.scoreText = &AddText(bar, "Score", 0.38f, {200, 50}, 26, platform::TextAlign::Center);
    hud.movesText = &AddText(bar, "Moves", 0.62f, {170, 50}, 26, platform::TextAlign::Center);
    hud.timeText = &AddText(bar, "Time", 0.86f, {150, 50}, 26, platform::TextAlign::Center);

    Node& blocker = root.AddChild("InputBlocker");
    blocker.rect.anchorMin = {0, 0};
    blocker.rect.anchorMax = {1, 1};
    blocker.rect.sizeDelta = {0, 0};
    // Fully transparent: the picture is there to catch taps, not to be seen. The blocker is added
    // before the panel, so the panel comes later among the siblings and stays in front of it.
    blocker.Add<platform::Image2D>().color = {0, 0, 0, 0};
    blocker.SetActive(false);
    hud.blocker = &blocker;

    Node& panel = root.AddChild("Panel");
    panel.rect.sizeDelta = {560, 340};
    panel.Add<platform::Image2D>().sprite = CardFaces::Rounded("hud/panel", 0x143d2b, 0xe8c66a, 0.08f);
    hud.panel = &panel;
    hud.panelText = &AddText(panel, "Text", 0.5f, {500, 200}, 30, platform::TextAlign::Center);
    hud.panelText->node().rect.anchoredPosition = {0, 50};
    hud.panelText->wrap = true;
    Node& button = panel.AddChild("Button");
    button.rect.anchoredPosition = {0, -110};
    button.rect.sizeDelta = {240, 70};
    button.Add<platform::Image2D>().sprite = CardFaces::Rounded("hud/button", 0x2f80ed, 0xffffff, 0.3f);
    // The captured reference is to a component on root, and the button sits below root, so both
    // belong to the same tree.
    button.Add<PushButton>().onClick = [&hud] { hud.PressPanelButton(); };
    hud.panelButton = &button;
    hud.panelButtonText = &AddText(button, "Label", 0.5f, {220, 60}, 28, platform::TextAlign::Center);
    panel.SetActive(false);

    // Must come after the texts are created: the setters skip a null pointer, so an earlier call
    // would leave the labels empty.
    hud.ResetStatusBars();
    return hud;
}

void HudStandIn::Update(float) {
    using platform::Input;
    using session::HudKeyAction;
    // A context takes precedence even when its stage is null; the class-wide instance is used only
    // without a context. With no stage the method returns early, so the panel keys below do
    // nothing either.
    session::StageManager* stage = context ? context->stage : session::StageManager::instance;
    if (!stage) return;
    session::ForEachPressedHudKey([this, stage](HudKeyAction action) {
        switch (action) {
        case HudKeyAction::Undo: stage->OnUndoPressed(); break;
        case HudKeyAction::Hint: stage->OnHintsPressed(); break;
        // The argument selects a random shuffle: false asks for a winning deal, true for a random
        // one.
        case HudKeyAction::NewWinningDeal: stage->OnNewGamePressed(false); break;
        case HudKeyAction::RandomShuffle: stage->OnNewGamePressed(true); break;
        case HudKeyAction::Draw:
            if (session::IStageBoard* board = context ? context->board : session::IStageBoard::instance)
                board->PressDraw();
            break;
        case HudKeyAction::Restart: stage->OnRestartPressed(); break;
        }
    });
    // Return and Escape both act as the panel's button, so Escape also runs the stored action
    // instead of merely closing the panel.
    if (PanelShown() && (Input::GetKeyDown("Return") || Input::GetKeyDown("Escape"))) PressPanelButton();
}

void HudStandIn::ResetStatusBars() {
    SetScore(0);
    SetMove(0);
    SetTime(0);
    RefreshGameModeLabel();
}

void HudStandIn::SetScore(int score) {
    if (scoreText) scoreText->text = "Score " + ConvertSolitaire::StringsConvert::ConvertToComaFormat(score);
}

void HudStandIn::SetMove(int moves) {
    if (movesText) movesText->text = "Moves " + std::to_string(moves);
}

void HudStandIn::SetTime(int seconds) {
    if (timeText) timeText->text = ConvertSolitaire::StringsConvert::ConvertToMinutesSeconds(seconds);
}

void HudStandIn::ShowStatusBars(bool moveTime, bool score) {
    // Moves and time share one flag; the score has its own. The mode label is not affected by
    // either.
    if (movesText) movesText->node().SetActive(moveTime);
    if (timeText) timeText->node().SetActive(moveTime);
    if (scoreText) scoreText->node().SetActive(score);
}

void HudStandIn::RefreshGameModeLabel() {
    if (!modeText) return;
    const storage::GameSettings& settings = storage::GameSettings::Instance();
    // The daily game wins over the random setting: with both flags set the label reads DAILY.
    modeText->text = settings.isCalendarGame ? "DAILY" : settings.randomDeal ? "RANDOM" : "WINNING";
}

void HudStandIn::VisibleLayout(bool visible) {
    if (layout) layout->SetActive(visible);
}

void HudStandIn::ShowInputBlocker() {
    if (blocker) blocker->SetActive(true);
}

void HudStandIn::HideInputBlockers() {
    if (blocker) blocker->SetActive(false);
}

void HudStandIn::ShowWin(std::function<void()> onClose) {
    if (!panel) return;
    panelText->text = "You won!";
    panelButtonText->text = "Continue";
    panelAction_ = std::move(onClose);
    panel->SetActive(true);
    // Brings the panel in front of its siblings under the HUD root, the input blocker included.
    panel->SetAsLastSibling();
}

void HudStandIn::ShowResult(const session::GameResult& result, std::function<void()> onNewGame) {
    if (!panel) return;
    // This game's figures, each with the record beside it when there is one.
    auto line = [](const std::string& value, const std::string& best) {
        return best.empty() ? value : value + "  /  " + best;
    };
    // A daily game shows its total alone. Otherwise there are three lines, score, time and moves:
    // a value "90" with a record "75" reads "90  /  75", and with an empty record just "90".
    if (result.kind == session::GameResult::Kind::Daily) panelText->text = "Total Score " + result.score;
    else
        panelText->text = line(result.score, result.bestScore) + "\n" + line(result.time, result.bestTime) + "\n" +
                          line(result.moves, result.bestMoves);
    panelButtonText->text = "New Game";
    panelAction_ = std::move(onNewGame);
    panel->SetActive(true);
}

bool HudStandIn::PanelShown() const { return panel && panel->activeSelf(); }

void HudStandIn::PressPanelButton() {
    if (panel) panel->SetActive(false);
    // The action is taken out and the member cleared before the call, because the action may open
    // the panel again: a win's close callback that calls ShowResult stores a new action, which
    // clearing afterwards would wipe out. Hiding the panel first matters for the same reason. The
    // explicit null is needed since a moved-from std::function is left in an unspecified state.
    std::function<void()> action = std::move(panelAction_);
    panelAction_ = nullptr;
    if (action) action();
}

} // namespace board
