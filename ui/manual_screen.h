#pragma once

#include "platform/scene.h"

#include <string>
#include <vector>

namespace ui {

// The help panel: the rules, controls, scoring and tips pages, and the review dialog.
class ManualScreen : public platform::Component {
public:
    void OnRule();
    void OnControl();
    void OnScoring();
    void OnTip();
    // The review dialog in its manual form.
    void OnReviewApp();
    void OnBack();
};

// The way back from each help page.
class BackToHelpScreen : public platform::Component {
public:
    void OnBack();
};

// The centre panel; its leaderboard and achievement entries have no service behind them here.
class CenterScreen : public platform::Component {
public:
    void OnBack();
    void OnLeaderbord() {}
    void OnAchivement() {}
};

// One help page: a heading and its paragraphs. A heading starts with "# ".
struct HelpPage {
    std::string title;
    std::vector<std::string> paragraphs;
};

const HelpPage& RulesPage();
const HelpPage& ControlsPage();
const HelpPage& ScoringPage();
const HelpPage& TipsPage();

// Registers the help panel, the four help pages and the centre panel under the record's names.
void RegisterHelpTemplates();

} // namespace ui
