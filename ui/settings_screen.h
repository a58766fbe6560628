#pragma once

#include "platform/json.h"
#include "platform/scene.h"
#include "platform/scoped_instance.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace ui {

class SwitchScript;

// The settings window: the on/off switches, the orientation and stock-run choices, the three previews with
// their pickers, and the ways to the statistics and the help.
class SettingsScreen : public platform::Behaviour {
public:
    SwitchScript* viewScoreTimeSwitch = nullptr;
    SwitchScript* highLightFreeCardsSwitch = nullptr;
    SwitchScript* soundSwitch = nullptr;
    SwitchScript* effectsSwitch = nullptr;
    SwitchScript* clearAllModeSwitch = nullptr;
    SwitchScript* playAutoHintSwitch = nullptr;
    SwitchScript* playAutoTapMoveSwitch = nullptr;
    SwitchScript* lostCheckSwitch = nullptr;         // tell when the game on the table can no longer be won
    SwitchScript* winnableHintSwitch = nullptr;      // hints keep the game winnable
    std::array<platform::Node*, 3> orientationObj{}; // marks: Portrait, Landscape, Auto
    std::array<platform::Node*, 3> stockRunsObj{};   // covers of the choices 1, 3 and 5 runs
    SwitchScript* CongratsScreenSwitch = nullptr;
    platform::Image2D* visualPlayBackgroundImage = nullptr;
    platform::Image2D* visualCardBackImage = nullptr;
    platform::Image2D* visualCardFaceImage = nullptr;
    int32_t prevCardSlot = 0; // the stock runs in force before a pending change

    static inline SettingsScreen* instance = nullptr; // the open window, if any
    // Opens the consent choices of the services; the window offers its "Privacy" entry only when the
    // program has set it and, when `consentApplies` is set too, while that says the choices apply.
    static inline std::function<void()> showConsent;
    static inline std::function<bool()> consentApplies;
    static bool OffersConsent() { return showConsent && (!consentApplies || consentApplies()); }

    void OnDestroy() override;
    // When the window opens.
    void Start() override;

    void Init();
    void InitVisualStyle();
    void ShowOrientationSet();
    void ShowStockRunsSet();

    void OnSound();
    void OnPlayAutoTapMove();
    void OnPlayAutoHint();
    void OnHighLightFreeCard();
    void OnEffectSet();
    void OnAnimationCongratsScreen();
    void OnViewScore();
    void OnClearAllMode();
    void OnLostCheck();
    void OnWinnableHint();
    // 0 Auto, 1 Portrait, anything else Landscape.
    void OnOrientation(int value);
    void OnStockRuns(int value);
    void OnScoringReset();
    void ShowStats();
    void OnHowToPlay();
    void OnVisualPlayBackground();
    void OnVisualCardBacksSet();
    void OnVisualCardFacesSet();
    void OnBack();
    void PopUpCalendarWarning();
    void UpdateView();
    void OnPrivacy();

    // The "Ok" of the stock-run dialog.
    void ConfirmStockRuns();
    // The "Cancel" of the stock-run dialog.
    void CancelStockRuns();

    // The knob positions as the player sees them, by the switches' stable names.
    platform::Json Switches() const;

private:
    void TryToPlaySound(bool value);
    platform::ScopedInstance<SettingsScreen> instanceView_{instance, this};
};

// Builds the settings window's template.
void BuildSettingsWindow(platform::Node& root);

// Up when sound is on (the sound the windows' choices make).
void PlayUpIfSoundOn();

// Picture index to show: the stored one, or the last entry when it lies past the list (logged), or 0 when it
// is negative. -1 when the list is empty.
int ClampPictureIndex(int index, int count, const char* what);

namespace settings_texts {
inline constexpr const char* kStockTitle = "CHANGE SETTING";
inline constexpr const char* kStockMessage = "It will end your current game.\nAre you sure?";
inline constexpr const char* kScoreTitle = "RESET CUMULATIVE SCORE";
inline constexpr const char* kScoreMessage = "Delete current cumulative scores.\nAre you sure?";
inline constexpr const char* kClearAllTitle = "CAN NOT BE CHANGED!";
inline constexpr const char* kClearAllMessage = "You cannot change game mode of Daily Challenge.";
inline constexpr const char* kCalendarTitle = "Can not be changed!";
inline constexpr const char* kCalendarMessage =
    "You cannot change the score\nor draw method\nin the meddle of Daily Challenge.";
inline constexpr const char* kScoringTitle = "CHANGE SCORING";
inline constexpr const char* kScoringMessage =
    "The score setting will be changed\nto standard type for Daily Challenge.\nWould you like to continue?";
inline constexpr const char* kOk = "Ok";
inline constexpr const char* kCancel = "Cancel";
inline constexpr const char* kClose = "Close";
inline constexpr const char* kBannerLog = "----------------------------------ShowBanner Port on close settings";
inline constexpr const char* kClampedPicture = " index past the picture list, showing the last: ";
} // namespace settings_texts

} // namespace ui
