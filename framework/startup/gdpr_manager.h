#pragma once

#include "platform/consent.h"
#include "platform/scene.h"

#include <functional>
#include <string>

namespace framework {

// The game's side of the consent package: whether the player must see the terms dialog, and the two
// consents the framework uses (personalised ads and analytics). The package keeps the answers; this class
// keeps none of its own. One at a time: a later one removes its own object.
class GDPRManager : public platform::Behaviour {
public:
    using GDPRDialogClosedDelegate = std::function<void()>;

    static constexpr const char* ADS_CONSENT = "Publicidad";
    static constexpr const char* ANALYTICS_CONSENT = "Analiticas";

    static inline GDPRManager* Instance = nullptr;
    GDPRDialogClosedDelegate ShowGDPRConsentCallback;

    void Awake() override;
    void OnDestroy() override;

    // The plain queries; they read the package directly, so they answer (from any thread) with or without a
    // manager in the scene.
    static bool IsGDPRApplicable();
    static bool IsTermsOfServiceAccepted();
    static bool IsAdsConsent();
    static bool IsAnalyticsConsent();

    // Shows the terms dialog when the rules apply and a consent is still undecided; else calls back at once.
    void TryShowGDPRConsent(GDPRDialogClosedDelegate callback);
    // Shows the terms dialog; accepting grants both consents, declining refuses both.
    void ShowGDPRConsent(GDPRDialogClosedDelegate callback);
    // The consent-settings dialog of the settings window (only where the rules apply).
    void ShowGdprSeleccionar();

    static std::string TermsOfServiceLink();
    static std::string PrivacyPolicyLink();
};

// The phone's tracking-authorization prompt; on this platform the answer is always AUTHORIZED.
class TransparencyManager : public platform::Behaviour {
public:
    enum Status { NOT_DETERMINED = 0, RESTRICTED = 1, DENIED = 2, AUTHORIZED = 3 };
    using TransparencyManagerCallback = std::function<void(Status)>;

    static inline TransparencyManager* Instance = nullptr;
    TransparencyManagerCallback currentTransparencyManagerCallback;

    void Awake() override;
    void OnDestroy() override;
    void ShowTansparencyRequest(TransparencyManagerCallback callback);
};

// The consent dialog of the settings window, for whoever offers it (a settings button). Does nothing when
// the rules do not apply.
void ShowGdprSeleccionar();

// Deployment values of the consent dialogs: the legal site and the privacy policies listed in the
// consent-settings dialog (content record "ConsentSettings").
struct ConsentSettings {
    std::string legalHost = "https://legal.cardelia.example";
    std::string analyticsServiceName = "Engine Analytics";
    std::vector<platform::ConsentLink> privacyPolicies;
    static const ConsentSettings& Instance();
};

namespace consent_texts {
inline constexpr const char* kTermsPath = "/GDPR/terms_conditions.php";
inline constexpr const char* kPrivacyPath = "/GDPR/private_policy.php";
inline constexpr const char* kAdsTitle = "Ads Personalization";
inline constexpr const char* kAdsDescription =
    "When enabled, you'll see ads that are more relevant to you. Otherwise, you will still receive ads, but they "
    "will no longer be tailored toward you.";
inline constexpr const char* kAnalyticsDescription =
    "The collected data allows us to optimize the gameplay and update the game with new enjoyable content. You can "
    "see your collected data or change your settings from the dashboard.";
inline constexpr const char* kDashboardButton = "Open Analytics Dashboard";
inline constexpr const char* kDashboardLog = "Analytics dashboard requested";
inline constexpr const char* kAccept = "Accept";
inline constexpr const char* kDecline = "Decline";
} // namespace consent_texts

} // namespace framework
