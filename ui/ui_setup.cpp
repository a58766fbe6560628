/*
 * Puts the game scene's HUD and pop-up windows together and lets a script press their controls and
 * read their state. RegisterUi runs first and registers the templates and the press command.
 * BuildStageUi then creates the HUD, joins it to the stage context, the card dance and the
 * orientation layouts, and puts the windows on a second canvas that sorts above. The HUD may be
 * missing, so each joining step checks for it. Press and UiState keep no state of their own and
 * look up the HUD and the pop-up manager at each call.
 */
#include "ui/ui_setup.h"

#include "board/dance/dance_initer.h"
#include "board/dance/dance_scene.h"
#include "board/solitaire_stage_view_helper_class.h"
#include "layout/device_orientation_handler.h"
#include "layout/smart_orientation_stage.h"
#include "platform/input.h"
#include "platform/script.h"
#include "platform/templates.h"
#include "session/game_flow_dispatcher.h"
#include "session/stage_context.h"
#include "storage/sound.h"
#include "ui/ads_facade.h"
#include "ui/hud_controller.h"
#include "ui/pop_up_manager.h"
#include "ui/rate_us_controller.h"
#include "ui/result_button.h"
#include "ui/smart_orientation_hud.h"
#include "ui/ui_kit.h"
#include "ui/window_templates.h"

