#pragma once

#include "platform/particles.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "ui/result_button.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// One line of a result window: this game's value and the record beside it.
struct ResultTextLineData {
    std::string text1;
    platform::Color colorText1{1, 1, 1, 1};
    bool isImageMark = false;
    std::string text2;
    platform::Color colorText2{1, 1, 1, 1};
    bool isOneString = false;

    ResultTextLineData() = default;
    ResultTextLineData(std::string t1, platform::Color c1, bool imageMark, std::string t2, platform::Color c2)
        : text1(std::move(t1)), colorText1(c1), isImageMark(imageMark), text2(std::move(t2)), colorText2(c2) {}
    ResultTextLineData(std::string t1, platform::Color c1) : text1(std::move(t1)), colorText1(c1), isOneString(true) {}
};

// The result of a normal game: score, time and moves beside the records, and its buttons.
class ResultWindowScreen : public platform::Behaviour {
public:
    platform::Text *currentScoreText = nullptr, *bestScoreText = nullptr, *currentTimeText = nullptr,
                   *bestTimeText = nullptr, *currentMovesText = nullptr, *bestMovesText = nullptr;
    platform::Node* buttonsRT = nullptr;
    platform::Node* eff_HighScrore = nullptr; // the record effect (may be absent)
    std::optional<ResultTextLineData> titleData;
    bool isTitle = false;
    std::vector<ResultTextLineData> listData;
    bool isList = false;
    bool isVertical = false;
    std::vector<ResultButtonData> buttonData;
    bool isWin = false;
    std::vector<ResultButtonIniter*> buttons;

    void Init(const ResultTextLineData* title, const std::vector<ResultTextLineData>* list, bool isAwarded,
              std::vector<ResultButtonData> models);
    // Starts the build routine.
    void StartBuild();
    platform::Routine Build();
    void Update(float dt) override;
};

// The result of a daily challenge: the day's date, the win logo and its button.
class ScrollWindowScreen : public platform::Component {
public:
    platform::Node* mainWindowRT = nullptr;
    platform::Node* winLogoObj = nullptr;
    platform::Text* dateText = nullptr;
    platform::Text* scoreText = nullptr; // the total score line (may be absent)
    platform::Node* buttonsRT = nullptr;
    std::optional<ResultTextLineData> titleData;
    std::vector<ResultTextLineData> listData;
    bool isAwarded = false;
    std::vector<ResultButtonData> buttonData;
    bool isTitle = false;
    bool isWin = false;
    std::vector<ResultButtonIniter*> buttons;

    void Init(const ResultTextLineData* title, const std::vector<ResultTextLineData>* list, bool awarded,
              std::vector<ResultButtonData> models);
    void Build();
};

// The short splash of a won game; it closes itself after 4 seconds.
class WinWindowsScreen : public platform::Behaviour {
public:
    static constexpr double kShowSeconds = 4.0;
    platform::ParticleBurst* winEffect = nullptr;
    bool isAnimating = false;
    float timer = 0.0f;

    void Start() override;

private:
    platform::Routine CloseLater();
};

// Month names of the daily result, January first.
extern const std::array<const char*, 12> kMonthNames;
// "MARCH 5" for the 5th of March (month 1 to 12).
std::string DailyDateText(int month, int day);
// Marks the day won in the calendar's month record (day index day - 1); true when it was not won before.
bool RecordWonDay(int day, int month, int year);

// A day of a daily challenge.
struct DailyDay {
    int day = 0;
    int month = 0;
    int year = 0;
    bool operator==(const DailyDay&) const = default;
};
// The day the last daily result marked won for the first time, handed over once: the calendar compares the
// month's medal before and after that win to tell whether a new medal was earned.
std::optional<DailyDay> TakeNewlyWonDay();

} // namespace ui
