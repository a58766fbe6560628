/*
 * Draws the calendar window from the screen's commands. CalendarLayoutView passes day commands to
 * its CellView objects and handles the title, arrows and progress bar itself, while ViewCollection
 * repeats each command on all its layouts so they show the same month. InitView has to run first:
 * it builds the cell list, and until then Cell returns null and day commands do nothing. Scene
 * references may be null, in which case that part is skipped. A cell's CanvasGroup is shared by
 * CellObjSetActive and CellView::SetActiveCell, so the later call decides whether it can be
 * clicked.
 */
#include "calendar/calendar_view.h"

#include "platform/error.h"
#include "platform/tween.h"

#include <algorithm>

namespace calendar {

using platform::Node;

// --- CellView ---

platform::Image2D* CellView::Background() const {
    // Looked up by name on each call and not cached; a cell without a "bkg" node gives null, which
    // the callers check for.
    Node* bkg = node().FindDescendant("bkg");
    return bkg ? bkg->Get<platform::Image2D>() : nullptr;
}

void CellView::Init() {
    if (haloObj) haloImage = haloObj->Get<platform::Image2D>();
    HideComponents();
}

// Puts the cell back to an empty, inactive state, undoing ShowGoldMedal as well: the normal
// background returns and the hidden date text is switched on again.
void CellView::HideComponents() {
    if (platform::Image2D* bkg = Background()) {
        bkg->sprite = boardCurrent;
        bkg->preserveAspect = false;
        // A medal animation may still be running when the month changes. Without the cancel it
        // would go on scaling the reused cell, and without the reset the cell would keep the size
        // it had reached.
        platform::Tweens::CancelAll(bkg->node());
        bkg->node().rect.scale = {1, 1};
    }
    if (dateText) {
        dateText->node().SetActive(true);
        dateText->color = {0.5f, 0.5f, 0.5f, 1.0f};
    }
    if (haloObj) haloObj->SetActive(false);
    SetActiveCell(false);
    isWon = false;
    dateNumb = -1;
}

void CellView::SetDate(int day) {
    dateNumb = day;
    if (dateText) dateText->text = std::to_string(day);
}

// Changes the text colour and whether the cell takes input, but not its alpha, so a day that can't
// be played stays visible.
void CellView::SetActiveCell(bool active) {
    if (dateText) dateText->color = active ? colorDayShow : colorDayHide;
    if (auto* group = node().Get<platform::CanvasGroup>()) {
        group->interactable = active;
        group->blocksRaycasts = active;
    }
    isActiveCell = active;
}

// dateNumb and the active flag are left as they are, so a won day can still be selected and its
// date read although its text is hidden.
void CellView::ShowGoldMedal() {
    if (dateText) dateText->node().SetActive(false);
    if (platform::Image2D* bkg = Background()) {
        bkg->sprite = boardComplete;
        bkg->preserveAspect = true;
    }
    isWon = true;
}

void CellView::AnimateGoldMedal() {
    ShowGoldMedal();
    platform::Image2D* bkg = Background();
    if (!bkg) return;
    // Seconds: a short grow with a little overshoot, then back to rest.
    Node& target = bkg->node();
    // Ends any earlier scaling first, so two tweens don't drive the same scale.
    platform::Tweens::CancelAll(target);
    // The completion callback runs later, when the node may be gone, so it locks this reference
    // before starting the second tween.
    platform::NodeRef ref = target.Ref();
    // Scale goes from 0.2 to 1.25 in 0.45 seconds, then to 1.0 in 0.2, so the whole effect takes
    // 0.65 seconds.
    platform::Tweens::Start(
        target,
        {.property = platform::TweenProperty::Scale, .from = 0.2f, .to = 1.25f, .duration = 0.45f, .onComplete = [ref] {
             if (auto n = ref.lock())
                 platform::Tweens::Start(*n,
                                         {.property = platform::TweenProperty::Scale, .to = 1.0f, .duration = 0.2f});
         }});
}

void CellView::ShowHalo(bool visible) {
    if (haloObj) haloObj->SetActive(visible);
}

// --- CalendarLayoutView ---

CellView* CalendarLayoutView::Cell(int index) const {
    // Null has two sources: an index outside the list, or a slot whose node has no CellView. The
    // negative test must come before the cast, which would turn -1 into a huge number.
    if (index < 0 || static_cast<size_t>(index) >= cellView.size()) return nullptr;
    return cellView[index];
}

// Searches in list order, so the first entry wins if a name occurs twice.
Node* CalendarLayoutView::Control(const std::string& name) const {
    for (const auto& [key, control] : controls)
        if (key == name) return control;
    return nullptr;
}

void CalendarLayoutView::FixedUpdate(float) {
    if (!positionBeginMedal || !rectWidthFill) return;
    // Markers at three tenths, six tenths and the end of the bar; the first two a little to the right so
    // they don't sit on the fill's edge.
    static constexpr float kShares[3] = {0.3f, 0.6f, 1.0f};
    const float width = rectWidthFill->rect.sizeDelta.x;
    for (int i = 0; i < 3; ++i) {
        if (!rectMedals[i]) continue;
        // With the bar starting at 10 and 200 wide, the markers sit at 10 + 60 + 15 = 85, 10 + 120
        // + 15 = 145 and 10 + 200 = 210. Recomputing on each fixed step makes them follow a change
        // of the bar's width.
        rectMedals[i]->rect.anchoredPosition.x = positionBeginMedal->rect.anchoredPosition.x + width * kShares[i] +
                                                 (i < 2 ? 15.0f : 0.0f);
    }
}

void CalendarLayoutView::ShowMainPanel(bool isCalendar) {
    if (calendarObj) calendarObj->SetActive(isCalendar);
    if (tournamentObj) tournamentObj->SetActive(!isCalendar);
}

void CalendarLayoutView::InitView() {
    // Cleared so that a repeated call rebuilds the list instead of appending to it.
    cellView.clear();
    for (Node* cell : cellObj) {
        CellView* view = cell ? cell->Get<CellView>() : nullptr;
        // A missing cell is stored as null, not skipped, so indexes here keep matching cellObj.
        cellView.push_back(view);
        if (view) view->Init();
    }
}

void CalendarLayoutView::HideAllCells() {
    for (int i = 0; i < kCellCount; ++i) CellObjSetActive(i, false);
}

// Hides a cell through its CanvasGroup and leaves the node itself active. Showing it also turns
// input on, so SetActiveCell has to follow for days that can't be played.
void CalendarLayoutView::CellObjSetActive(int index, bool isActive) {
    if (index < 0 || index >= kCellCount || !cellObj[index]) return;
    auto* group = cellObj[index]->Get<platform::CanvasGroup>();
    if (!group) return;
    group->alpha = isActive ? 1.0f : 0.0f;
    group->blocksRaycasts = isActive;
    group->interactable = isActive;
}

void CalendarLayoutView::CellViewHideComponents(int index) {
    if (CellView* cell = Cell(index)) cell->HideComponents();
}
void CalendarLayoutView::CellViewSetDate(int index, int date) {
    if (CellView* cell = Cell(index)) cell->SetDate(date);
}
void CalendarLayoutView::CellViewSetActiveCell(int index, bool isActive) {
    if (CellView* cell = Cell(index)) cell->SetActiveCell(isActive);
}
void CalendarLayoutView::CellViewShowGoldMedal(int index) {
    if (CellView* cell = Cell(index)) cell->ShowGoldMedal();
}
void CalendarLayoutView::CellViewAnimateGoldMedal(int index) {
    if (CellView* cell = Cell(index)) cell->AnimateGoldMedal();
}
void CalendarLayoutView::CellViewShowHalo(int index, bool visible) {
    if (CellView* cell = Cell(index)) cell->ShowHalo(visible);
}
bool CalendarLayoutView::CellViewIsActiveCell(int index) {
    CellView* cell = Cell(index);
    return cell && cell->isActiveCell;
}
// Returns -1 for a missing cell, the same value an empty cell holds.
int CalendarLayoutView::CellViewGetDate(int index) {
    CellView* cell = Cell(index);
    return cell ? cell->dateNumb : -1;
}

void CalendarLayoutView::ShowMonthYear(const std::string& info) {
    if (infoMonthYearText) infoMonthYearText->text = info;
}

void CalendarLayoutView::ShowArrows(bool isPrev, bool isNext) {
    // A hidden arrow also stops taking input, so it can't be pressed while invisible.
    auto show = [](Node* arrow, bool visible) {
        if (!arrow) return;
        auto* group = arrow->Get<platform::CanvasGroup>();
        if (!group) return;
        group->alpha = visible ? 1.0f : 0.0f;
        group->blocksRaycasts = visible;
        group->interactable = visible;
    };
    show(arrowPrev, isPrev);
    show(arrowNext, isNext);
}

// This layout uses just the rank name and the progress text; the player name, the month flag and
// the medal sprite are ignored.
void CalendarLayoutView::ShowRankingPanel(const std::string&, bool, platform::SpritePtr, const std::string& rankText,
                                          const std::string& progressText) {
    if (rankProgressText) rankProgressText->text = progressText;
    // "12/30" gives earned 12 and total 30, a share of 0.4. Text without a slash, or with parts
    // stof can't read, leaves both at 0 and the bar empty.
    size_t slash = progressText.find('/');
    float earned = 0.0f, total = 0.0f;
    if (slash != std::string::npos) {
        try {
            earned = std::stof(progressText.substr(0, slash));
            total = std::stof(progressText.substr(slash + 1));
        } catch (const std::exception&) {
            earned = total = 0.0f;
        }
    }
    // The test on total avoids dividing by zero, and the clamp keeps the fill between empty and
    // full.
    const float share = total > 0.0f ? std::clamp(earned / total, 0.0f, 1.0f) : 0.0f;
    // Fills are paired with the labels by index, stopping at the shorter list.
    for (size_t i = 0; i < rankLastPoint.size() && i < rankFills.size(); ++i)
        if (rankFills[i]) rankFills[i]->fillAmount = share;
    for (platform::Text* label : rankLastPoint)
        if (label && slash != std::string::npos) label->text = progressText.substr(slash + 1) + " days";
    // Markers of medals not reached yet are dimmed.
    const int reached = rankText == "GOLD" ? 3 : rankText == "SILVER" ? 2 : rankText == "BRONZE" ? 1 : 0;
    // Markers run bronze, silver, gold: for "SILVER" reached is 2, so the first two are opaque and
    // gold is drawn at 0.35 alpha. Any other rank name dims all three.
    for (int i = 0; i < 3; ++i)
        if (rectMedals[i])
            if (auto* image = rectMedals[i]->Get<platform::Image2D>())
                image->color = i < reached ? platform::Color{1, 1, 1, 1} : platform::Color{1, 1, 1, 0.35f};
}

// --- ViewCollection ---

void ViewCollection::ShowMainPanel(bool isCalendar) {
    // As with the other commands here, an empty collection simply does nothing.
    for (auto* v : collection) v->ShowMainPanel(isCalendar);
}
void ViewCollection::InitView() {
    for (auto* v : collection) v->InitView();
}
void ViewCollection::HideAllCells() {
    for (auto* v : collection) v->HideAllCells();
}
void ViewCollection::CellObjSetActive(int index, bool isActive) {
    for (auto* v : collection) v->CellObjSetActive(index, isActive);
}
void ViewCollection::CellViewHideComponents(int index) {
    for (auto* v : collection) v->CellViewHideComponents(index);
}
void ViewCollection::CellViewSetDate(int index, int date) {
    for (auto* v : collection) v->CellViewSetDate(index, date);
}
void ViewCollection::CellViewSetActiveCell(int index, bool isActive) {
    for (auto* v : collection) v->CellViewSetActiveCell(index, isActive);
}
void ViewCollection::CellViewShowGoldMedal(int index) {
    for (auto* v : collection) v->CellViewShowGoldMedal(index);
}
void ViewCollection::CellViewAnimateGoldMedal(int index) {
    for (auto* v : collection) v->CellViewAnimateGoldMedal(index);
}
void ViewCollection::CellViewShowHalo(int index, bool visible) {
    for (auto* v : collection) v->CellViewShowHalo(index, visible);
}
bool ViewCollection::CellViewIsActiveCell(int index) {
    // A query needs a layout to answer it, and front() on an empty vector is undefined, so this
    // case is raised as an error.
    if (collection.empty()) platform::Raise(view_messages::kIsActiveCellError);
    return collection.front()->CellViewIsActiveCell(index);
}
int ViewCollection::CellViewGetDate(int index) {
    if (collection.empty()) platform::Raise(view_messages::kGetDateError);
    return collection.front()->CellViewGetDate(index);
}
void ViewCollection::ShowMonthYear(const std::string& info) {
    for (auto* v : collection) v->ShowMonthYear(info);
}
void ViewCollection::ShowArrows(bool isPrev, bool isNext) {
    for (auto* v : collection) v->ShowArrows(isPrev, isNext);
}
void ViewCollection::ShowRankingPanel(const std::string& name, bool isMonthRanking, platform::SpritePtr medalSpr,
                                      const std::string& rankText, const std::string& progressText) {
    for (auto* v : collection) v->ShowRankingPanel(name, isMonthRanking, medalSpr, rankText, progressText);
}

} // namespace calendar
