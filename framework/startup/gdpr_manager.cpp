/*
 * Connects the game to the consent package: it reads consent answers straight from the package,
 * opens the terms and settings dialogs, and writes the player's answer back as two consents.
 * TryShowGDPRConsent decides whether a dialog is needed and hands over to ShowGDPRConsent, whose
 * close handler stores the answer and then runs the caller's callback. The legal links and the
 * settings dialog take their values from ConsentSettings, which is read once from content. Both
 * managers share one pattern: Awake claims a static Instance and OnDestroy gives it up.
 */
#include "framework/startup/gdpr_manager.h"

#include "platform/content.h"
#include "platform/device.h"
#include "platform/error.h"
#include "platform/log.h"

#include <cstdio>

namespace framework {

using platform::ConsentPackage;
using platform::ConsentState;

namespace {

std::string UrlEscape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the closing zero. The unsigned loop
            // variable keeps bytes from 0x80 up valid for isalnum and two digits wide: a space
            // gives %20, and the UTF-8 bytes of é give %C3%A9.
            char buffer[4];
            std::snprintf(buffer, sizeof buffer, "%%%02X", c);
            out += buffer;
        }
    }
    return out;
}

// The path brings its own leading slash, so legalHost has to come without a trailing one. A
// product named "My Game" ends the link with ?appName=My%20Game.
std::string LegalLink(const char* path) {
    return ConsentSettings::Instance().legalHost + path + "?appName=" + UrlEscape(platform::Application::ProductName());
}

} // namespace

const ConsentSettings& ConsentSettings::Instance() {
    // Filled on first use and kept for the run. A missing or wrongly typed field keeps its
    // default, and a GameError while loading is logged instead of reaching the caller.
    static const ConsentSettings settings = [] {
        ConsentSettings s;
        try {
            platform::Json record = platform::Content::LoadJson("ConsentSettings");
            if (auto it = record.find("legalHost"); it != record.end() && it->is_string()) s.legalHost = *it;
            if (auto it = record.find("analyticsServiceName"); it != record.end() && it->is_string())
                s.analyticsServiceName = *it;
            if (auto it = record.find("privacyPolicies"); it != record.end() && it->is_array())
                for (const auto& link : *it)
                    if (link.is_object() && link.value("title", "") != "" && link.value("url", "") != "")
                        s.privacyPolicies.push_back({link.value("title", ""), link.value("url", "")});
        } catch (const platform::GameError& error) {
            platform::Log::Warning(std::string("ConsentSettings: ") + error.what());
        }
        return s;
    }();
    return settings;
}

void GDPRManager::Awake() {
    // A live earlier manager wins. The newcomer destroys its whole node, so anything else on that
    // node goes with it.
    if (Instance && Instance != this && Instance->Alive()) {
        platform::Destroy(node());
        return;
    }
    Instance = this;
}

void GDPRManager::OnDestroy() {
    // The test keeps a rejected duplicate from clearing the pointer to the manager that stays.
    if (Instance == this) Instance = nullptr;
}

bool GDPRManager::IsGDPRApplicable() { return ConsentPackage::IsApplicable(); }
bool GDPRManager::IsTermsOfServiceAccepted() { return ConsentPackage::TermsState() == ConsentState::Yes; }
bool GDPRManager::IsAdsConsent() { return ConsentPackage::GetConsent(ADS_CONSENT) == ConsentState::Yes; }
bool GDPRManager::IsAnalyticsConsent() { return ConsentPackage::GetConsent(ANALYTICS_CONSENT) == ConsentState::Yes; }

std::string GDPRManager::TermsOfServiceLink() { return LegalLink(consent_texts::kTermsPath); }
std::string GDPRManager::PrivacyPolicyLink() { return LegalLink(consent_texts::kPrivacyPath); }

void GDPRManager::TryShowGDPRConsent(GDPRDialogClosedDelegate callback) {
    ConsentState analytics = ConsentPackage::GetConsent(ANALYTICS_CONSENT);
    ConsentState ads = ConsentPackage::GetConsent(ADS_CONSENT);
    // One undecided consent is enough to ask: with ads at Yes and analytics at Unknown the dialog
    // still opens, and its answer overwrites both.
    if (!IsGDPRApplicable() || (analytics != ConsentState::Unknown && ads != ConsentState::Unknown)) {
        ShowGDPRConsentCallback = std::move(callback);
        if (ShowGDPRConsentCallback) ShowGDPRConsentCallback();
        return;
    }
    ShowGDPRConsent(std::move(callback));
}

void GDPRManager::ShowGDPRConsent(GDPRDialogClosedDelegate callback) {
    ShowGDPRConsentCallback = std::move(callback);
    platform::NodeRef self = node().Ref();
    ConsentPackage::ShowTermsDialog({
        .termsLink = TermsOfServiceLink(),
        .privacyLink = PrivacyPolicyLink(),
        .onClosed =
            [this, self] {
                // No is stored just when the rules apply and the terms were not accepted; a player
                // outside the rules gets Yes for both consents.
                ConsentState v = IsGDPRApplicable() && !IsTermsOfServiceAccepted() ? ConsentState::No
                                                                                   : ConsentState::Yes;
                ConsentPackage::SetConsent(ADS_CONSENT, v);
                ConsentPackage::SetConsent(ANALYTICS_CONSENT, v);
                // The answers above are stored even if the manager is gone by now. The weak
                // reference is tested first, because Alive() may not be called on a destroyed
                // object.
                if (!self.lock() || !Alive()) return;
                if (ShowGDPRConsentCallback) {
                    // Runs a copy, so a callback that asks for consent again can replace the
                    // member without destroying the function being executed.
                    auto callback = ShowGDPRConsentCallback;
                    callback();
                }
            },
    });
}

// The qualified name picks the free function; unqualified, the member would find itself and
// recurse without end.
void GDPRManager::ShowGdprSeleccionar() { framework::ShowGdprSeleccionar(); }

void ShowGdprSeleccionar() {
    if (!ConsentPackage::IsApplicable()) return;
    const ConsentSettings& settings = ConsentSettings::Instance();
    platform::ConsentDialogRequest request;
    request.sections.push_back({.kind = platform::ConsentSection::Kind::Toggle,
                                .identifier = GDPRManager::ADS_CONSENT,
                                .title = consent_texts::kAdsTitle,
                                .description = consent_texts::kAdsDescription,
                                .initiallyOn = true});
    request.sections.push_back({.kind = platform::ConsentSection::Kind::Button,
                                .title = settings.analyticsServiceName,
                                .description = consent_texts::kAnalyticsDescription,
                                .buttonLabel = consent_texts::kDashboardButton,
                                .onButton = [] { platform::Log::Info(consent_texts::kDashboardLog); }});
    request.privacyLinks = settings.privacyPolicies;
    ConsentPackage::ShowConsentDialog(std::move(request));
}

void TransparencyManager::Awake() {
    if (Instance && Instance != this && Instance->Alive()) {
        platform::Destroy(node());
        return;
    }
    Instance = this;
}

void TransparencyManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void TransparencyManager::ShowTansparencyRequest(TransparencyManagerCallback callback) {
    currentTransparencyManagerCallback = std::move(callback);
    // The callback runs before this method returns, so callers must be ready for it by then.
    if (currentTransparencyManagerCallback) currentTransparencyManagerCallback(AUTHORIZED);
}

} // namespace framework
