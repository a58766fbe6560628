#pragma once

#include "platform/consent.h"
#include "platform/scene.h"

#include <map>
#include <string>

namespace framework {

// Shows the consent package's two dialogs in the game's own look: the terms dialog (two links, "Accept" and
// "Decline") and the sectioned consent-settings dialog. They sit on the start-up controller's overlay (or
// on an overlay of their own when there is none), above the game.
class ConsentDialogs : public platform::ConsentPresenter {
public:
    void ShowTerms(const platform::TermsDialogRequest& request) override;
    void ShowConsent(const platform::ConsentDialogRequest& request) override;

    // The control with this caption in the open dialog; null when none is open or no control has it.
    platform::Node* FindControl(const std::string& caption) const;
    // The open dialog's name ("TermsDialog", "ConsentDialog"); empty when none is open.
    std::string OpenDialog() const;
    // The toggle positions of the open consent dialog.
    const std::map<std::string, bool>& Toggles() const { return toggles_; }

    // Installs one presenter for the run, and makes `press` reach its controls.
    static void Install();
    static ConsentDialogs* Installed();

private:
    platform::Node& Open(const std::string& name);
    void Close();
    platform::NodeRef dialog_;
    std::map<std::string, platform::NodeRef> controls_;
    std::map<std::string, bool> toggles_;
};

} // namespace framework
