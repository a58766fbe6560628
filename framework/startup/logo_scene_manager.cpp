/*
 * Builds the start-up scene and drives the game from logo to first game scene. BuildStartupScene
 * creates the overlay, the consent managers and the LogoSceneManager, which moves through Logo, an
 * optional Splash, Consent, Managers and Game; timed moves go through Invoke, which names the next
 * step for RunStep. The steps share one settings object, loaded lazily by settings(), and stop
 * when it is missing. The managers object is built under the controller from parts added with
 * AddManagersPart. RegisterStartupScene has to run before the scene is loaded, since it registers
 * the scene, the templates and the script commands.
 */
#include "framework/startup/logo_scene_manager.h"

#include "framework/localization/localization_manager.h"
#include "framework/services/components.h"
#include "framework/services/message_manager.h"
#include "framework/startup/consent_dialogs.h"
#include "framework/startup/gdpr_manager.h"
#include "framework/uikit/orvik_toast.h"
#include "framework/uikit/ui_animation.h"
#include "platform/consent.h"
#include "platform/content.h"
#include "platform/device.h"
#include "platform/error.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/raster/canvas.h"
#include "platform/routine.h"
#include "platform/script.h"
#include "platform/templates.h"
#include "platform/world.h"
#include "storage/player_prefs.h"
#include "ui/ui_kit.h"

#include <cmath>
#include <utility>
#include <vector>

