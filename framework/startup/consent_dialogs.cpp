/*
 * Builds the terms and privacy-settings windows at run time and hands the player's answers to the
 * consent package. Install makes one shared instance the package's presenter; a show method then
 * calls Open, which replaces any earlier dialog, fills a panel and starts its popup. Pressable
 * controls are recorded by caption along the way, so that scripts can find them. The toggle states
 * live in the instance, not in the widgets, and are read from there when the dialog is closed with
 * its button.
 */
#include "framework/startup/consent_dialogs.h"

#include "framework/startup/gdpr_manager.h"
#include "framework/uikit/ui_widget_base.h"
#include "platform/device.h"
#include "platform/raster/canvas.h"
#include "platform/script.h"
#include "platform/world.h"
#include "ui/result_button.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <memory>

namespace framework {

using platform::Color;
using platform::Node;
using platform::Text;
using platform::Vec2;
namespace kit = ui::kit;

namespace {

const Color kPanelTop = Color::Rgb(0x2f5d8a);
const Color kPanelBottom = Color::Rgb(0x173350);
const Color kGold = Color::Rgb(0xffd862);
const Color kSoft = Color::Rgb(0xdce8f5);
const Color kLink = Color::Rgb(0x9fd4ff);
constexpr int kOverlayOrder = 950;
constexpr float kPanelWidth = 920;

platform::SpritePtr ToggleSprite(bool on) {
    using namespace platform::raster;
    return platform::Sprite::Make(on ? "startup/toggle-on" : "startup/toggle-off", [on](int w, int h) {
        platform::Image image(w, h);
        Canvas c(image);
        // Half the height less the 2-pixel margin gives the track round ends. For a 150 by 70
        // image r is 33, so the knob has radius 28 and its centre is at x = 115 when on and 35
        // when off.
        float r = h * 0.5f - 2;
        Box track{2, 2, w - 4.0f, h - 4.0f};
        c.Fill(Path().AddRoundedRect(track, r), Paint::Solid(on ? Color::Rgb(0x3fbf6a) : Color::Rgb(0x6b7785)));
        float cx = on ? w - 2 - r : 2 + r;
        c.Fill(Path().AddCircle({cx, h * 0.5f}, r - 5), Paint::Solid(Color{1, 1, 1, 1}));
        return image;
    });
}

// Anchored to the top centre of the parent, so callers pass a negative y that falls further as
// they go down.
Text& Label(Node& parent, const std::string& name, const std::string& text, float y, Vec2 size, float fontSize,
            Color color, bool bold = false) {
    Node& node = kit::AddText(parent, name, text, fontSize, color, bold);
    kit::Place(node, {0.5f, 1.0f}, {0, y}, size);
    Text& label = *node.Get<Text>();
    label.wrap = true;
    return label;
}

// A skinned window button (0 blue, 1 green, 2 orange) with its caption.
Node& SkinButton(Node& parent, const std::string& caption, int skin, Vec2 anchor, Vec2 pos, Vec2 size,
                 std::function<void()> click) {
    Node& node = parent.AddChild(caption);
    kit::Place(node, anchor, pos, size);
    auto& image = node.Add<platform::Image2D>();
    const auto& skins = ui::ButtonSkins();
    // The index is clamped to the last skin: with two skins loaded, skin 2 gives the one at index
    // 1. With none loaded the button keeps its caption but gets no sprite.
    if (!skins.empty()) image.sprite = skins[std::min<size_t>(skin, skins.size() - 1)];
    auto& button = node.Add<ui::Button>();
    button.onClick = std::move(click);
    Node& text = kit::AddText(node, "Caption", caption, 46, {1, 1, 1, 1}, true);
    kit::Stretch(text);
    text.rect.sizeDelta = {-30, 0};
    return node;
}

// A link: light text that takes presses.
Node& LinkButton(Node& parent, const std::string& caption, float y, const std::string& url) {
    Node& node = kit::AddText(parent, caption, caption, 40, kLink);
    kit::Place(node, {0.5f, 1.0f}, {0, y}, {kPanelWidth - 120, 64});
    Text& text = *node.Get<Text>();
    text.raycastTarget = true;
    auto& button = node.Add<ui::Button>();
    button.normal = kLink;
    button.onClick = [url] { platform::Application::OpenUrl(url); };
    return node;
}

// The panel of a dialog: an outer frame that shrinks to fit short windows, and inside it the panel the
// popup grows in (the two scales must not fight).
Node& FittedPanel(Node& root, Vec2 size) {
    Node& frame = root.AddChild("Frame");
    kit::Place(frame, {0.5f, 0.5f}, {0, 0}, size);
    frame.Add<ui::FitInParent>();
    Node& panel = frame.AddChild("Panel");
    kit::Stretch(panel);
    panel.Add<platform::Image2D>().sprite = kit::PanelSprite(kPanelTop, kPanelBottom, 48);
    return panel;
}

// Holds the shared instance, which is null until Install has run; callers going through Installed
// have to allow for that.
std::unique_ptr<ConsentDialogs>& TheDialogs() {
    static std::unique_ptr<ConsentDialogs> dialogs;
    return dialogs;
}

} // namespace

Node& ConsentDialogs::Open(const std::string& name) {
    // Must come first: dialog_ and controls_ describe one dialog, so the earlier one would stay on
    // screen with nothing left to close it.
    Close();
    // The logo scene's node is preferred as parent. Elsewhere an overlay canvas is created once,
    // kept across scene loads and found again by its name for later dialogs.
    Node* parent = platform::World::Get().FindByName("LogoSceneManager");
    if (!parent) {
        parent = platform::World::Get().FindByName("ConsentOverlay");
        if (!parent) {
            Node& overlay = platform::World::Get().CreateRoot("ConsentOverlay");
            auto& canvas = overlay.Add<platform::Canvas>();
            canvas.sortingOrder = kOverlayOrder;
            canvas.Refresh();
            platform::World::Get().DontDestroyOnLoad(overlay);
            parent = &overlay;
        }
    }
    Node& root = parent->AddChild(name);
    kit::Stretch(root);
    Node& backdrop = root.AddChild("Backdrop");
    kit::Stretch(backdrop);
    // Far larger than the panel, so the dimming reaches past the edges of the parent.
    backdrop.rect.sizeDelta = {4200, 4200};
    backdrop.Add<platform::Image2D>().color = {0, 0, 0, 0.55f};
    dialog_ = root.Ref();
    controls_.clear();
    // Cleared here and not in Close, so the last answers stay in the instance until another dialog
    // opens.
    toggles_.clear();
    return root;
}

void ConsentDialogs::Close() {
    if (Node* root = dialog_.lock().get()) {
        // The popup does its own hiding; a root that has not been given one is destroyed directly.
        if (auto* popup = root->Get<Popup>()) popup->Hide(false);
        else platform::Destroy(*root);
    }
    // Dropped at once, so OpenDialog reports nothing open from here on, whatever the popup still
    // does with the node.
    dialog_.reset();
    controls_.clear();
}

std::string ConsentDialogs::OpenDialog() const {
    auto root = dialog_.lock();
    // A node can be marked destroyed while its reference still locks, so both are checked. The
    // empty string means no dialog, which FindControl relies on.
    return root && !root->IsDestroyed() ? root->name : std::string();
}

// Gives null for an unknown caption, for a dialog that is not fully shown and for a control that
// is gone or inactive, so a script has to try again later rather than treat null as final.
Node* ConsentDialogs::FindControl(const std::string& caption) const {
    if (OpenDialog().empty()) return nullptr;
    auto it = controls_.find(caption);
    if (it == controls_.end()) return nullptr;
    // Only once the dialog has come up: a press while it still grows would land beside the control.
    auto root = dialog_.lock();
    auto* popup = root ? root->Get<Popup>() : nullptr;
    if (popup && popup->state != Popup::State::Shown) return nullptr;
    Node* node = it->second.lock().get();
    return node && node->ActiveInHierarchy() ? node : nullptr;
}

void ConsentDialogs::ShowTerms(const platform::TermsDialogRequest& request) {
    Node& root = Open("TermsDialog");
    Node& panel = FittedPanel(root, {kPanelWidth, 1080});
    Label(panel, "Title", "Terms of Service", -50, {kPanelWidth - 80, 90}, 64, kGold, true);
    Label(panel, "Info",
          "Welcome to " + platform::Application::ProductName() +
              "! Before you play, please read our Terms of Service and Privacy Policy.\n\nAccepting them also lets "
              "us show ads that suit you and collect anonymous game statistics. Declining keeps ads plain and "
              "statistics off.",
          -170, {kPanelWidth - 120, 430}, 40, kSoft);
    controls_["Terms of Service"] = LinkButton(panel, "Terms of Service", -640, request.termsLink).Ref();
    controls_["Privacy Policy"] = LinkButton(panel, "Privacy Policy", -720, request.privacyLink).Ref();
    // Makes a click handler with its answer fixed in advance. The handler closes before it
    // answers, because a dialog opened in response would otherwise be the one that Close takes
    // down.
    auto answer = [](bool accepted) {
        return [accepted] {
            if (ConsentDialogs* dialogs = Installed()) dialogs->Close();
            platform::ConsentPackage::AnswerTerms(accepted);
        };
    };
    controls_[consent_texts::kDecline] =
        SkinButton(panel, consent_texts::kDecline, 0, {0.5f, 0.0f}, {-215, 70}, {380, 130}, answer(false)).Ref();
    controls_[consent_texts::kAccept] =
        SkinButton(panel, consent_texts::kAccept, 1, {0.5f, 0.0f}, {215, 70}, {380, 130}, answer(true)).Ref();
    auto& popup = root.Add<Popup>();
    popup.animContainer = &panel;
    popup.canAndroidBackClose = false; // the terms need an answer
    popup.Show();
}

void ConsentDialogs::ShowConsent(const platform::ConsentDialogRequest& request) {
    Node& root = Open("ConsentDialog");
    // A fixed 560 plus 330 per section and 70 per link: two sections and three links give 560 +
    // 660 + 210 = 1430. The frame scales the panel down when the window is too short for it.
    float height = 560 + 330.0f * request.sections.size() + 70.0f * request.privacyLinks.size();
    Node& panel = FittedPanel(root, {kPanelWidth, height});
    Label(panel, "Title", "Privacy Settings", -50, {kPanelWidth - 80, 90}, 64, kGold, true);
    // The running top of the next block. A toggle section takes 300 and a button section 410, so
    // one of each moves y from -170 to -470 and then to -880.
    float y = -170;
    for (const platform::ConsentSection& section : request.sections) {
        Label(panel, section.title + " title", section.title, y, {kPanelWidth - 120, 60}, 46, {1, 1, 1, 1}, true)
            .align = platform::TextAlign::Left;
        Label(panel, section.title + " text", section.description, y - 70, {kPanelWidth - 120, 170}, 32, kSoft).align =
            platform::TextAlign::Left;
        if (section.kind == platform::ConsentSection::Kind::Toggle) {
            // Seeded with the initial state, so a toggle the player never touches is still among
            // the answers. Answers are keyed by identifier, whereas controls_ uses the visible
            // title.
            toggles_[section.identifier] = section.initiallyOn;
            Node& toggle = panel.AddChild(section.title);
            kit::Place(toggle, {1.0f, 1.0f}, {-60, y + 5}, {150, 70});
            auto& image = toggle.Add<platform::Image2D>();
            image.sprite = ToggleSprite(section.initiallyOn);
            auto& button = toggle.Add<ui::Button>();
            std::string id = section.identifier;
            platform::Image2D* picture = &image;
            // The image sits on the same node as the button, so the raw pointer lasts as long as
            // the press handler needs it. The handler also writes through this, so the instance
            // must outlive the dialog.
            button.onClick = [this, id, picture] {
                bool on = !toggles_[id];
                toggles_[id] = on;
                picture->sprite = ToggleSprite(on);
            };
            controls_[section.title] = toggle.Ref();
        } else {
            // Copied because the press comes later, when the request, held here only by reference,
            // may be gone. An empty handler makes the press do nothing, and the dialog is not
            // closed by this code.
            auto handler = section.onButton;
            controls_[section.buttonLabel] =
                SkinButton(panel, section.buttonLabel, 0, {0.5f, 1.0f}, {0, y - 280}, {620, 100}, [handler] {
                    if (handler) handler();
                }).Ref();
            y -= 110;
        }
        y -= 300;
    }
    if (!request.privacyLinks.empty()) {
        Label(panel, "Policies", "Privacy policies", y, {kPanelWidth - 120, 60}, 40, kGold, true);
        y -= 80;
        for (const platform::ConsentLink& link : request.privacyLinks) {
            // Captions share one map with the section controls, so a repeated caption replaces the
            // earlier entry and FindControl returns the later control.
            controls_[link.title] = LinkButton(panel, link.title, y, link.url).Ref();
            y -= 70;
        }
    }
    controls_["Close"] = SkinButton(panel, "Close", 1, {0.5f, 0.0f}, {0, 60}, {380, 120}, [] {
                             ConsentDialogs* dialogs = Installed();
                             if (!dialogs) return;
                             // Copied out first, so that the answers being delivered do not change
                             // if the response opens another dialog, which empties toggles_. As
                             // with the terms, closing comes before answering.
                             std::map<std::string, bool> answers = dialogs->toggles_;
                             dialogs->Close();
                             platform::ConsentPackage::AnswerConsent(answers);
                         }).Ref();
    auto& popup = root.Add<Popup>();
    popup.animContainer = &panel;
    popup.Show();
}

void ConsentDialogs::Install() {
    // Makes repeated calls harmless: the presenter and the script target are registered once, and
    // an open dialog keeps its instance.
    if (TheDialogs()) return;
    TheDialogs() = std::make_unique<ConsentDialogs>();
    platform::ConsentPackage::SetPresenter(TheDialogs().get());
    platform::ScriptPressTargets::Add("consent", [](const std::string& caption) -> Node* {
        // Looked up on each press instead of captured, so the script target holds no pointer of
        // its own to the instance.
        ConsentDialogs* dialogs = Installed();
        return dialogs ? dialogs->FindControl(caption) : nullptr;
    });
}

ConsentDialogs* ConsentDialogs::Installed() { return TheDialogs().get(); }

} // namespace framework
