/*
 * Builds an on-screen panel, in debug builds, from which a tester can fire ad calls by hand and
 * read their results. AddAdvertisementTesting makes a root object that survives scene changes; the
 * panel's Start then lays out the buttons and the log below them, and Update listens for the key
 * that shows or hides it. A click runs a member function, which writes a log line and calls the
 * static AdvertisementManager; results come back later through callbacks that append to the same
 * log. A separate button class polls the manager and shows its object while a rewarded video is
 * ready.
 */
#include "framework/ads/advertisement_testing.h"

#include "framework/ads/ads_setup.h"
#include "framework/ads/advertisement_manager.h"
#include "platform/input.h"
#include "platform/routine.h"
#include "platform/world.h"

#include <sstream>

namespace framework {
namespace {

// Turns a pointer click on its node into a call of a stored function, so a button needs no class
// of its own. A click while the function is empty does nothing.
class ClickAction : public platform::Component, public platform::PointerHandler {
public:
    std::function<void()> action;
    void OnPointerClick(platform::Vec2) override {
        if (action) action();
    }
};

// Places a node by fractions of its parent's area. The zero size and position offsets matter: with
// them the rectangle is exactly the area between the two anchors and follows the parent when it is
// resized.
void Stretch(platform::Node& node, platform::Vec2 min, platform::Vec2 max) {
    node.rect.anchorMin = min;
    node.rect.anchorMax = max;
    node.rect.sizeDelta = {0, 0};
    node.rect.anchoredPosition = {0, 0};
}

} // namespace

void DebugOnlyObject::Start() {
    if (!AdvertisementManager::DebugBuild()) platform::Destroy(node());
}

void AdvertisementTestAction::ShowMediationTest(int index) { AdvertisementManager::ShowAdvertisementTest(index); }

void AdButton::Start() {
    // Sets the first state at once, so the button does not wait for the routine's first check to
    // be right.
    node().SetActive(AdvertisementManager::IsRewardedVideoReady());
    platform::StartRoutine(this, Watch(this));
}

// The owner outlives the routine: a routine ends when its owner is destroyed.
platform::Routine AdButton::Watch(AdButton* self) {
    for (;;) {
        // Waits in real time, so the checks go on while game time is stopped.
        co_await platform::WaitRealtime(0.2);
        self->node().SetActive(AdvertisementManager::IsRewardedVideoReady());
    }
}

void AdvertisementTesting::Start() {
    DebugOnlyObject::Start();
    // The base Start asks for the node's destruction but still returns here, so the build is
    // tested again to keep a panel from being built on a node that is going away.
    if (!AdvertisementManager::DebugBuild()) return;
    platform::Node& root = node();
    platform::Node& panel = root.AddChild("Panel");
    Stretch(panel, {0.02f, 0.02f}, {0.6f, 0.98f});
    auto& back = panel.Add<platform::Image2D>();
    back.color = platform::Color{0.05f, 0.05f, 0.08f, 0.9f};
    buttonContainer = &panel.AddChild("Buttons");
    Stretch(*buttonContainer, {0.03f, 0.45f}, {0.97f, 0.98f});
    struct Entry {
        const char* caption;
        void (AdvertisementTesting::*action)();
    };
    // Pairs a caption with the member function it runs. The layout takes its row count from this
    // table, so a new row only needs an entry here.
    const Entry entries[] = {{"Toggle buttons", &AdvertisementTesting::ToggleButtons},
                             {"Toggle log", &AdvertisementTesting::ToggleLog},
                             {"Clear log", &AdvertisementTesting::ClearLog},
                             {"Test interstitial", &AdvertisementTesting::TestInterstitial},
                             {"Test rewarded", &AdvertisementTesting::TestRewarded},
                             {"Show banner", &AdvertisementTesting::TestShowBanner},
                             {"Hide banner", &AdvertisementTesting::TestHideBanner},
                             {"Mediation test", &AdvertisementTesting::TestMediation},
                             {"Reset", &AdvertisementTesting::Reset}};
    const int count = static_cast<int>(std::size(entries));
    for (int i = 0; i < count; ++i) {
        // Rows share the height equally from the top down. With 9 entries, row 0 spans 0.889 to
        // 1.0 and, after the 0.01 inset on both sides, is drawn from 0.899 to 0.99; row 8 ends at
        // 0.01. The cast to float keeps the division from rounding down to 0.
        float top = 1.0f - static_cast<float>(i) / count, bottom = 1.0f - static_cast<float>(i + 1) / count;
        platform::Node& button = buttonContainer->AddChild(entries[i].caption);
        Stretch(button, {0.0f, bottom + 0.01f}, {1.0f, top - 0.01f});
        auto& image = button.Add<platform::Image2D>();
        image.color = platform::Color::Rgb(0x2e4a7a);
        auto& click = button.Add<ClickAction>();
        // The member pointer is copied into the closure because the table is local to Start and
        // gone by the time of a click.
        click.action = [this, action = entries[i].action] { (this->*action)(); };
        platform::Node& label = button.AddChild("Label");
        Stretch(label, {0, 0}, {1, 1});
        auto& text = label.Add<platform::Text>();
        text.text = entries[i].caption;
        text.fontSize = 34;
        text.color = platform::Color{1, 1, 1, 1};
    }
    logContainer = &panel.AddChild("Log");
    Stretch(*logContainer, {0.03f, 0.02f}, {0.97f, 0.43f});
    auto& text = logContainer->Add<platform::Text>();
    text.fontSize = 26;
    text.color = platform::Color{0.8f, 1, 0.8f, 1};
    text.align = platform::TextAlign::Left;
    text.valign = platform::TextVAlign::Bottom;
    text.wrap = true;
    // Must be set before the first AppendLog, which writes to the screen only through this
    // pointer.
    logText = &text;
    AppendLog(testing_messages::kLogStarted);
    // Hidden until the key is pressed. Update runs on the parent node, so it still hears the key
    // while the panel is inactive.
    panel.SetActive(false);
}

void AdvertisementTesting::Update(float) {
    if (!platform::Input::GetKeyDown("F9")) return;
    if (platform::Node* panel = node().Find("Panel")) panel->SetActive(!panel->activeSelf());
}

void AdvertisementTesting::AppendLog(const std::string& line) {
    // log_ holds the whole text and the screen gets a full copy. The line break goes in front, so
    // the text begins with an empty line, and it grows until ClearLog.
    log_ += "\n" + line;
    if (logText) logText->text = log_;
}

void AdvertisementTesting::ToggleButtons() {
    if (buttonContainer) buttonContainer->SetActive(!buttonContainer->activeSelf());
}
void AdvertisementTesting::ToggleLog() {
    if (logContainer) logContainer->SetActive(!logContainer->activeSelf());
}
void AdvertisementTesting::ClearLog() {
    // Both copies are emptied; if log_ were kept, the next AppendLog would bring the old lines
    // back.
    log_.clear();
    if (logText) logText->text.clear();
}

void AdvertisementTesting::TestInterstitial() {
    AppendLog(testing_messages::kTestInterstitial);
    // The result may arrive after the panel is destroyed, for instance on a scene change or from a
    // late network answer. The weak pointer keeps the callback from prolonging the panel's life,
    // and a failed lock drops the result.
    std::weak_ptr<platform::Behaviour> weak = weak_from_this();
    AdvertisementManager::ShowInterstitial(
        0,
        [weak](AdResult result) {
            if (auto self = weak.lock())
                static_cast<AdvertisementTesting*>(self.get())
                    ->AppendLog(std::string(testing_messages::kInterstitialResult) + AdResultName(result));
        },
        InterstitialKind::Any);
}

void AdvertisementTesting::TestRewarded() {
    AppendLog(testing_messages::kTestRewarded);
    std::weak_ptr<platform::Behaviour> weak = weak_from_this();
    AdvertisementManager::ShowRewardedVideo([weak](AdResult result, std::string type, double amount) {
        auto self = weak.lock();
        if (!self) return;
        std::ostringstream line;
        line << testing_messages::kRewardedResult << AdResultName(result) << " // type : " << type
             << " // amount : " << amount;
        static_cast<AdvertisementTesting*>(self.get())->AppendLog(line.str());
    });
}

void AdvertisementTesting::TestShowBanner() {
    AppendLog(testing_messages::kShowBanner);
    AdvertisementManager::ShowBanner();
}

void AdvertisementTesting::TestHideBanner() {
    AppendLog(testing_messages::kHideBanner);
    AdvertisementManager::HideBanner();
}

void AdvertisementTesting::TestMediation() { AdvertisementManager::ShowAdvertisementTest(0); }

// Replaces the running ad manager with a new one. The old node is destroyed immediately, not at a
// later point, so that two managers do not exist side by side when the new one is added. Without a
// "Managers(Clone)" node no new manager is made.
void AdvertisementTesting::Reset() {
    AppendLog(testing_messages::kReset);
    platform::World& world = platform::World::Get();
    if (platform::Node* old = world.FindByName("Advertisement")) platform::DestroyImmediate(*old);
    platform::Node* managers = world.FindByName("Managers(Clone)");
    if (!managers) return;
    platform::Node& fresh = managers->AddChild("Advertisement");
    fresh.Add<AdvertisementManager>();
}

void AddAdvertisementTesting(platform::Node&) {
    if (!AdvertisementManager::DebugBuild()) return;
    platform::World& world = platform::World::Get();
    platform::Node& root = world.CreateRoot("AdvertisementTesting");
    world.DontDestroyOnLoad(root);
    auto& canvas = root.Add<platform::Canvas>();
    canvas.sortingOrder = 29000; // over the game, under the network's own ad
    canvas.Refresh();
    // Added last, when the canvas that draws the panel is already on the node.
    root.Add<AdvertisementTesting>();
}

} // namespace framework
