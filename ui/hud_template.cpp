#include "platform/templates.h"
#include "session/winnable_watch.h"
#include "storage/sound_button.h"
#include "ui/banner_space.h"
#include "ui/hud_controller.h"
#include "ui/result_button.h"
#include "ui/ui_kit.h"

namespace ui {
namespace {

using platform::Color;
using platform::Node;
using platform::Vec2;

const Color kBar = Color::Rgb(0x062418, 0.78f);
const Color kGold = Color::Rgb(0xffd862);

Node& MakeButton(Node& parent, const std::string& name, const std::string& caption, int skin,
                 storage::ButtonSoundType sound, std::function<void()> onClick) {
    Node& node = parent.AddChild(name);
    auto& image = node.Add<platform::Image2D>();
    image.sprite = ButtonSkins()[static_cast<size_t>(skin) % ButtonSkins().size()];
    // The first handler on a node takes the press: the button, which plays the sound itself.
    node.Add<Button>().onClick = std::move(onClick);
    node.Add<storage::SoundButton>().buttonSoundType = sound;
    if (caption.empty()) return node;
    Node& label = kit::AddText(node, "Caption", caption, 40, {1, 1, 1, 1}, true);
    kit::Stretch(label);
    label.rect.sizeDelta = {-24, -14};
    return node;
}

Node& Bar(Node& layout, const std::string& name, bool top, float height) {
    Node& bar = layout.AddChild(name);
    bar.rect.anchorMin = {0, top ? 1.0f : 0.0f};
    bar.rect.anchorMax = {1, top ? 1.0f : 0.0f};
    bar.rect.pivot = {0.5f, top ? 1.0f : 0.0f};
    bar.rect.anchoredPosition = {0, 0};
    bar.rect.sizeDelta = {0, height};
    bar.Add<platform::Image2D>().color = kBar;
    return bar;
}

Node& BuildLayout(Node& root, HUDController& hud, bool portrait) {
    Node& layout = root.AddChild(portrait ? "PortraitLayout" : "LandscapeLayout");
    kit::Stretch(layout);
    layout.Add<BannerSpace>();
    float barHeight = portrait ? 120.0f : 100.0f;
    float font = portrait ? 46.0f : 42.0f;

    // Status bar: moves, time and score across the top.
    Node& top = Bar(layout, "TopPanel", true, barHeight);
    auto& bar = top.Add<StatusBar>();
    const char* names[] = {"Moves", "Time", "Score"};
    const float xs[] = {portrait ? 0.17f : 0.3f, 0.5f, portrait ? 0.83f : 0.7f};
    Node* containers[3];
    platform::Text* texts[3];
    for (int i = 0; i < 3; ++i) {
        Node& container = top.AddChild(names[i]);
        kit::Place(container, {xs[i], 0.5f}, {0, 0}, {0, barHeight - 20});
        container.rect.pivot = {0.5f, 0.5f};
        // Each text owns a share of the bar's width, so long scores shrink instead of running into their
        // neighbours on a narrow phone.
        float half = portrait ? 0.15f : 0.1f;
        container.rect.anchorMin.x = xs[i] - half;
        container.rect.anchorMax.x = xs[i] + half;
        Node& text = kit::AddText(container, "Text", "", font, {1, 1, 1, 1}, true);
        kit::Stretch(text);
        containers[i] = &container;
        texts[i] = text.Get<platform::Text>();
    }
    bar.moveTextContainer = containers[0];
    bar.timeTextContainer = containers[1];
    bar.scoreTextContainer = containers[2];
    bar.moveText = texts[0];
    bar.timeText = texts[1];
    bar.scoreText = texts[2];
    hud.statusBars.push_back(&bar);
    if (portrait) hud.topPanelPortrait = &top;

    // Portrait: menu and options under the bar's corners, the game mode between them. Landscape: the
    // board's piles take the left edge, so menu and options sit at the ends of the bar and the mode on the
    // right under it.
    using storage::ButtonSoundType;
    Vec2 small = portrait ? Vec2{230, 92} : Vec2{200, 76};
    Node& menu = MakeButton(layout, "menu", "Menu", 0, ButtonSoundType::Click, [h = &hud] { h->OnMenuButton(); });
    Node& options = MakeButton(layout, "options", "Options", 0, ButtonSoundType::Click,
                               [h = &hud] { h->OnOptionsButton(); });
    Node& mode = kit::AddText(layout, "GameMode", "", 40, kGold, true);
    if (portrait) {
        kit::Place(menu, {0, 1}, {24, -barHeight - 20}, small);
        kit::Place(options, {1, 1}, {-24, -barHeight - 20}, small);
        kit::Place(mode, {0.5f, 1.0f}, {0, -barHeight - 34}, {420, 64});
    } else {
        kit::Place(menu, {0, 1}, {16, -(barHeight - small.y) / 2}, small);
        kit::Place(options, {1, 1}, {-16, -(barHeight - small.y) / 2}, small);
        kit::Place(mode, {1, 1}, {-24, -barHeight - 20}, {320, 60});
    }
    hud.playModes.push_back(mode.Get<platform::Text>());

    // The notice shown when a hint is asked for and there is none.
    Node& noHints = layout.AddChild("NoHints");
    kit::Place(noHints, {0.5f, 0.5f}, {0, 0}, {720, 130});
    noHints.Add<platform::Image2D>().sprite = kit::PanelSprite(Color::Rgb(0x5a2b1a), Color::Rgb(0x32150b), 40);
    noHints.Get<platform::Image2D>()->raycastTarget = false;
    Node& noHintsText = kit::AddText(noHints, "Text", hud_texts::kNoHints, 52, {1, 1, 1, 1}, true);
    kit::Stretch(noHintsText);
    noHintsText.rect.sizeDelta = {-80, 0}; // a longer notice shrinks inside the panel's rim
    noHintsText.Add<BlinkTextEffect>();
    noHints.SetActive(false);
    hud.noHintsDetected.push_back(&noHints);

    // The collapsible bottom panel with the game controls.
    float panelHeight = portrait ? 170.0f : 130.0f;

    // The notice of a lost position, with the two ways on: undo back to where the game could still be won,
    // or a new game. Upright it sits just above the bottom panel, under the stock; lying it keeps to the
    // free strip right of the pyramid.
    Node& lost = layout.AddChild("LostNotice");
    lost.Add<platform::Image2D>().sprite = kit::PanelSprite(Color::Rgb(0x5a2b1a), Color::Rgb(0x32150b), 30);
    Node& lostText = kit::AddText(lost, "Text", session::kNoWayToWin, portrait ? 40 : 32, {1, 1, 1, 1}, true);
    Node& undoBack = MakeButton(lost, "undoToWinnable", "Undo to winnable", 1, ButtonSoundType::Undo,
                                [h = &hud] { h->OnUndoToWinnable(); });
    Node& freshGame = MakeButton(lost, "lostNewGame", "New Game", 2, ButtonSoundType::Click,
                                 [h = &hud] { h->OnLostNewGame(); });
    if (portrait) {
        kit::Place(lost, {0.5f, 0.0f}, {0, panelHeight + 110.0f}, {700, 190});
        kit::Place(lostText, {0.5f, 1.0f}, {0, -38}, {640, 56});
        kit::Place(undoBack, {0.31f, 0.0f}, {0, 54}, {340, 76});
        kit::Place(freshGame, {0.76f, 0.0f}, {0, 54}, {250, 76});
    } else {
        kit::Place(lost, {1.0f, 0.5f}, {-140, 40}, {264, 420});
        kit::Place(lostText, {0.5f, 1.0f}, {0, -90}, {236, 150});
        if (auto* text = lostText.Get<platform::Text>()) text->wrap = true;
        kit::Place(undoBack, {0.5f, 0.0f}, {0, 160}, {236, 76});
        kit::Place(freshGame, {0.5f, 0.0f}, {0, 64}, {236, 76});
    }
    undoBack.rect.pivot = {0.5f, 0.5f};
    freshGame.rect.pivot = {0.5f, 0.5f};
    lost.SetActive(false);
    hud.lostNotices.push_back(&lost);
    // Finish for me, offered where the lost notice would stand (the two never show together).
    Node& finish = MakeButton(layout, "finish", hud_texts::kFinish, 1, ButtonSoundType::Click,
                              [h = &hud] { h->OnFinishButton(); });
    if (portrait) kit::Place(finish, {0.5f, 0.0f}, {0, panelHeight + 110.0f}, {320, 96});
    else kit::Place(finish, {1.0f, 0.5f}, {-140, 40}, {236, 96});
    finish.rect.pivot = {0.5f, 0.5f};
    finish.SetActive(false);
    hud.finishButtons.push_back(&finish);
    // While a line plays for the player: what is playing, and how to stop it.
    Node& playback = layout.AddChild("PlaybackNotice");
    auto& playbackPanel = playback.Add<platform::Image2D>();
    playbackPanel.sprite = kit::PanelSprite(Color::Rgb(0x2f5d8a), Color::Rgb(0x173350), 30);
    playbackPanel.raycastTarget = false;
    Node& playbackText = kit::AddText(playback, "Text", "", portrait ? 38 : 32, {1, 1, 1, 1}, true);
    kit::Stretch(playbackText);
    playbackText.rect.sizeDelta = {-40, -16};
    if (portrait) {
        kit::Place(playback, {0.5f, 0.0f}, {0, panelHeight + 110.0f}, {620, 96});
    } else {
        kit::Place(playback, {1.0f, 0.5f}, {-140, 40}, {250, 200});
        if (auto* text = playbackText.Get<platform::Text>()) text->wrap = true;
    }
    playback.rect.pivot = {0.5f, 0.5f};
    playback.SetActive(false);
    hud.playbackNotices.push_back(&playback);
    Node& bottom = Bar(layout, "BottomPanel", false, panelHeight);
    auto& slide = layout.Add<HideBottomPanelAnim>();
    slide.targetPanel = &bottom;
    slide.openedAnchor = {0, 0};
    slide.closedAnchor = {0, -panelHeight};
    (portrait ? hud.bottomPanel : hud.bottomPanelLandscape) = &slide;
    struct Control {
        const char* name;
        const char* caption;
        int skin;
        ButtonSoundType sound;
        void (HUDController::*action)();
    };
    const Control controls[] = {
        {"daily", "Daily", 1, ButtonSoundType::Click, &HUDController::OnDailyButton},
        {"newgame", "New Game", 2, ButtonSoundType::Click, &HUDController::OnNewGameButton},
        {"stats", "Stats", 0, ButtonSoundType::Click, &HUDController::OnStatsButton},
        {"hint", "Hint", 1, ButtonSoundType::Hint, &HUDController::OnHintButton},
        {"undo", "Undo", 0, ButtonSoundType::Undo, &HUDController::OnUndoButton},
    };
    Vec2 size = portrait ? Vec2{192, 108} : Vec2{250, 96};
    for (int i = 0; i < 5; ++i) {
        const Control& c = controls[i];
        auto action = c.action;
        Node& button = MakeButton(bottom, c.name, c.caption, c.skin, c.sound, [h = &hud, action] { (h->*action)(); });
        kit::Place(button, {(static_cast<float>(i) + 0.5f) / 5.0f, 0.5f}, {0, 0}, size);
        button.rect.pivot = {0.5f, 0.5f};
        if (portrait) {
            // Tall phones leave each control less than its full width: it takes its fifth of the bar (less a
            // strip at each screen edge) minus a gap, so neighbours never touch and the outer ones keep clear
            // of the edge.
            constexpr float kEdge = 0.015f, kShare = (1.0f - 2.0f * kEdge) / 5.0f;
            button.rect.anchorMin.x = kEdge + kShare * static_cast<float>(i);
            button.rect.anchorMax.x = kEdge + kShare * static_cast<float>(i + 1);
            button.rect.sizeDelta.x = -24.0f;
        }
    }
    // The tab that slides the bottom panel away and back: a chevron that points the way the panel will go.
    Node& tab = MakeButton(layout, "panel", "", 0, ButtonSoundType::Click, [h = &hud] { h->ToggleBottomPanel(); });
    kit::Place(tab, {1, 0}, {-24, panelHeight + 16}, {130, 70});
    Node& chevron = tab.AddChild("Chevron");
    kit::Stretch(chevron);
    chevron.rect.sizeDelta = {-20, -8};
    auto& glyph = chevron.Add<platform::Image2D>();
    glyph.raycastTarget = false;
    glyph.preserveAspect = true;
    hud.panelChevrons.push_back(&glyph);
    return layout;
}

Node& BuildNewGameMenu(Node& root, HUDController& hud) {
    Node& menu = root.AddChild("NewGameMenu");
    const float entryHeight = 104.0f;
    kit::Place(menu, {0.5f, 0.0f}, {0, 200}, {560, 5 * entryHeight + 64});
    menu.Add<platform::Image2D>().sprite = kit::PanelSprite(Color::Rgb(0x2f5d8a), Color::Rgb(0x173350), 36);
    auto& window = menu.Add<PopUpWindow>();
    window.height = &menu;
    window.portraitYoffset = 0;
    window.lanscapeYoffset = -40;
    const char* names[] = {"stats", "random-shuffle", "winning-deal", "restart-game", "solution"};
    for (int i = 0; i < 5; ++i) {
        Node& entry = menu.AddChild(names[i]);
        kit::Place(entry, {0.5f, 1.0f}, {0, -36 - entryHeight * static_cast<float>(i)}, {480, entryHeight - 12});
        entry.Add<platform::Image2D>().sprite = ButtonSkins()[1];
        auto& popUpButton = entry.Add<PopUpButton>();
        Node& label = kit::AddText(entry, "Caption", "", 40, {1, 1, 1, 1}, true);
        kit::Stretch(label);
        PopUpButton* model = &popUpButton;
        entry.Add<Button>().onClick = [model] {
            std::function<void()> action = model->action;
            if (action) action();
        };
        entry.Add<storage::SoundButton>().buttonSoundType = storage::ButtonSoundType::Click;
        window.popUpButtons.push_back(&popUpButton);
        entry.SetActive(false);
    }
    menu.SetActive(false);
    hud.popUpWindow = &window;
    return menu;
}

Node& Trigger(Node& root, const std::string& name, HUDController& hud) {
    Node& trigger = root.AddChild(name);
    kit::Stretch(trigger);
    trigger.Add<platform::Image2D>().color = {0, 0, 0, 0};
    trigger.Add<Button>().onClick = [h = &hud] { h->triggerClick(); };
    trigger.SetActive(false);
    return trigger;
}

} // namespace

void RegisterHudTemplate() {
    platform::Templates::Register(HUDController::kTemplate, [](Node& root) {
        kit::Stretch(root);
        auto& hud = root.Add<HUDController>();
        // The partial overlay sits under the controls so they stay reachable; the full one covers them.
        hud.triggerLess = &Trigger(root, "TriggerLess", hud);
        hud.portraitLayout = &BuildLayout(root, hud, true);
        hud.landSpaceLayout = &BuildLayout(root, hud, false);
        BuildNewGameMenu(root, hud);
        hud.triggerFull = &Trigger(root, "TriggerFull", hud);
        // While the whole screen waits for a tap (the win splash and the celebration), it says so.
        Node& skip = kit::AddText(*hud.triggerFull, "TapToSkip", hud_texts::kTapToSkip, 44, {1, 1, 1, 0.85f}, true);
        kit::Place(skip, {0.5f, 0.0f}, {0, 150}, {700, 70});
        hud.ResetStatusBars();
        hud.ApplyOrientation();
        hud.UpdateGameMode();
        hud.UpdatePanelChevrons();
    });
}

} // namespace ui
