/*
 * Runs the settings window and builds its node tree. The handlers write straight into the shared
 * GameSettings object and then bring the matching view into line; OnBack refreshes the board and
 * calls PlayerPrefAPI::Set, which OnViewScore does at once. A change of stock runs has two steps:
 * the new value stands provisionally until a dialog confirms or cancels it. BuildSettingsWindow
 * creates the rows and stores their views in the screen's pointers, and Start later fills those
 * views from the settings. Row presses find the screen through a window reference resolved at the
 * press.
 */
#include "ui/settings_screen.h"

#include "board/art/image_settings.h"
#include "board/solitaire_stage_view_helper_class.h"
#include "platform/log.h"
#include "platform/raster/canvas.h"
#include "platform/world.h"
#include "session/game_flow_dispatcher.h"
#include "session/stage_manager.h"
#include "storage/game_settings.h"
#include "storage/player_pref_api.h"
#include "storage/sound.h"
#include "ui/ads_facade.h"
#include "ui/hud_controller.h"
#include "ui/pop_up_manager.h"
#include "ui/result_button.h"
#include "ui/switch_script.h"
#include "ui/ui_kit.h"
#include "ui/window_parts.h"

#include <vector>

namespace ui {

using platform::Node;
using platform::Vec2;

namespace {

storage::GameSettings& Settings() { return storage::GameSettings::Instance(); }

// The board of the scene, when there is one.
board::SolitaireStageViewHelperClass* Board() { return board::SolitaireStageViewHelperClass::instance; }

PopUpManager* Windows() { return PopUpManager::Instance(); }

// A dialog button's action on the settings window, if it is still open.
std::function<void()> OnSettings(void (SettingsScreen::*action)()) {
    // The lambda keeps the member pointer and not a screen, so a press after the window has gone
    // finds a null instance and does nothing.
    return [action] {
        if (SettingsScreen* screen = SettingsScreen::instance) (screen->*action)();
    };
}

void CloseDialog() { parts::CloseTop(); }

} // namespace

void PlayUpIfSoundOn() {
    if (Settings().isSoundSet) storage::Sound::Instance().Up();
}

// Turns a stored index into one that fits the list, or -1 when the list is empty. With 5 pictures,
// -2 becomes 0 silently, 3 stays 3, and 7 becomes 4 with a warning that logs the 7.
int ClampPictureIndex(int index, int count, const char* what) {
    if (count <= 0) return -1;
    if (index < 0) return 0;
    if (index >= count) {
        platform::Log::Warning(std::string(what) + settings_texts::kClampedPicture + std::to_string(index));
        return count - 1;
    }
    return index;
}

void SettingsScreen::OnDestroy() { instanceView_.Release(); }

void SettingsScreen::Start() {
    Init();
    InitVisualStyle();
}

// Brings the views into line with the settings without changing a setting or playing a sound. A
// view pointer may be null, in which case that row is skipped.
void SettingsScreen::Init() {
    const storage::GameSettings& s = Settings();
    if (soundSwitch) soundSwitch->Init(s.isSoundSet);
    if (playAutoTapMoveSwitch) playAutoTapMoveSwitch->Init(s.isAutoTapMoveSet);
    if (playAutoHintSwitch) playAutoHintSwitch->Init(s.isAutoHintSet);
    if (highLightFreeCardsSwitch) highLightFreeCardsSwitch->Init(s.isHighLightMode);
    ShowOrientationSet();
    ShowStockRunsSet();
    if (effectsSwitch) effectsSwitch->Init(s.isEffectSet);
    if (viewScoreTimeSwitch) viewScoreTimeSwitch->Init(s.isMoveTimeSet);
    if (clearAllModeSwitch) clearAllModeSwitch->Init(s.isClearAllMode);
    if (CongratsScreenSwitch) CongratsScreenSwitch->Init(s.isCongratsScreenSet);
    if (lostCheckSwitch) lostCheckSwitch->Init(s.isLostCheckSet);
    if (winnableHintSwitch) winnableHintSwitch->Init(s.isWinnableHintSet);
    // The runs in force when the window opens are the value CancelStockRuns goes back to.
    prevCardSlot = s.stockRuns;
}

// Runs at Start and again through RefreshPreviews after a picker, so it has to be repeatable: it
// does no more than replace the sprites. An index that does not fit is clamped for display, while
// the stored setting keeps its value.
void SettingsScreen::InitVisualStyle() {
    const board::art::ImageSettings& art = board::art::ImageSettings::Instance();
    storage::GameSettings& s = Settings();
    auto show = [](platform::Image2D* image, const std::vector<platform::SpritePtr>& pictures, int index,
                   const char* what) {
        if (!image) return;
        int shown = ClampPictureIndex(index, static_cast<int>(pictures.size()), what);
        // The sign is tested before the cast, because -1 as size_t would be a huge index. An empty
        // picture list clears the preview.
        image->sprite = shown < 0 ? nullptr : pictures[static_cast<size_t>(shown)];
    };
    show(visualPlayBackgroundImage, art.background, s.visualPlayBackgroundSet, "Table");
    show(visualCardBackImage, art.cardbackHiResolurion, s.visualCardBacksSet, "Card back");
    show(visualCardFaceImage, art.cardFacesIcon, s.visualCardFacesSet, "Card face");
}

// The slots follow the order of the buttons in the row: portrait, landscape, auto. That differs
// from the codes OnOrientation takes, where auto is 0.
void SettingsScreen::ShowOrientationSet() {
    auto type = Settings().orientationType;
    if (orientationObj[0]) orientationObj[0]->SetActive(type == storage::OrientationType::Portrait);
    if (orientationObj[1]) orientationObj[1]->SetActive(type == storage::OrientationType::LandSpace);
    if (orientationObj[2]) orientationObj[2]->SetActive(type == storage::OrientationType::Auto);
}

// These objects are the shades made by Cover, so active means not chosen. With 3 runs, the shades
// over 1 and 5 are on and the one over 3 is off; a value outside the three choices shades them
// all.
void SettingsScreen::ShowStockRunsSet() {
    int runs = Settings().stockRuns;
    const int choices[3] = {1, 3, 5};
    for (int i = 0; i < 3; ++i)
        if (stockRunsObj[i]) stockRunsObj[i]->SetActive(runs != choices[i]);
}

// The value is the new state of a switch: Up accompanies turning on, Down turning off. Callers
// flip the setting first and pass the result.
void SettingsScreen::TryToPlaySound(bool value) {
    if (!Settings().isSoundSet) return;
    if (value) storage::Sound::Instance().Up();
    else storage::Sound::Instance().Down();
}

void SettingsScreen::OnSound() {
    storage::GameSettings& s = Settings();
    s.isSoundSet = !s.isSoundSet;
    if (soundSwitch) soundSwitch->SwitchTo(s.isSoundSet);
    // Tested after the flip, so turning the sound on is heard and turning it off is silent.
    if (s.isSoundSet) storage::Sound::Instance().Up();
}

namespace {
// The setting comes by reference, so the flip lands in the shared settings object. It takes effect
// even when the row has no view.
void Flip(bool& setting, SwitchScript* view) {
    setting = !setting;
    if (view) view->SwitchTo(setting);
}
} // namespace

void SettingsScreen::OnPlayAutoTapMove() {
    Flip(Settings().isAutoTapMoveSet, playAutoTapMoveSwitch);
    TryToPlaySound(Settings().isAutoTapMoveSet);
}

void SettingsScreen::OnPlayAutoHint() {
    Flip(Settings().isAutoHintSet, playAutoHintSwitch);
    TryToPlaySound(Settings().isAutoHintSet);
}

void SettingsScreen::OnHighLightFreeCard() {
    Flip(Settings().isHighLightMode, highLightFreeCardsSwitch);
    TryToPlaySound(Settings().isHighLightMode);
}

void SettingsScreen::OnEffectSet() {
    Flip(Settings().isEffectSet, effectsSwitch);
    TryToPlaySound(Settings().isEffectSet);
}

void SettingsScreen::OnAnimationCongratsScreen() {
    Flip(Settings().isCongratsScreenSet, CongratsScreenSwitch);
    TryToPlaySound(Settings().isCongratsScreenSet);
}

void SettingsScreen::OnLostCheck() {
    Flip(Settings().isLostCheckSet, lostCheckSwitch);
    TryToPlaySound(Settings().isLostCheckSet);
}

void SettingsScreen::OnWinnableHint() {
    Flip(Settings().isWinnableHintSet, winnableHintSwitch);
    TryToPlaySound(Settings().isWinnableHintSet);
}

void SettingsScreen::OnViewScore() {
    Flip(Settings().isMoveTimeSet, viewScoreTimeSwitch);
    TryToPlaySound(Settings().isMoveTimeSet);
    // This option changes what the board displays, so it is applied at once; the other switches
    // wait for OnBack to refresh the board.
    UpdateView();
}

// During a daily game the mode cannot be flipped here: the press opens a dialog and the switch
// keeps its position. In other games it flips like the other switches.
void SettingsScreen::OnClearAllMode() {
    storage::GameSettings& s = Settings();
    if (s.isCalendarGame) {
        PopUpManager* manager = Windows();
        if (!manager) return;
        manager->ShowDialog(settings_texts::kClearAllTitle, settings_texts::kClearAllMessage,
                            {{settings_texts::kClose, 2, [] {
                                  // Restoring the calendar's value removes the mismatch that would
                                  // make OnBack refuse to leave.
                                  Settings().isOneCardSet = Settings().calendarIsOneCardSet;
                                  CloseDialog();
                              }}});
        return;
    }
    Flip(s.isClearAllMode, clearAllModeSwitch);
    TryToPlaySound(s.isClearAllMode);
}

// The codes are 0 for auto and 1 for portrait, and any other number means landscape.
// BuildSettingsWindow passes 2 for that last case. The setting is written before the marks are
// refreshed, since ShowOrientationSet reads it back.
void SettingsScreen::OnOrientation(int value) {
    storage::GameSettings& s = Settings();
    s.orientationType = value == 0   ? storage::OrientationType::Auto
                        : value == 1 ? storage::OrientationType::Portrait
                                     : storage::OrientationType::LandSpace;
    PlayUpIfSoundOn();
    ShowOrientationSet();
}

// The new value is written before the player confirms it, so that the shades already show the
// choice behind the dialog. Going from 3 to 5, stockRuns is 5 while prevCardSlot still holds 3,
// and Cancel copies the 3 back. Pressing the choice already in force returns early, without a
// dialog or a sound.
void SettingsScreen::OnStockRuns(int value) {
    storage::GameSettings& s = Settings();
    if (s.stockRuns == value) return;
    s.stockRuns = value;
    if (PopUpManager* manager = Windows())
        manager->ShowDialog(settings_texts::kStockTitle, settings_texts::kStockMessage,
                            {{settings_texts::kOk, 1, OnSettings(&SettingsScreen::ConfirmStockRuns)},
                             {settings_texts::kCancel, 2, OnSettings(&SettingsScreen::CancelStockRuns)}});
    PlayUpIfSoundOn();
    ShowStockRunsSet();
}

void SettingsScreen::ConfirmStockRuns() {
    // The dialog, then this window.
    CloseDialog();
    CloseDialog();
    storage::GameSettings& s = Settings();
    prevCardSlot = s.stockRuns;
    s.isCriticalChanges = true;
    // Outside a daily game the dispatcher takes the player from the settings to the game; a daily
    // game is restarted by its stage instead.
    if (!s.isCalendarGame) {
        if (session::GameFlowDispatcher* dispatcher = session::GameFlowDispatcher::instance)
            dispatcher->FromSettingsToGame();
    } else if (session::StageManager* stage = session::StageManager::instance) {
        // The same day's deal is dealt again under the new runs.
        stage->GeneralRestartGame();
    }
}

// The old value has to be back before the shades are refreshed, because ShowStockRunsSet reads the
// setting and not prevCardSlot.
void SettingsScreen::CancelStockRuns() {
    Settings().stockRuns = prevCardSlot;
    ShowStockRunsSet();
    CloseDialog();
}

// The two cumulative totals are cleared by the OK action alone, so Cancel leaves them as they
// were. Without a window manager there is nobody to ask and nothing is reset.
void SettingsScreen::OnScoringReset() {
    PopUpManager* manager = Windows();
    if (!manager) return;
    manager->ShowDialog(settings_texts::kScoreTitle, settings_texts::kScoreMessage,
                        {{settings_texts::kOk, 1,
                          [] {
                              Settings().scoreComulativeVegasOne = 0;
                              Settings().scoreComulativeVegasThree = 0;
                              CloseDialog();
                          }},
                         {settings_texts::kCancel, 2, CloseDialog}});
}

void SettingsScreen::ShowStats() {
    if (PopUpManager* manager = Windows()) manager->ShowStats();
}

void SettingsScreen::OnHowToPlay() {
    PlayUpIfSoundOn();
    if (PopUpManager* manager = Windows()) manager->ShowRule();
}

namespace {
// The previews of the open settings window follow what a picker chose when the picker closes.
void RefreshPreviews() {
    // A plain function with no captured screen: a picker can call it after the settings window has
    // gone, and it then does nothing.
    if (SettingsScreen* screen = SettingsScreen::instance) screen->InitVisualStyle();
}
} // namespace

void SettingsScreen::OnVisualPlayBackground() {
    PlayUpIfSoundOn();
    if (PopUpManager* manager = Windows()) manager->ShowPlayBackground(RefreshPreviews);
}

void SettingsScreen::OnVisualCardBacksSet() {
    PlayUpIfSoundOn();
    if (PopUpManager* manager = Windows()) manager->ShowCardBack(RefreshPreviews);
}

void SettingsScreen::OnVisualCardFacesSet() {
    PlayUpIfSoundOn();
    if (PopUpManager* manager = Windows()) manager->ShowCardFace(RefreshPreviews);
}

// In a daily game the window stays open while the one-card setting differs from the calendar's.
// The dialog's Close button copies the calendar's value back, so the next press on Back passes
// this test and goes on to refresh the board, store the settings and close.
void SettingsScreen::OnBack() {
    storage::GameSettings& s = Settings();
    if (s.isCalendarGame && s.isOneCardSet != s.calendarIsOneCardSet) {
        if (PopUpManager* manager = Windows())
            manager->ShowDialog(settings_texts::kClearAllTitle, settings_texts::kClearAllMessage,
                                {{settings_texts::kClose, 2, [] {
                                      Settings().isOneCardSet = Settings().calendarIsOneCardSet;
                                      CloseDialog();
                                  }}});
        return;
    }
    if (board::SolitaireStageViewHelperClass* board = Board()) board->UpdateViewSettings();
    storage::PlayerPrefAPI::Set();
    CloseDialog();
    // The banner is requested after the window has been closed, in portrait only, and not where
    // the HUD reports the iPad banner.
    if (platform::Screen::Orientation() == platform::ScreenOrientation::Portrait && !HUDController::IsIpadBanner()) {
        AdvertisementManager::ShowBanner();
        platform::Log::Info(settings_texts::kBannerLog);
    }
}

void SettingsScreen::OnPrivacy() {
    if (showConsent) showConsent();
}

void SettingsScreen::PopUpCalendarWarning() {
    if (PopUpManager* manager = Windows())
        manager->ShowDialog(settings_texts::kCalendarTitle, settings_texts::kCalendarMessage,
                            {{settings_texts::kClose, 2, CloseDialog}});
}

void SettingsScreen::UpdateView() {
    if (board::SolitaireStageViewHelperClass* board = Board()) board->UpdateViewSettings();
    storage::PlayerPrefAPI::Set();
}

// Reports where the knobs stand rather than what the settings hold, so it shows what the player
// sees. Rows without a view are left out of the object.
platform::Json SettingsScreen::Switches() const {
    platform::Json json = platform::Json::object();
    const std::pair<const char*, SwitchScript*> all[] = {{"sound", soundSwitch},
                                                         {"autoTapMove", playAutoTapMoveSwitch},
                                                         {"autoHint", playAutoHintSwitch},
                                                         {"highlight", highLightFreeCardsSwitch},
                                                         {"effects", effectsSwitch},
                                                         {"congrats", CongratsScreenSwitch},
                                                         {"viewScore", viewScoreTimeSwitch},
                                                         {"clearAll", clearAllModeSwitch},
                                                         {"lostCheck", lostCheckSwitch},
                                                         {"winnableHint", winnableHintSwitch}};
    for (const auto& [name, view] : all)
        if (view) json[name] = view->KnobOn();
    return json;
}

// --- the template ---

namespace {

using parts::kGold;
using parts::kSoft;

// One row of the window: a faint band that takes the press for the whole row.
Node& Row(Node& panel, const std::string& name, Vec2 size) {
    // Rows all start at the top centre of the panel; their place in a column comes from the
    // panel's layout step. The image added here must stay, since callers fetch it without a null
    // check to set its colour or stop it taking presses.
    Node& row = panel.AddChild(name);
    kit::Place(row, {0.5f, 1.0f}, {0, 0}, size);
    row.Add<platform::Image2D>().color = {1, 1, 1, 0.07f};
    return row;
}

// A screen action bound to the window that holds it (looked up at the press, so nothing dangles).
std::function<void()> Bound(platform::NodeRef window, std::function<void(SettingsScreen&)> action) {
    // Two things are checked at the press: that the window node still exists and that it carries a
    // SettingsScreen. Unlike OnSettings, this reaches the screen of one particular window and not
    // the current static instance.
    return [window, action] {
        if (auto root = window.lock())
            if (auto* screen = root->Get<SettingsScreen>()) action(*screen);
    };
}

// The button sits on the row, so a press on the caption works as well as one on the switch. The
// track and knob just display the state through the returned SwitchScript, which the caller stores
// in the screen.
SwitchScript* SwitchRow(Node& panel, platform::NodeRef window, const std::string& name, const std::string& caption,
                        void (SettingsScreen::*action)(), std::vector<Node*>& column) {
    Node& row = Row(panel, name, {820, 88});
    auto& press = row.Add<Button>();
    // Copied from the band so that the button's normal colour follows any change to the tint set
    // in Row.
    press.normal = row.Get<platform::Image2D>()->color;
    press.onClick = Bound(window, [action](SettingsScreen& s) { (s.*action)(); });
    platform::Text& label = parts::Label(row, "Caption", caption, {0.0f, 0.5f}, {30, 0}, {560, 70}, 42, kSoft);
    label.align = platform::TextAlign::Left;
    Node& track = row.AddChild("Switch");
    kit::Place(track, {1.0f, 0.5f}, {-30, 0}, {150, 70});
    auto& back = track.Add<platform::Image2D>();
    Node& knob = track.AddChild("Knob");
    // The knob is 66 wide, so at 40 from the centre its edge reaches 40 + 33 = 73, inside the
    // track's half width of 75.
    kit::Place(knob, {0.5f, 0.5f}, {40, 0}, {66, 66});
    knob.Add<platform::Image2D>().sprite = SwitchKnobSprite();
    auto& view = track.Add<SwitchScript>();
    view.buttonBackImage = &back;
    view.switcherRT = &knob;
    view.backOnSprite = SwitchBackOnSprite();
    view.backOffSprite = SwitchBackOffSprite();
    // A starting position only, set once the images and the knob are wired. SettingsScreen::Init
    // puts in the stored value when the screen starts.
    view.Init(false);
    column.push_back(&row);
    return &view;
}

// A row of three choices under a caption; returns the three choice nodes.
std::array<Node*, 3> ChoiceRow(Node& panel, const std::string& name, const std::string& caption,
                               const std::array<std::pair<std::string, std::string>, 3>& choices,
                               std::vector<Node*>& column) {
    Node& row = Row(panel, name, {820, 180});
    platform::Text& label = parts::Label(row, "Caption", caption, {0.0f, 1.0f}, {30, -10}, {600, 56}, 40, kSoft);
    label.align = platform::TextAlign::Left;
    std::array<Node*, 3> nodes{};
    for (int i = 0; i < 3; ++i) {
        // The click sound is off because OnOrientation and OnStockRuns play their own, and the
        // press would otherwise sound twice. No action is set here; the caller assigns it to the
        // returned node.
        Node& choice = parts::AddButton(row, {.name = choices[i].first,
                                              .caption = choices[i].second,
                                              .size = {240, 90},
                                              .skin = 0,
                                              .fontSize = 40,
                                              .clickSound = false});
        // The centres fall at -260, 0 and 260. Buttons 240 wide leave gaps of 20, and the outer
        // edges at 380 stay inside the row's half width of 410.
        choice.rect.anchoredPosition = {-260.0f + 260.0f * static_cast<float>(i), -30.0f};
        nodes[i] = &choice;
    }
    column.push_back(&row);
    return nodes;
}

// The frame round a chosen orientation.
Node& Mark(Node& choice) {
    Node& mark = choice.AddChild("Mark");
    kit::Stretch(mark);
    // Added to the stretched size, this makes the frame 16 larger than the button, so it stands
    // out by 8 on each side.
    mark.rect.sizeDelta = {16, 16};
    auto& image = mark.Add<platform::Image2D>();
    image.sprite = platform::Sprite::Make("ui/mark", [](int w, int h) {
        platform::Image picture(w, h);
        platform::raster::Canvas c(picture);
        // The path is inset by 4 and the stroke is 6 wide, 3 to either side of it, so the line
        // covers 1 to 7 from the edge and is not cut off by the picture.
        float m = 4.0f;
        platform::raster::Box box{m, m, w - 2 * m, h - 2 * m};
        c.Stroke(platform::raster::Path().AddRoundedRect(box, std::min(box.w, box.h) * 0.25f), {.width = 6.0f},
                 platform::raster::Paint::Solid(kGold));
        return picture;
    });
    // The frame lies over the button, so it must let the press through.
    image.raycastTarget = false;
    return mark;
}

// The shade over a stock-run choice that is not in force.
Node& Cover(Node& choice) {
    Node& cover = choice.AddChild("Cover");
    kit::Stretch(cover);
    auto& image = cover.Add<platform::Image2D>();
    // The button's own shape, darkened.
    if (auto* face = choice.Get<platform::Image2D>()) image.sprite = face->sprite;
    image.color = {0.05f, 0.08f, 0.12f, 0.6f};
    // The shaded choices are the ones a player would want to press, so the shade must not take the
    // press from the button beneath it.
    image.raycastTarget = false;
    return cover;
}

// Returns the inner picture and not the tile, because InitVisualStyle replaces that sprite later.
// The tile holds the button, and the picture passes presses on to it.
platform::Image2D* Preview(Node& row, const std::string& name, const std::string& caption, float x,
                           std::function<void()> onClick) {
    Node& tile = row.AddChild(name);
    kit::Place(tile, {0.5f, 0.5f}, {x, 0}, {250, 270});
    auto& band = tile.Add<platform::Image2D>();
    band.color = {0, 0, 0, 0.18f};
    auto& press = tile.Add<Button>();
    press.normal = band.color;
    press.onClick = std::move(onClick);
    Node& picture = tile.AddChild("Picture");
    kit::Place(picture, {0.5f, 1.0f}, {0, -12}, {226, 190});
    auto& image = picture.Add<platform::Image2D>();
    image.preserveAspect = true;
    image.raycastTarget = false;
    parts::Label(tile, "Caption", caption, {0.5f, 0.0f}, {0, 10}, {236, 56}, 36, kSoft);
    return &image;
}

} // namespace

// The screen component is added before the rows because their views are stored in its fields. The
// handlers hold the window reference, not the screen's address, and look the screen up again at
// each press.
void BuildSettingsWindow(Node& root) {
    Node& panel = parts::WindowPanel(root, {920, 1800}, "SETTINGS");
    auto& screen = root.Add<SettingsScreen>();
    root.Add<parts::PressTargets>().owner = "SettingsScreen";
    platform::NodeRef window = root.Ref();

    // Rows are gathered in the order they are created, and that is the order the layout receives,
    // so moving a call below moves the row in the window.
    std::vector<Node*> switches, choices;
    screen.soundSwitch = SwitchRow(panel, window, "sound", "Sound", &SettingsScreen::OnSound, switches);
    screen.playAutoTapMoveSwitch = SwitchRow(panel, window, "autoTapMove", "Automatic pairing",
                                             &SettingsScreen::OnPlayAutoTapMove, switches);
    screen.playAutoHintSwitch = SwitchRow(panel, window, "autoHint", "Hint when stuck", &SettingsScreen::OnPlayAutoHint,
                                          switches);
    screen.highLightFreeCardsSwitch = SwitchRow(panel, window, "highlight", "Highlight free cards",
                                                &SettingsScreen::OnHighLightFreeCard, switches);
    screen.effectsSwitch = SwitchRow(panel, window, "effects", "Effects", &SettingsScreen::OnEffectSet, switches);
    screen.CongratsScreenSwitch = SwitchRow(panel, window, "congrats", "Win celebration",
                                            &SettingsScreen::OnAnimationCongratsScreen, switches);
    screen.viewScoreTimeSwitch = SwitchRow(panel, window, "viewScore", "Show moves and time",
                                           &SettingsScreen::OnViewScore, switches);
    screen.clearAllModeSwitch = SwitchRow(panel, window, "clearAll", "Clear-all mode", &SettingsScreen::OnClearAllMode,
                                          switches);
    screen.lostCheckSwitch = SwitchRow(panel, window, "lostCheck", "Tell me when it is lost",
                                       &SettingsScreen::OnLostCheck, switches);
    screen.winnableHintSwitch = SwitchRow(panel, window, "winnableHint", "Hints keep it winnable",
                                          &SettingsScreen::OnWinnableHint, switches);

    auto orientation = ChoiceRow(
        panel, "OrientationRow", "Screen",
        {{{"orientation.portrait", "Portrait"}, {"orientation.landscape", "Landscape"}, {"orientation.auto", "Auto"}}},
        choices);
    // Translates button positions into the codes of OnOrientation: portrait is 1, landscape 2,
    // auto 0. The marks are stored by position, the order ShowOrientationSet expects, so the
    // captions, this table and that method must change together.
    const int orientationValues[3] = {1, 2, 0};
    for (int i = 0; i < 3; ++i) {
        screen.orientationObj[i] = &Mark(*orientation[i]);
        int value = orientationValues[i];
        orientation[i]->Get<Button>()->onClick = Bound(window, [value](SettingsScreen& s) { s.OnOrientation(value); });
    }
    auto runs = ChoiceRow(panel, "StockRunsRow", "Stock runs",
                          {{{"stockRuns.1", "1"}, {"stockRuns.3", "3"}, {"stockRuns.5", "5"}}}, choices);
    // These must match the choices in ShowStockRunsSet position by position, or the shade would
    // come off the wrong button.
    const int runValues[3] = {1, 3, 5};
    for (int i = 0; i < 3; ++i) {
        screen.stockRunsObj[i] = &Cover(*runs[i]);
        int value = runValues[i];
        runs[i]->Get<Button>()->onClick = Bound(window, [value](SettingsScreen& s) { s.OnStockRuns(value); });
    }

    Node& previews = Row(panel, "Previews", {820, 290});
    // The three tiles take the presses here; the band behind them is mere background.
    previews.Get<platform::Image2D>()->raycastTarget = false;
    screen.visualPlayBackgroundImage = Preview(previews, "pickBackground", "Table", -270,
                                               Bound(window, [](SettingsScreen& s) { s.OnVisualPlayBackground(); }));
    screen.visualCardBackImage = Preview(previews, "pickBack", "Card back", 0,
                                         Bound(window, [](SettingsScreen& s) { s.OnVisualCardBacksSet(); }));
    screen.visualCardFaceImage = Preview(previews, "pickFace", "Card faces", 270,
                                         Bound(window, [](SettingsScreen& s) { s.OnVisualCardFacesSet(); }));
    choices.push_back(&previews);

    Node& actions = Row(panel, "Actions", {820, 110});
    // A fully transparent band leaves the row as a holder that gives the buttons their place in
    // the layout.
    actions.Get<platform::Image2D>()->color = {0, 0, 0, 0};
    actions.Get<platform::Image2D>()->raycastTarget = false;
    struct Action {
        const char* name;
        const char* caption;
        int skin;
        void (SettingsScreen::*call)();
    } entries[] = {{"scoringReset", "Reset score", 2, &SettingsScreen::OnScoringReset},
                   {"stats", "Statistics", 0, &SettingsScreen::ShowStats},
                   {"howToPlay", "How to play", 0, &SettingsScreen::OnHowToPlay}};
    for (int i = 0; i < 3; ++i) {
        auto call = entries[i].call;
        Node& button = parts::AddButton(actions,
                                        {.name = entries[i].name,
                                         .caption = entries[i].caption,
                                         .size = {260, 100},
                                         .skin = entries[i].skin,
                                         .fontSize = 38,
                                         .onClick = Bound(window, [call](SettingsScreen& s) { (s.*call)(); })});
        // Centres at -275, 0 and 275 with a width of 260 leave gaps of 15, and the outer edges at
        // 405 just fit the half width of 410.
        button.rect.anchoredPosition = {-275.0f + 275.0f * static_cast<float>(i), 0};
    }
    choices.push_back(&actions);

    Node& backRow = Row(panel, "BackRow", {820, 110});
    backRow.Get<platform::Image2D>()->color = {0, 0, 0, 0};
    backRow.Get<platform::Image2D>()->raycastTarget = false;
    Node& back = parts::AddButton(backRow, {.name = "back",
                                            .caption = "Back",
                                            .size = {300, 110},
                                            .skin = 1,
                                            .onClick = Bound(window, [](SettingsScreen& s) { s.OnBack(); })});
    // Back keeps its default place unless consent is offered. Then the two buttons move to 200 on
    // either side, which leaves Privacy's inner edge at -70 and Back's at 50.
    if (SettingsScreen::OffersConsent()) {
        Node& privacy = parts::AddButton(backRow, {.name = "privacy",
                                                   .caption = "Privacy",
                                                   .size = {260, 100},
                                                   .skin = 0,
                                                   .fontSize = 38,
                                                   .onClick = Bound(window, [](SettingsScreen& s) { s.OnPrivacy(); })});
        privacy.rect.anchoredPosition = {-200, 0};
        back.rect.anchoredPosition = {200, 0};
    }

    // Portrait: one column. Landscape: the switches on the left, the choices and entries on the right.
    Node* panelNode = &panel;
    // The layout function outlives this call, so the row lists are captured by value. They hold
    // plain pointers to the rows, which means a row must not be removed from the panel while this
    // function can still run.
    panel.Get<parts::PanelLayout>()->apply = [panelNode, switches, choices, back = &backRow](bool portrait) {
        parts::ColumnsLayout layout;
        if (portrait) {
            // Works on a copy, because the captured lists are needed unchanged for the next turn
            // of the screen. Portrait gets 15 rows: ten switches, four choice rows and Back.
            std::vector<Node*> all = switches;
            all.insert(all.end(), choices.begin(), choices.end());
            all.push_back(back);
            layout.width = 920;
            layout.x = {0};
            layout.rows = {all};
        } else {
            std::vector<Node*> left = switches;
            left.push_back(back);
            layout.width = 1780;
            // With rows 820 wide, centres at -440 and 440 give columns from -850 to -30 and from
            // 30 to 850. That is a gap of 60 between them and a margin of 40 inside the width of
            // 1780.
            layout.x = {-440, 440};
            layout.rows = {left, choices};
        }
        parts::LayOutColumns(*panelNode, layout);
    };
}

} // namespace ui
