/*
 * Keeps the player's terms and consent answers in one mutex-guarded record, mirrors them to a
 * file, and runs the dialogs that ask for them. A Show call stores its request, marks that dialog
 * open and hands it to the presenter; the matching Answer call checks the mark, stores and saves
 * the answers, then runs the request's onClosed. Presenter calls and callbacks run with the mutex
 * released, because they may call straight back into these functions. Open has to come first for
 * answers to reach the file.
 */
#include "platform/consent.h"

#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"

#include <mutex>
#include <utility>

#ifndef CARDELIA_CONSENT_REGION
#define CARDELIA_CONSENT_REGION "eu"
#endif

namespace platform {
namespace {

enum class OpenDialog { None, Terms, Consent };

struct Package {
    std::mutex mutex; // the plain queries may come from an ad or analytics thread
    std::filesystem::path file;
    bool hadStored = false;
    // Empty means the build's region applies. Open leaves this and the presenter alone.
    std::optional<ConsentRegion> region;
    ConsentState terms = ConsentState::Unknown;
    std::map<std::string, ConsentState> consents;

    OpenDialog dialog = OpenDialog::None;
    TermsDialogRequest termsRequest;
    ConsentDialogRequest consentRequest;
    ConsentPresenter* presenter = nullptr;
};

Package& ThePackage() {
    static Package package;
    return package;
}

// Accepts just the integers 0 to 2, the values of ConsentState. A 3, a 1.5 or a "1" in quotes
// gives nullopt, which makes Open reject the whole file.
std::optional<ConsentState> StateFromJson(const Json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    int n = value.get<int>();
    if (n < 0 || n > 2) return std::nullopt;
    return static_cast<ConsentState>(n);
}

// Called with the lock held.
void SaveLocked(Package& p) {
    // No file path means the answers live in memory only, which is also the case before Open has
    // run.
    if (p.file.empty()) return;
    Json consents = Json::object();
    for (const auto& [id, state] : p.consents) consents[id] = static_cast<int>(state);
    Json record = {{"terms", static_cast<int>(p.terms)}, {"consents", consents}};
    WriteFileAtomic(p.file, WriteJson(record) + "\n");
}

} // namespace

void ConsentPackage::Open(const std::filesystem::path& folder) {
    Package& p = ThePackage();
    std::lock_guard lock(p.mutex);
    p.file = folder.empty() ? std::filesystem::path() : folder / kFileName;
    // The old answers are cleared before the file is read, so each early return below leaves
    // everything Unknown rather than keeping the answers of an earlier folder.
    p.terms = ConsentState::Unknown;
    p.consents.clear();
    // A dialog that was open is dropped without its onClosed being run.
    p.dialog = OpenDialog::None;
    p.hadStored = false;
    if (p.file.empty()) return;
    std::optional<std::string> text = ReadFile(p.file);
    if (!text) return;
    // Set before parsing, so a damaged file still counts as stored answers.
    p.hadStored = true;
    std::optional<Json> json = ParseJson(*text);
    bool good = json && json->is_object();
    // The file is read into locals and copied to the record only when all of it is good. Otherwise
    // a bad entry halfway through would leave the entries before it in force.
    ConsentState terms = ConsentState::Unknown;
    std::map<std::string, ConsentState> consents;
    if (good) {
        auto t = json->find("terms");
        auto c = json->find("consents");
        std::optional<ConsentState> termsState = t != json->end() ? StateFromJson(*t) : std::nullopt;
        good = termsState && c != json->end() && c->is_object();
        if (good) terms = *termsState;
        if (good)
            for (const auto& [id, value] : c->items()) {
                std::optional<ConsentState> state = StateFromJson(value);
                if (!state) {
                    // One bad consent discards the rest too, the terms answer included.
                    good = false;
                    break;
                }
                consents[id] = *state;
            }
    }
    if (!good) {
        // Asking again is the safe answer to an unreadable file: nothing is taken as consent.
        Log::Warning("Consent answers unreadable, asking again: " + p.file.string());
        return;
    }
    p.terms = terms;
    p.consents = std::move(consents);
}

bool ConsentPackage::HadStoredAnswers() {
    Package& p = ThePackage();
    std::lock_guard lock(p.mutex);
    return p.hadStored;
}

ConsentRegion ConsentPackage::BuildRegion() {
    return std::string(CARDELIA_CONSENT_REGION) == "other" ? ConsentRegion::Other : ConsentRegion::Eu;
}

void ConsentPackage::SetRegion(std::optional<ConsentRegion> region) {
    Package& p = ThePackage();
    std::lock_guard lock(p.mutex);
    p.region = region;
}

bool ConsentPackage::IsApplicable() {
    Package& p = ThePackage();
    std::lock_guard lock(p.mutex);
    // BuildRegion takes no lock, so it can be called here while the mutex is held.
    return p.region.value_or(BuildRegion()) == ConsentRegion::Eu;
}

ConsentState ConsentPackage::GetConsent(const std::string& identifier) {
    Package& p = ThePackage();
    std::lock_guard lock(p.mutex);
    auto it = p.consents.find(identifier);
    // An identifier that was never answered reads as Unknown and is not added to the map.
    return it == p.consents.end() ? ConsentState::Unknown : it->second;
}

void ConsentPackage::SetConsent(const std::string& identifier, ConsentState state) {
    Package& p = ThePackage();
    std::lock_guard lock(p.mutex);
    p.consents[identifier] = state;
    SaveLocked(p);
}

ConsentState ConsentPackage::TermsState() {
    Package& p = ThePackage();
    std::lock_guard lock(p.mutex);
    return p.terms;
}

void ConsentPackage::SetTermsState(ConsentState state) {
    Package& p = ThePackage();
    std::lock_guard lock(p.mutex);
    p.terms = state;
    SaveLocked(p);
}

void ConsentPackage::ShowTermsDialog(TermsDialogRequest request) {
    Package& p = ThePackage();
    ConsentPresenter* presenter = nullptr;
    {
        // The presenter pointer is copied under the lock but used after it is released. A
        // presenter that answers at once calls AnswerTerms, which would deadlock on this
        // non-recursive mutex.
        std::lock_guard lock(p.mutex);
        p.termsRequest = std::move(request);
        p.dialog = OpenDialog::Terms;
        presenter = p.presenter;
    }
    if (!presenter) {
        Log::Warning("Consent dialog has no presenter; closed unanswered");
        OpenDialog expected = OpenDialog::Terms;
        std::function<void()> closed;
        {
            std::lock_guard lock(p.mutex);
            // The lock was released in between, so the terms dialog may have been answered or
            // replaced by now. Its callback is taken only if it is still the open one.
            if (p.dialog == expected) {
                p.dialog = OpenDialog::None;
                // Moved out under the lock and run after it, so the callback can itself open the
                // next dialog.
                closed = std::move(p.termsRequest.onClosed);
            }
        }
        if (closed) closed();
        return;
    }
    // The presenter gets a reference to the package's own request, which the next ShowTermsDialog
    // overwrites.
    presenter->ShowTerms(p.termsRequest);
}

void ConsentPackage::ShowConsentDialog(ConsentDialogRequest request) {
    Package& p = ThePackage();
    ConsentPresenter* presenter = nullptr;
    {
        std::lock_guard lock(p.mutex);
        p.consentRequest = std::move(request);
        p.dialog = OpenDialog::Consent;
        presenter = p.presenter;
    }
    if (!presenter) {
        Log::Warning("Consent dialog has no presenter; closed unanswered");
        std::function<void()> closed;
        {
            std::lock_guard lock(p.mutex);
            p.dialog = OpenDialog::None;
            // Closing unanswered stores no consent, but the caller still gets its onClosed and is
            // not left waiting.
            closed = std::move(p.consentRequest.onClosed);
        }
        if (closed) closed();
        return;
    }
    presenter->ShowConsent(p.consentRequest);
}

bool ConsentPackage::DialogShowing() {
    Package& p = ThePackage();
    std::lock_guard lock(p.mutex);
    return p.dialog != OpenDialog::None;
}

void ConsentPackage::AnswerTerms(bool accepted) {
    Package& p = ThePackage();
    std::function<void()> closed;
    {
        std::lock_guard lock(p.mutex);
        // A second answer, or one that comes while the consent dialog is open, stops here and
        // changes nothing.
        if (p.dialog != OpenDialog::Terms) return;
        p.dialog = OpenDialog::None;
        p.terms = accepted ? ConsentState::Yes : ConsentState::No;
        // Saved before onClosed runs, so the callback already finds the new terms state in the
        // record and its save attempted.
        SaveLocked(p);
        closed = std::move(p.termsRequest.onClosed);
    }
    if (closed) closed();
}

void ConsentPackage::AnswerConsent(const std::map<std::string, bool>& toggles) {
    Package& p = ThePackage();
    std::function<void()> closed;
    {
        std::lock_guard lock(p.mutex);
        if (p.dialog != OpenDialog::Consent) return;
        p.dialog = OpenDialog::None;
        // The loop follows the sections of the request, not the map, so an identifier in toggles
        // that the dialog did not show is ignored. Buttons and toggles without an identifier store
        // nothing.
        for (const ConsentSection& section : p.consentRequest.sections) {
            if (section.kind != ConsentSection::Kind::Toggle || section.identifier.empty()) continue;
            auto it = toggles.find(section.identifier);
            // A toggle with initiallyOn true that is missing from the map is stored as Yes; with
            // false in the map it is stored as No.
            bool on = it == toggles.end() ? section.initiallyOn : it->second;
            p.consents[section.identifier] = on ? ConsentState::Yes : ConsentState::No;
        }
        // One save covers all the toggles, so the file does not pass through a half-updated set of
        // answers.
        SaveLocked(p);
        closed = std::move(p.consentRequest.onClosed);
    }
    if (closed) closed();
}

namespace {
std::function<void()>& Opener() {
    static std::function<void()> opener;
    return opener;
}
} // namespace

void ConsentPackage::SetConsentSettingsOpener(std::function<void()> opener) { Opener() = std::move(opener); }

bool ConsentPackage::OpenConsentSettings() {
    // IsApplicable has released the mutex by the time the opener runs, which lets the opener call
    // ShowConsentDialog.
    if (!Opener() || !IsApplicable()) return false;
    Opener()();
    return true;
}

// The pointer is not owned. Whoever installs a presenter must clear it with nullptr before
// destroying it; a dialog shown after that closes unanswered.
void ConsentPackage::SetPresenter(ConsentPresenter* presenter) {
    Package& p = ThePackage();
    std::lock_guard lock(p.mutex);
    p.presenter = presenter;
}

const char* ConsentPackage::StateName(ConsentState state) {
    switch (state) {
    case ConsentState::No: return "No";
    case ConsentState::Yes: return "Yes";
    default: return "Unknown";
    }
}

} // namespace platform
