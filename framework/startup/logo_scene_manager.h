#pragma once

#include "framework/startup/orvik_settings.h"
#include "platform/audio.h"
#include "platform/scene.h"
#include "platform/scoped_instance.h"
#include "platform/world.h"

#include <functional>
#include <optional>
#include <string>

namespace framework {

// Where the start-up stands (the `boot` member of the script state).
enum class BootStep { Logo, Splash, Consent, Managers, Game };

// The start-up scene's controller: the maker's logo with its sound, an optional splash panel, the consent
// prompt, then the managers object under this controller (which lives for the whole run) and the game's
// first scene. It owns the framework's settings record; managers find it above them.
class LogoSceneManager : public platform::Behaviour {
public:
    std::string ManagersPrefab = "Managers";     // template name
    std::optional<OrvikSettings> _settings;      // the resolved record (cache)
    std::optional<OrvikSettings> settings_Zentu; // linked explicitly; wins over the resource
    platform::Image2D* backgroundImage = nullptr;
    platform::Image2D* logoImage = nullptr;
    platform::AudioSource* audioSource = nullptr;
    bool yaLanzado = false;

    static inline LogoSceneManager* instance = nullptr;

    // The record: the cache, else the linked one, else the resource "ZentuSettings". When none can be had the
    // error is logged and the program asked to quit with exit code -1; the answer is then null.
    const OrvikSettings* settings();
    const std::string& sceneToLoad() { return settings()->sceneToLoad; }
    int animationTime() { return settings()->animationTime; }
    bool encryptedPlayerPrefs() { return settings()->encryptedPlayerPrefs; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // What the controller does on creation, once the scene has linked its parts: the store's security mode
    // from the record, the record's pictures on the background and logo, the logo sound in the source.
    void Prepare();

    void LoadSplash();
    void LoadGDPR();
    void TermsOfServiceDialogClosed();
    void LoadScene();
    void LoadTransparency();
    void OnAuthorizationRequestDone(int status);
    // Runs one of the steps above by name after a delay in seconds.
    void Invoke(const std::string& step, double seconds);

    BootStep step() const { return step_; }
    // The whole sequence at once, without waits or prompts (a skipped intro): called outside a frame it
    // leaves the game's scene loaded when it returns.
    void SkipIntro();

private:
    bool introSkipped_ = false;
    void RunStep(const std::string& step);
    BootStep step_ = BootStep::Logo;
    platform::NodeRef splash_;
    platform::AudioSource ownAudio_;
    platform::ScopedInstance<LogoSceneManager> instanceView_{instance, this};
};

// Plays the logo sound from the logo animation.
class AnimationEvent : public platform::Behaviour {
public:
    platform::AudioSource* audioSource = nullptr;
    void PlayLogoSound();
};

// The version label: product name, " v", version, " ", and the copyright notice on a second line when it
// is linked to the start-up controller.
class Version : public platform::Behaviour {
public:
    LogoSceneManager* logoSceneManager = nullptr;
    void Start() override;
    static std::string Label(const LogoSceneManager* manager);
};

// The settings record of the start-up controller above a node; null when there is none above it.
const OrvikSettings* FindOrvikSettings(const platform::Node& node);

// Reads the resource "ZentuSettings": the record, or the lines to log ("... cannot read FIELD", then
// "Zentu Settings not found!").
OrvikSettings::ReadResult LoadZentuSettings();

// Pieces of the managers object: each service adds its manager when the object is built (in the order they
// were added), reading its switches from the settings record.
using ManagersPart = std::function<void(platform::Node& managers, const OrvikSettings& settings)>;
void AddManagersPart(const std::string& name, ManagersPart part);

struct StartupOptions {
    // Skip the timers and the consent prompt (a script run, or --skip-intro): the answers stay as stored,
    // and in a folder that has none the consent rules are taken as not applying.
    bool skipIntro = false;
    bool regionGiven = false; // --consent-region was given; it holds even when skipping
};

// Builds the start-up scene: the persistent controller object with its background, logo, version label
// and consent managers. A linked record wins over the resource.
LogoSceneManager& BuildStartupScene(platform::World& world, std::optional<OrvikSettings> linked = std::nullopt);

// Runs the start-up controller's sequence at once (see LogoSceneManager::SkipIntro).
void SkipStartup();

// Registers the scene "Logo", the managers template and the script additions (`boot` state member).
void RegisterStartupScene(StartupOptions options);
inline constexpr const char* kStartupSceneName = "Logo";

namespace startup_messages {
inline constexpr const char* kLoadGdpr = "LoadGDPR";
inline constexpr const char* kLoadTransparency = "LoadTransparency NUEVO";
inline constexpr const char* kAuthorizationDone = "OnAuthorizationRequestDone llamamos GDPR";
} // namespace startup_messages

} // namespace framework
