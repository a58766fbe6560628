#pragma once

#include "platform/scene.h"
#include "platform/sprite.h"

#include <array>
#include <string>
#include <vector>

namespace calendar {

inline constexpr int kCellCount = 42; // six weeks of seven days, Monday first

// What the calendar screen asks of its view.
class AbstractCalendarView {
public:
    virtual ~AbstractCalendarView() = default;
    virtual void ShowMainPanel(bool isCalendar) = 0;
    virtual void InitView() = 0;
    virtual void HideAllCells() = 0;
    virtual void CellObjSetActive(int index, bool isActive) = 0;
    virtual void CellViewHideComponents(int index) = 0;
    virtual void CellViewSetDate(int index, int date) = 0;
    virtual void CellViewSetActiveCell(int index, bool isActive) = 0;
    virtual void CellViewShowGoldMedal(int index) = 0;
    virtual void CellViewAnimateGoldMedal(int index) = 0;
    virtual void CellViewShowHalo(int index, bool visible) = 0;
    virtual bool CellViewIsActiveCell(int index) = 0;
    virtual int CellViewGetDate(int index) = 0;
    virtual void ShowMonthYear(const std::string& info) = 0;
    virtual void ShowArrows(bool isPrev, bool isNext) = 0;
    virtual void ShowRankingPanel(const std::string& name, bool isMonthRanking, platform::SpritePtr medalSpr,
                                  const std::string& rankText, const std::string& progressText) = 0;
};

// One day cell of the grid.
class CellView : public platform::Component {
public:
    platform::Text* dateText = nullptr;
    platform::Node* haloObj = nullptr; // the selection halo
    platform::Color colorDayShow{1, 1, 1, 1};
    platform::Color colorDayHide{0, 0, 0, 1};
    platform::SpritePtr boardComplete; // background of a won day
    platform::SpritePtr boardCurrent;  // normal background
    platform::Image2D* haloImage = nullptr;
    int dateNumb = -1; // the day shown, -1 when the cell is empty
    bool isActiveCell = false;
    bool isWon = false; // the won background is up

    // Finds the halo image and resets the cell.
    void Init();
    void HideComponents();
    void SetDate(int day);
    void SetActiveCell(bool active);
    void ShowGoldMedal();
    // The won background grows into place once.
    void AnimateGoldMedal();
    void ShowHalo(bool visible);

private:
    platform::Image2D* Background() const;
};

// One layout of the calendar window: its 42 cells, the month title and arrows and the ranking panel.
class CalendarLayoutView : public platform::Behaviour, public AbstractCalendarView {
public:
    std::array<platform::Node*, kCellCount> cellObj{};
    std::vector<CellView*> cellView;
    platform::Node* calendarObj = nullptr;   // the main panel
    platform::Node* tournamentObj = nullptr; // the ranking panel (may be absent)
    platform::Text* infoMonthYearText = nullptr;
    platform::Node* arrowPrev = nullptr;
    platform::Node* arrowNext = nullptr;
    platform::Text* rankProgressText = nullptr;
    std::vector<platform::Text*> rankLastPoint;
    std::vector<platform::Image2D*> rankFills;
    platform::Node* rectWidthFill = nullptr;      // the progress bar area
    platform::Node* positionBeginMedal = nullptr; // where the bar starts
    std::array<platform::Node*, 3> rectMedals{};  // bronze, silver and gold markers
    // The window's own controls in this layout, by their script names (play, prev, next, ...).
    std::vector<std::pair<std::string, platform::Node*>> controls;

    void FixedUpdate(float dt) override;

    void ShowMainPanel(bool isCalendar) override;
    void InitView() override;
    void HideAllCells() override;
    void CellObjSetActive(int index, bool isActive) override;
    void CellViewHideComponents(int index) override;
    void CellViewSetDate(int index, int date) override;
    void CellViewSetActiveCell(int index, bool isActive) override;
    void CellViewShowGoldMedal(int index) override;
    void CellViewAnimateGoldMedal(int index) override;
    void CellViewShowHalo(int index, bool visible) override;
    bool CellViewIsActiveCell(int index) override;
    int CellViewGetDate(int index) override;
    void ShowMonthYear(const std::string& info) override;
    void ShowArrows(bool isPrev, bool isNext) override;
    void ShowRankingPanel(const std::string& name, bool isMonthRanking, platform::SpritePtr medalSpr,
                          const std::string& rankText, const std::string& progressText) override;

    CellView* Cell(int index) const;
    platform::Node* Control(const std::string& name) const;
};

// Several layouts kept alike: every command goes to each view; the queries are answered by the first.
class ViewCollection : public AbstractCalendarView {
public:
    std::vector<AbstractCalendarView*> collection;

    void ShowMainPanel(bool isCalendar) override;
    void InitView() override;
    void HideAllCells() override;
    void CellObjSetActive(int index, bool isActive) override;
    void CellViewHideComponents(int index) override;
    void CellViewSetDate(int index, int date) override;
    void CellViewSetActiveCell(int index, bool isActive) override;
    void CellViewShowGoldMedal(int index) override;
    void CellViewAnimateGoldMedal(int index) override;
    void CellViewShowHalo(int index, bool visible) override;
    bool CellViewIsActiveCell(int index) override;
    int CellViewGetDate(int index) override;
    void ShowMonthYear(const std::string& info) override;
    void ShowArrows(bool isPrev, bool isNext) override;
    void ShowRankingPanel(const std::string& name, bool isMonthRanking, platform::SpritePtr medalSpr,
                          const std::string& rankText, const std::string& progressText) override;
};

namespace view_messages {
inline constexpr const char* kIsActiveCellError = "CellViewIsActiveCell error";
inline constexpr const char* kGetDateError = "CellViewGetDate error";
} // namespace view_messages

} // namespace calendar