namespace ui {
namespace {

using platform::Node;
using platform::Vec2;

Node& MakeCanvasRoot(platform::World& world, const std::string& name, int order) {
    Node& root = world.CreateRoot(name);
    auto& canvas = root.Add<platform::Canvas>();
    canvas.sortingOrder = order;
    canvas.Refresh();
    return root;
}

// The centre of a node's rectangle in window pixels.
Vec2 ScreenCentre(const Node& node) {
    // An x of -150 with a width of 300 gives a local centre of 0, which the world matrix then
    // carries into the scene with any scale or offset of the parents.
    platform::Rect local = node.LocalRect();
    Vec2 centre = node.WorldMatrix().Apply({local.x + local.width * 0.5f, local.y + local.height * 0.5f});
    return node.SceneToScreen(centre);
}

// Matches the button's caption, not its node name. Buttons hidden in the hierarchy are passed
// over, the first match wins, and null lets Press go on to its other sources.
Node* FindWindowButton(Node& window, const std::string& caption) {
    for (ResultButtonIniter* button : window.GetAllInChildren<ResultButtonIniter>())
        if (button->data.name == caption && button->node().ActiveInHierarchy()) return &button->node();
    return nullptr;
}

// press CONTROL: a HUD control or new-game menu entry by its stable name, or a button of the top window by
// its caption. Taps go through the real input path at the control's centre, once any window slide is over.
void Press(platform::ScriptContext& ctx, const std::vector<std::string>& args) {
    if (args.empty()) throw platform::ScriptError("press takes one control name");
    // A name may have more than one word ("cell 12").
    std::string name = args[0];
    for (size_t i = 1; i < args.size(); ++i) name += " " + args[i];
    PopUpManager* windows = PopUpManager::Instance();
    // The wait comes before the lookup because a centre read in mid-slide would no longer lie
    // under the button when the tap arrives.
    if (windows) ctx.RunUntil([windows] { return !windows->animator.isAnimating; }, 2.0);
    Node* target = nullptr;
    // The top window is asked first, then the registered press targets, then the HUD, so a window
    // button wins over a HUD control of the same name.
    if (windows)
        if (Node* top = windows->TopWindow()) target = FindWindowButton(*top, name);
    if (!target) target = platform::ScriptPressTargets::Resolve(name);
    if (!target)
        if (HUDController* hud = HUDController::Instance()) target = hud->FindControl(name);
    if (!target || !target->ActiveInHierarchy()) throw platform::ScriptError("no control named " + name + " on screen");
    Vec2 at = ScreenCentre(*target);
    ctx.Tap(at.x, at.y);
}

// The orientation handler and the layouts that follow it: the board's piles and the HUD's control sets.
void AttachOrientationLayouts(platform::World& world, Node& hudCanvas, HUDController* hud) {
    layout::DeviceOrientationHandler::instance();
    // A board without the view helper gets no stage layout, and the HUD part below still runs.
    if (Node* boardNode = world.FindByName(kBoardName);
        boardNode && boardNode->Get<board::SolitaireStageViewHelperClass>()) {
        auto& stage = boardNode->Add<layout::SmartOrientationStage>();
        stage.bannerReady = [] { return AdvertisementManager::HasInstance(); };
        stage.isIpadBanner = [] { return HUDController::IsIpadBanner(); };
        stage.showBanner = [] { AdvertisementManager::ShowBanner(); };
        stage.hideBanner = [] { AdvertisementManager::HideBanner(); };
        // The HUD is looked up at each call, so the stage layout holds no pointer to it.
        stage.toggleBottomPanel = [] {
            if (HUDController* h = HUDController::Instance()) h->ToggleBottomPanel();
        };
    }
    if (!hud) return;
    auto& smartHud = hudCanvas.Add<SmartOrientationHUD>();
    smartHud.hud = hud;
    if (hud->portraitLayout) smartHud.portraitOnlyObjects = {hud->portraitLayout->Ref()};
    if (hud->landSpaceLayout) smartHud.landscapeOnlyObjects = {hud->landSpaceLayout->Ref()};
}

} // namespace

void RegisterUi() {
    RegisterWindowTemplates();
    RegisterHudTemplate();
    platform::ScriptCommands::Register("press", Press);
}

void BuildStageUi(platform::World& world) {
    Node& hudCanvas = MakeCanvasRoot(world, "HUDCanvas", kHudSortingOrder);
    HUDController* hud = HUDController::Create(hudCanvas);
    // The link goes both ways, and the same HUD object also serves as the context's hints. With
    // either side missing nothing is joined.
    if (session::StageContext* context = session::StageScene::Find(world); context && hud) {
        hud->context = context;
        context->hud = hud;
        context->hints = hud;
    }
    // The celebration flies over the board's own canvas, under the HUD's full-screen trigger.
    if (Node* boardCanvas = world.FindByName(kBoardCanvasName); boardCanvas && hud) {
        board::DanceIniter& dance = board::BuildDance(*boardCanvas);
        // Both callbacks hold the plain hud pointer, so the HUD has to live as long as the dance
        // can call them.
        dance.showTrigger = [hud](std::function<void()> onTap) { hud->setTrigger(true, std::move(onTap)); };
        dance.hideTriggers = [hud] { hud->HideTriggers(); };
        hud->celebration = [](std::function<void()> then) { board::ShowDance(std::move(then)); };
    }
    AttachOrientationLayouts(world, hudCanvas, hud);
    Node& windowCanvas = MakeCanvasRoot(world, "WindowCanvas", kWindowSortingOrder);
    Node& holder = windowCanvas.AddChild("Windows");
    kit::Stretch(holder);
    auto& manager = windowCanvas.Add<PopUpManager>();
    manager.holder = &holder;
    windowCanvas.Add<BackScreen>();
    if (session::GameFlowDispatcher* dispatcher = session::GameFlowDispatcher::instance)
        dispatcher->showSettings = [] {
            if (PopUpManager* windows = PopUpManager::Instance()) windows->ShowSettings();
        };
    // The review prompt counts this start of the game scene.
    windowCanvas.AddChild(RateUsController::kObjectName).Add<RateUsController>();
}

// Sets the same keys whether or not the UI exists: without a HUD the status and mode texts are
// empty strings and newGameMenu is false.
platform::Json UiState() {
    platform::Json state = platform::Json::object();
    PopUpManager* windows = PopUpManager::Instance();
    state["windows"] = windows ? windows->OpenWindowNames() : std::vector<std::string>{};
    HUDController* hud = HUDController::Instance();
    StatusBar* bar = hud && !hud->statusBars.empty() ? hud->statusBars.front() : nullptr;
    state["status"] = {{"moves", bar && bar->moveText ? bar->moveText->text : ""},
                       {"time", bar && bar->timeText ? bar->timeText->text : ""},
                       {"score", bar && bar->scoreText ? bar->scoreText->text : ""}};
    state["mode"] = hud && !hud->playModes.empty() ? hud->playModes.front()->text : "";
    state["newGameMenu"] = hud ? hud->playClicked : false;
    state["sounds"] = storage::Sound::TakePlayedEffects();
    return state;
}

} // namespace ui