namespace framework {

using platform::Log;
using platform::Node;

namespace {

constexpr int kStartupSortingOrder = 900; // above the game's canvases: the toast and consent dialogs sit here
constexpr const char* kBootStateMember = "boot";

// The list is created on first use, so parts can be added from other static initialisers whatever
// order those run in.
std::vector<std::pair<std::string, ManagersPart>>& Parts() {
    static std::vector<std::pair<std::string, ManagersPart>> parts;
    return parts;
}

StartupOptions& Options() {
    static StartupOptions options;
    return options;
}

const char* StepName(BootStep step) {
    switch (step) {
    case BootStep::Logo: return "logo";
    case BootStep::Splash: return "splash";
    case BootStep::Consent: return "consent";
    case BootStep::Managers: return "managers";
    case BootStep::Game: return "game";
    }
    return "logo";
}

platform::Json BootState() {
    using platform::ConsentPackage;
    LogoSceneManager* manager = LogoSceneManager::instance;
    // With no controller alive the step reads as "game", so a game scene started without the
    // start-up scene looks finished to scripts.
    return {{"step", StepName(manager ? manager->step() : BootStep::Game)},
            {"consent",
             {{"ads", static_cast<int>(ConsentPackage::GetConsent(GDPRManager::ADS_CONSENT))},
              {"analytics", static_cast<int>(ConsentPackage::GetConsent(GDPRManager::ANALYTICS_CONSENT))},
              {"terms", static_cast<int>(ConsentPackage::TermsState())}}}};
}

// --- the start-up scene's own pictures and sound, painted and synthesised here ---

platform::SpritePtr BackgroundSprite() {
    using namespace platform::raster;
    return platform::Sprite::Make("startup/background", [](int w, int h) {
        platform::Image image(w, h);
        Canvas c(image);
        // The gradient's centre is at most 0.55 of the diagonal away from a corner, so a radius of
        // 0.6 reaches past all four. On a 1000 by 1000 picture that is about 849 against 743.
        float r = std::hypot(static_cast<float>(w), static_cast<float>(h)) * 0.6f;
        c.Fill(Path().AddRect({0, 0, static_cast<float>(w), static_cast<float>(h)}),
               Paint::Radial({w * 0.5f, h * 0.45f}, {r, r},
                             {{0, platform::Color::Rgb(0x1f6b4a)}, {1, platform::Color::Rgb(0x082a1c)}}));
        return image;
    });
}

// The maker's mark: a card standing on a pyramid of seven pips.
platform::SpritePtr LogoSprite() {
    using namespace platform::raster;
    return platform::Sprite::Make(
        "startup/logo",
        [](int w, int h) {
            platform::Image image(w, h);
            Canvas c(image);
            // Side of the largest centred square; everything below is a fraction of it, so the
            // mark keeps its proportions. At 200 by 100, s is 100, ox is 50 and oy is 0.
            float s = std::min(w / 1.0f, h / 1.0f);
            float ox = (w - s) * 0.5f, oy = (h - s) * 0.5f;
            Box card{ox + s * 0.28f, oy + s * 0.06f, s * 0.44f, s * 0.6f};
            c.FillShadow(Path().AddRoundedRect(card, s * 0.05f), platform::Color{0, 0, 0, 0.5f}, s * 0.03f,
                         {0, s * 0.015f});
            c.Fill(Path().AddRoundedRect(card, s * 0.05f),
                   Paint::Linear({0, card.y}, {0, card.y + card.h},
                                 {{0, platform::Color::Rgb(0xfffdf6)}, {1, platform::Color::Rgb(0xe9e2cf)}}));
            c.Stroke(Path().AddRoundedRect(card, s * 0.05f), {.width = s * 0.012f},
                     Paint::Solid(platform::Color::Rgb(0xd4af37)));
            // A heart in the card's middle.
            float hx = card.x + card.w * 0.5f, hy = card.y + card.h * 0.46f, hr = s * 0.075f;
            // Two circles form the lobes and a triangle the point, all in one path so that a
            // single fill paints them.
            Path heart;
            heart.AddCircle({hx - hr * 0.55f, hy - hr * 0.2f}, hr * 0.62f);
            heart.AddCircle({hx + hr * 0.55f, hy - hr * 0.2f}, hr * 0.62f);
            heart.MoveTo({hx - hr * 1.12f, hy});
            heart.LineTo({hx + hr * 1.12f, hy});
            heart.LineTo({hx, hy + hr * 1.25f});
            heart.Close();
            c.Fill(heart, Paint::Solid(platform::Color::Rgb(0xc8102e)));
            // The pyramid: rows of 1, 2, 3 ... pips under the card.
            float pip = s * 0.035f;
            for (int row = 0; row < 3; ++row)
                for (int i = 0; i <= row + 1; ++i) {
                    // Row r holds r + 2 pips, centred by taking half the row's width off the
                    // index. Row 0 puts its two at -1.3 and +1.3 pip radii from the middle, row 1
                    // its three at -2.6, 0 and +2.6. The 2.6 step leaves 0.6 of a radius between
                    // neighbours.
                    float x = ox + s * 0.5f + (i - (row + 1) * 0.5f) * pip * 2.6f;
                    float y = oy + s * 0.74f + row * pip * 2.4f;
                    c.Fill(Path().AddCircle({x, y}, pip),
                           Paint::Solid(row % 2 ? platform::Color::Rgb(0xd4af37) : platform::Color::Rgb(0xf3e9c9)));
                }
            return image;
        },
        1.0f);
}

platform::AudioClip LogoChime() {
    // Three rising bell tones, each fading out: 1.4 s.
    constexpr double kNotes[] = {523.25, 659.25, 783.99};
    const int rate = platform::kAudioSampleRate;
    std::vector<float> samples(static_cast<size_t>(rate * 1.4), 0.0f);
    for (int n = 0; n < 3; ++n) {
        // The notes start at 0, 0.16 and 0.32 s and each rings to the end of the buffer, so they
        // overlap and are summed.
        size_t start = static_cast<size_t>(rate * 0.16 * n);
        for (size_t i = start; i < samples.size(); ++i) {
            double t = static_cast<double>(i - start) / rate;
            double tone = std::sin(2 * M_PI * kNotes[n] * t) + 0.3 * std::sin(4 * M_PI * kNotes[n] * t);
            // The last factor ramps up over the first 5 ms, which avoids a click at the note's
            // start. The decay leaves about 3% of the last note after its 1.08 s. Even if all
            // peaks met, the sum would stay at 3 x 0.22 x 1.3 = 0.86, below clipping.
            samples[i] += static_cast<float>(0.22 * tone * std::exp(-3.2 * t) * std::min(1.0, t * 200));
        }
    }
    return platform::AudioClip("LogoChime", platform::AudioChannels::Mono, std::move(samples));
}

platform::SpritePtr NamedSprite(const std::string& name) {
    // An empty name means no picture was asked for and passes silently; an unknown one is logged.
    // Callers get null either way.
    if (name.empty()) return nullptr;
    if (name == "LogoBackground") return BackgroundSprite();
    if (name == "CardeliaLogo") return LogoSprite();
    Log::Warning("Start-up picture not known: " + name);
    return nullptr;
}

platform::AudioClip NamedClip(const std::string& name) {
    if (name.empty()) return {};
    if (name == "LogoChime") return LogoChime();
    Log::Warning("Start-up sound not known: " + name);
    return {};
}

} // namespace

LogoSceneManager& BuildStartupScene(platform::World& world, std::optional<OrvikSettings> linked) {
    Node& root = world.CreateRoot("LogoSceneManager");
    auto& canvas = root.Add<platform::Canvas>();
    canvas.sortingOrder = kStartupSortingOrder;
    canvas.Refresh();
    // The controller must outlive the scene change it triggers in LoadScene, as its overlay is
    // still used over the game.
    world.DontDestroyOnLoad(root);

    Node& background = root.AddChild("Background");
    ui::kit::Stretch(background);
    background.rect.sizeDelta = {400, 400}; // past the edges at every window shape
    auto& backgroundImage = background.Add<platform::Image2D>();
    backgroundImage.color = platform::Color::Rgb(0x0b3d2a);

    Node& logo = root.AddChild("Logo");
    ui::kit::Place(logo, {0.5f, 0.5f}, {0, 60}, {520, 520});
    auto& logoImage = logo.Add<platform::Image2D>();
    logoImage.raycastTarget = false;
    Node& name = ui::kit::AddText(logo, "Studio", "CARDELIA GAMES", 64, platform::Color::Rgb(0xf3e9c9), true);
    ui::kit::Place(name, {0.5f, 0.0f}, {0, -70}, {900, 90});

    Node& version = ui::kit::AddText(root, "Version", "", 18, platform::Color{1, 1, 1, 0.7f});
    ui::kit::Place(version, {0.5f, 0.0f}, {0, 40}, {900, 60});

    // The controller's own object also carries the consent managers, so the prompt can run before the
    // managers object exists.
    root.Add<GDPRManager>();
    root.Add<TransparencyManager>();
    auto& manager = root.Add<LogoSceneManager>();
    // Linked settings and image pointers must be set before Prepare: it makes the first settings()
    // call, whose result is cached, and fills the images it is given. It also uses audioSource,
    // which Awake sets.
    manager.settings_Zentu = std::move(linked);
    manager.backgroundImage = &backgroundImage;
    manager.logoImage = &logoImage;
    manager.Prepare();
    version.Add<Version>().logoSceneManager = &manager;

    // The logo fades and grows in; the sound comes with it.
    auto& event = logo.Add<AnimationEvent>();
    event.audioSource = manager.audioSource;
    auto& group = logo.Add<platform::CanvasGroup>();
    // Starts invisible, so the logo doesn't flash at full strength before the fade takes over.
    group.alpha = 0.0f;
    UIAnimation& fade = UIAnimation::Alpha(logo, 0.0f, 1.0f, 0.8f);
    fade.style = UIAnimation::Style::EaseOut;
    fade.destroyOnFinish = false;
    fade.playOnStart = true;
    UIAnimation& grow = UIAnimation::ScaleX(logo, 0.85f, 1.0f, 0.8f);
    grow.style = UIAnimation::Style::EaseOut;
    grow.playOnStart = true;
    UIAnimation& growY = UIAnimation::ScaleY(logo, 0.85f, 1.0f, 0.8f);
    growY.style = UIAnimation::Style::EaseOut;
    growY.playOnStart = true;
    platform::NodeRef logoRef = logo.Ref();
    platform::StartRoutine(&event, [](AnimationEvent* self) -> platform::Routine {
        // The sound's moment in the logo animation: when the card has nearly come up.
        co_await platform::Wait(0.3);
        self->PlayLogoSound();
    }(&event));
    return manager;
}

namespace {

void BuildManagers(Node& root) {
    // Settings are looked up through the parents, which works because the controller creates this
    // object beneath itself. Without them the dispatcher and localization manager are still made,
    // but no registered part is run.
    const OrvikSettings* settings = FindOrvikSettings(root);
    Node& dispatcher = root.AddChild("Dispatcher");
    dispatcher.Add<DispatcherComponent>();
    Node& localization = root.AddChild("LocalizationManager");
    auto& manager = localization.Add<LocalizationManager>();
    if (settings) {
        manager.localizationFile = settings->localizationFile;
        manager.localizationLanguage = settings->localizationLanguage;
        for (const LocalizedFont& font : settings->localizedFonts)
            manager.localizedFonts.push_back({font.language, font.font});
    }
    if (!settings) return;
    for (const auto& [name, part] : Parts()) part(root, *settings);
}

} // namespace

// --- settings ---

OrvikSettings::ReadResult LoadZentuSettings() {
    OrvikSettings::ReadResult result;
    // Looking the record up first tells a missing one from one that exists but can't be read.
    std::optional<std::filesystem::path> found = platform::Content::Find(kZentuSettingsResource);
    if (!found) {
        result.error = startup_messages::kSettingsNotFound;
        return result;
    }
    try {
        result = OrvikSettings::FromJson(platform::Content::LoadJson(kZentuSettingsResource));
    } catch (const platform::GameError& error) {
        result.error = error.what();
    }
    // A read failure keeps its own message and gets the not-found text as a further line;
    // settings() later logs the lines one by one.
    if (!result.settings && result.error != startup_messages::kSettingsNotFound)
        result.error += std::string("\n") + startup_messages::kSettingsNotFound;
    return result;
}

// Tries the cached copy, then the linked settings, then the content record. Failure logs the
// reason, asks the application to quit and returns null, so callers must check. Nothing is cached
// in that case, and a further call tries again.
const OrvikSettings* LogoSceneManager::settings() {
    if (_settings) return &*_settings;
    if (settings_Zentu) {
        _settings = settings_Zentu;
        return &*_settings;
    }
    OrvikSettings::ReadResult read = LoadZentuSettings();
    if (!read.settings) {
        size_t start = 0;
        // Splits at line breaks. For "a\nb" it logs "a", moves start to 2, logs "b", and then
        // start is 4, past the size of 3, which ends the loop.
        while (start <= read.error.size()) {
            size_t end = read.error.find('\n', start);
            if (end == std::string::npos) end = read.error.size();
            Log::Error(read.error.substr(start, end - start));
            start = end + 1;
        }
        platform::Application::Quit(-1);
        return nullptr;
    }
    _settings = std::move(read.settings);
    return &*_settings;
}

const OrvikSettings* FindOrvikSettings(const Node& node) {
    LogoSceneManager* manager = node.GetInParent<LogoSceneManager>();
    return manager ? manager->settings() : nullptr;
}

// --- the sequence ---

void LogoSceneManager::Awake() {
    audioSource = &ownAudio_;
    // Makes the boot state visible to scripts for as long as the controller lives; OnDestroy
    // removes it under the same name.
    platform::ScriptState::Add(kBootStateMember, BootState);
}

void LogoSceneManager::Prepare() {
    const OrvikSettings* s = settings();
    if (!s) return;
    // Set while the scene is being built, well before the managers step creates the parts that may
    // use stored preferences.
    Quorvel::PlayerPrefs::EnableEncryption(s->encryptedPlayerPrefs);
    if (backgroundImage) {
        // Hidden while pictures and sound are exchanged and shown again at the end, with or
        // without a picture.
        backgroundImage->enabled = false;
        // The plain colour stands in until a picture is named; a picture is shown untinted.
        if (auto sprite = NamedSprite(s->logoBackgroundSprite)) {
            backgroundImage->sprite = sprite;
            backgroundImage->color = platform::Color{1, 1, 1, 1};
        }
    }
    if (logoImage) {
        logoImage->sprite = NamedSprite(s->logoCorporationSprite);
        logoImage->preserveAspect = true;
    }
    audioSource->SetClip(NamedClip(s->logoSoundClip));
    if (backgroundImage) backgroundImage->enabled = true;
}

void LogoSceneManager::Start() {
    const OrvikSettings* s = settings();
    // If SkipIntro ran before the first Start, it has already made the toast and moved on, so
    // doing it here would repeat both.
    if (!s || introSkipped_) return;
    if (!s->ToastPrefab.empty()) platform::Templates::Instantiate(s->ToastPrefab, node());
    // With no scene to load the sequence rests at the logo.
    if (s->sceneToLoad.empty()) return;
    if (Options().skipIntro) {
        LoadGDPR();
        return;
    }
    // With a splashPanel and an animationTime of 2, LoadSplash runs after 2 s; without a panel
    // LoadGDPR runs at that moment instead.
    Invoke(s->splashPanel.empty() ? "LoadGDPR" : "LoadSplash", s->animationTime);
}

// Leaves the logo early but still goes through LoadGDPR, so a player with undecided consents is
// asked unless the skipIntro option is set. Calls after the Logo step, or a second call, do
// nothing.
void LogoSceneManager::SkipIntro() {
    const OrvikSettings* s = settings();
    if (!s || introSkipped_ || step_ != BootStep::Logo) return;
    introSkipped_ = true;
    if (!s->ToastPrefab.empty()) platform::Templates::Instantiate(s->ToastPrefab, node());
    if (s->sceneToLoad.empty()) return;
    LoadGDPR();
}

void SkipStartup() {
    if (LogoSceneManager* manager = LogoSceneManager::instance) manager->SkipIntro();
}

void LogoSceneManager::OnDestroy() {
    // A controller that does not hold the instance leaves the script member alone, since it
    // belongs to the one that does.
    if (instanceView_.Holds()) {
        instanceView_.Release();
        platform::ScriptState::Remove(kBootStateMember);
    }
}

void LogoSceneManager::Invoke(const std::string& step, double seconds) {
    // The values go in as parameters because a coroutine copies those into its own frame. Captures
    // would live in the temporary lambda, which is gone by the time the wait ends.
    StartRoutine(this, [](LogoSceneManager* self, std::string step, double seconds) -> platform::Routine {
        // No wait at all still leaves the step to the next frame.
        if (seconds > 0) co_await platform::Wait(seconds);
        else co_await platform::NextFrame();
        self->RunStep(step);
    }(this, step, seconds));
}

// Strings given to Invoke must match one of these names exactly; anything else is logged and the
// sequence goes no further.
void LogoSceneManager::RunStep(const std::string& step) {
    if (step == "LoadSplash") LoadSplash();
    else if (step == "LoadGDPR") LoadGDPR();
    else if (step == "TermsOfServiceDialogClosed") TermsOfServiceDialogClosed();
    else if (step == "LoadScene") LoadScene();
    else Log::Error("LogoSceneManager has no step " + step);
}

void LogoSceneManager::LoadSplash() {
    const OrvikSettings* s = settings();
    if (!s) return;
    step_ = BootStep::Splash;
    // The panel becomes a sibling of the background, or a child of the controller when there is no
    // background or it has no parent.
    Node* parent = backgroundImage ? backgroundImage->node().parent() : &node();
    Node* panel = platform::Templates::Instantiate(s->splashPanel, parent ? *parent : node());
    if (!panel) {
        Invoke("LoadGDPR", s->animationTime);
        return;
    }
    splash_ = panel->Ref();
    // A panel with a button waits for the player without a time limit. A panel without one moves
    // on after animationTime, just as a missing template does.
    std::vector<ui::Button*> buttons = panel->GetAllInChildren<ui::Button>();
    if (buttons.empty()) {
        Invoke("LoadGDPR", s->animationTime);
        return;
    }
    platform::NodeRef self = node().Ref();
    // The button's own handler is kept and run first. LoadGDPR changes the step to Consent, so a
    // second press fails the Splash test and can't start the consent step twice.
    auto previous = buttons.front()->onClick;
    buttons.front()->onClick = [this, self, previous] {
        if (previous) previous();
        if (self.lock() && Alive() && step_ == BootStep::Splash) LoadGDPR();
    };
}

void LogoSceneManager::LoadGDPR() {
    Log::Info(startup_messages::kLoadGdpr);
    step_ = BootStep::Consent;
    platform::NodeRef self = node().Ref();
    // All ways out of this step end in this one callback. When the consents are already decided,
    // TryShowGDPRConsent calls it at once, so the managers step runs before LoadGDPR returns. The
    // weak reference covers a dialog that closes after the controller is gone.
    auto closed = [this, self] {
        if (self.lock() && Alive()) TermsOfServiceDialogClosed();
    };
    if (Options().skipIntro) {
        // The prompt is skipped; the answers stay as the package has them.
        closed();
        return;
    }
    GDPRManager* consent = GDPRManager::Instance;
    if (!consent) {
        closed();
        return;
    }
    consent->TryShowGDPRConsent(closed);
}

void LogoSceneManager::TermsOfServiceDialogClosed() {
    step_ = BootStep::Managers;
    // Created under the controller's node so that BuildManagers finds the settings above it. A
    // missing template is logged and the game still loads.
    if (!platform::Templates::Instantiate(ManagersPrefab, node())) Log::Error("No managers template " + ManagersPrefab);
    if (Options().skipIntro) LoadScene();
    else Invoke("LoadScene", 1.0);
}

void LogoSceneManager::LoadScene() {
    const OrvikSettings* s = settings();
    // yaLanzado makes this a one-time step, so a repeated request can't load the game scene again.
    if (yaLanzado || !s || s->sceneToLoad.empty()) return;
    MessageManager::main().PostNotification(message_ids::kTrackBase);
    platform::World::Get().LoadScene(s->sceneToLoad);
    yaLanzado = true;
    step_ = BootStep::Game;
    // The controller stays for the whole run; its logo goes, its overlay (toast, dialogs) stays over the game.
    for (const char* name : {"Background", "Logo", "Version"})
        if (Node* part = node().Find(name)) part->SetActive(false);
    // The splash is held weakly, so this is skipped when none was made or it is already gone.
    if (auto splash = splash_.lock()) platform::Destroy(*splash);
}

void LogoSceneManager::LoadTransparency() { Log::Info(startup_messages::kLoadTransparency); }

// The status is not looked at: whatever the answer, the sequence goes on to the consent step.
void LogoSceneManager::OnAuthorizationRequestDone(int /*status*/) {
    Log::Info(startup_messages::kAuthorizationDone);
    LoadGDPR();
}

void AnimationEvent::PlayLogoSound() {
    if (audioSource) audioSource->Play();
}

std::string Version::Label(const LogoSceneManager* manager) {
    std::string label = platform::Application::ProductName() + " v" + platform::Application::Version() + " ";
    if (manager && manager->_settings) label += "\n" + manager->_settings->copyrightNotice;
    return label;
}

void Version::Start() {
    platform::Text* text = node().text();
    if (!text) return;
    // Called for its effect: it fills the cache that Label reads.
    if (logoSceneManager) logoSceneManager->settings();
    text->text = Label(logoSceneManager);
    text->fontSize = 18;
}

void AddManagersPart(const std::string& name, ManagersPart part) {
    // A known name has its builder replaced in place, so it keeps its turn: adding A, B and then A
    // again still builds A before B. Parts added after the managers object is built wait for the
    // next build.
    for (auto& [existing, builder] : Parts())
        if (existing == name) {
            builder = std::move(part);
            return;
        }
    Parts().emplace_back(name, std::move(part));
}

void RegisterStartupScene(StartupOptions options) {
    // Stored first, because the controller's steps read the options later, when the scene runs.
    Options() = options;
    using platform::ConsentPackage;
    // The region is set just for a run that skips the intro with no region given and no stored
    // answers; a given region or earlier answers are left as they are.
    if (options.skipIntro && !options.regionGiven && !ConsentPackage::HadStoredAnswers())
        ConsentPackage::SetRegion(platform::ConsentRegion::Other);
    // No linked settings are passed here, so the controller reads them from content.
    platform::World::RegisterScene(kStartupSceneName, [](platform::World& world) { BuildStartupScene(world); });
    platform::Templates::Register("Managers", BuildManagers);
    OrvikToast::RegisterTemplate();
    ConsentDialogs::Install();
    ConsentPackage::SetConsentSettingsOpener([] { ShowGdprSeleccionar(); });
    platform::ScriptCommands::Register("bootstate", [](platform::ScriptContext& context,
                                                       const std::vector<std::string>& args) {
        if (!args.empty()) throw platform::ScriptError("bootstate takes no arguments");
        // Without waiting for the game: the start-up's own state, the open consent dialog and the links opened.
        ConsentDialogs* dialogs = ConsentDialogs::Installed();
        context.PrintLine(platform::WriteJson(platform::Json{{kBootStateMember, BootState()},
                                                             {"dialog", dialogs ? dialogs->OpenDialog() : ""},
                                                             {"links", platform::Application::OpenedUrls()}}));
    });
    platform::ScriptCommands::Register("consentsettings", [](platform::ScriptContext&,
                                                             const std::vector<std::string>& args) {
        if (!args.empty()) throw platform::ScriptError("consentsettings takes no arguments");
        if (!platform::ConsentPackage::OpenConsentSettings())
            throw platform::ScriptError("the consent rules do not apply to this player");
    });
    platform::ScriptCommands::Register("toast", [](platform::ScriptContext&, const std::vector<std::string>& args) {
        if (args.size() != 1) throw platform::ScriptError("toast takes one message");
        if (!OrvikToast::instance) throw platform::ScriptError("no toast on screen");
        OrvikToast::instance->TestMessage(args[0]);
    });
}

} // namespace framework
