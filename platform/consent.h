#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The consent states the package keeps per consent identifier and for the terms of service.
enum class ConsentState { Unknown = 0, No = 1, Yes = 2 };

// Whether consent rules apply: the build's region, unless the command line says otherwise.
enum class ConsentRegion { Eu, Other };

// One section of the consent-settings dialog.
struct ConsentSection {
    enum class Kind { Toggle, Button };
    Kind kind = Kind::Toggle;
    std::string identifier; // the consent a toggle stores its answer under
    std::string title;
    std::string description;
    bool initiallyOn = true;        // toggles
    std::string buttonLabel;        // buttons
    std::function<void()> onButton; // buttons
};

struct ConsentLink {
    std::string title;
    std::string url;
};

struct TermsDialogRequest {
    std::string termsLink;
    std::string privacyLink;
    std::function<void()> onClosed; // after the terms state is stored
};

struct ConsentDialogRequest {
    std::vector<ConsentSection> sections;
    std::vector<ConsentLink> privacyLinks;
    std::function<void()> onClosed; // after the toggles' answers are stored
};

// What the dialogs look like is the game's business: it installs a presenter that shows each dialog and
// reports the player's answers back through the two Answer functions.
class ConsentPresenter {
public:
    virtual ~ConsentPresenter() = default;
    virtual void ShowTerms(const TermsDialogRequest& request) = 0;
    virtual void ShowConsent(const ConsentDialogRequest& request) = 0;
};

// Our stand-in for a phone's consent-dialog package: it knows whether consent rules apply to this player,
// keeps the consent states and the terms-of-service state in "consent.json" in the data folder (written
// atomically on every change; a damaged file is logged and read as all Unknown, and the next change replaces
// it), and shows the terms and consent dialogs through the installed presenter. Main thread only, except
// the plain queries, which may be asked from any thread.
class ConsentPackage {
public:
    static constexpr const char* kFileName = "consent.json";

    // Reads the states kept in this folder (the program calls it once at start). An empty path keeps them in
    // memory only. Forgets any open dialog.
    static void Open(const std::filesystem::path& folder);
    // True when a file of answers was found (damaged or not) by the last Open.
    static bool HadStoredAnswers();

    static ConsentRegion BuildRegion();
    // Overrides the build's region for this run; nullopt goes back to the build's.
    static void SetRegion(std::optional<ConsentRegion> region);
    static bool IsApplicable();

    static ConsentState GetConsent(const std::string& identifier);
    static void SetConsent(const std::string& identifier, ConsentState state);
    static ConsentState TermsState();
    static void SetTermsState(ConsentState state);

    // Shows a dialog through the presenter; without one the dialog closes at once with nothing answered.
    static void ShowTermsDialog(TermsDialogRequest request);
    static void ShowConsentDialog(ConsentDialogRequest request);
    static bool DialogShowing();

    // The presenter calls these when the player closes a dialog. Nothing happens without an open dialog
    // of that kind.
    static void AnswerTerms(bool accepted);
    // The toggles' final positions by identifier; toggles missing from the map keep their initial position.
    static void AnswerConsent(const std::map<std::string, bool>& toggles);

    static void SetPresenter(ConsentPresenter* presenter);

    // The consent-settings dialog for a settings window that sits below the framework: the framework
    // installs what opens it; OpenConsentSettings answers false when nothing is installed or the rules do
    // not apply to this player (the caller then need not offer the control).
    static void SetConsentSettingsOpener(std::function<void()> opener);
    static bool OpenConsentSettings();

    static const char* StateName(ConsentState state); // "Unknown", "No", "Yes"
};

} // namespace platform
