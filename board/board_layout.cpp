/*
 * Turns the board's content record into layouts, row points and timings, and derives the layouts
 * for the other hand and for taller canvases. Parsing is strict: the first missing or malformed
 * member raises an error that names it. Mirrored changes only x and FittedTo only y, each on a
 * copy, so they can be combined in either order and the shared record stays as loaded.
 */
#include "board/board_layout.h"

#include "platform/content.h"
#include "platform/error.h"

#include <algorithm>
#include <memory>
#include <string>

namespace board {
namespace {

using platform::Json;
using platform::Vec2;

// The result refers into the caller's json, which must outlive it. Raise must not return, since
// the iterator is dereferenced right after.
const Json& Member(const Json& json, const char* name) {
    auto it = json.find(name);
    if (it == json.end()) platform::Raise(std::string(kBadBoardLayout) + "missing " + name);
    return *it;
}

float Number(const Json& json, const char* name) {
    const Json& value = Member(json, name);
    if (!value.is_number()) platform::Raise(std::string(kBadBoardLayout) + name + " is not a number");
    return value.get<float>();
}

Vec2 Point(const Json& value, const char* name) {
    // The size is tested before the elements, so a shorter array is never indexed past its end.
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        platform::Raise(std::string(kBadBoardLayout) + name + " is not a pair of numbers");
    return {value[0].get<float>(), value[1].get<float>()};
}

Vec2 PointMember(const Json& json, const char* name) { return Point(Member(json, name), name); }

// Every field is read from the record, so none of the struct's default values survives parsing.
OrientationLayout ParseOrientation(const Json& json) {
    OrientationLayout o;
    o.reference = PointMember(json, "reference");
    o.card = PointMember(json, "card");
    o.apex = PointMember(json, "apex");
    o.columnStep = Number(json, "columnStep");
    o.rowStep = Number(json, "rowStep");
    o.stock = PointMember(json, "stock");
    o.waste = PointMember(json, "waste");
    o.drawButton = PointMember(json, "drawButton");
    o.drawButtonSize = PointMember(json, "drawButtonSize");
    o.removed = PointMember(json, "removed");
    const Json& centres = Member(json, "centerPoints");
    // The loop below fills an array that the struct sizes with a literal 7, so kRows and that size
    // must change together.
    if (!centres.is_array() || centres.size() != BoardLayout::kRows)
        platform::Raise(std::string(kBadBoardLayout) + "centerPoints needs one point per row");
    for (int r = 0; r < BoardLayout::kRows; ++r) o.centerPoints[r] = Point(centres[r], "centerPoints");
    return o;
}

} // namespace

OrientationLayout OrientationLayout::Mirrored() const {
    OrientationLayout m = *this;
    // Anchors are measured from the canvas centre, so changing the sign of x mirrors them; sizes
    // and steps stay as they are.
    for (Vec2* p : {&m.apex, &m.stock, &m.waste, &m.drawButton, &m.removed}) p->x = -p->x;
    for (Vec2& p : m.centerPoints) p.x = -p.x;
    return m;
}

OrientationLayout OrientationLayout::FittedTo(Vec2 canvasSize) const {
    float extra = canvasSize.y - reference.y;
    if (reference.y <= reference.x || extra <= 0.0f) return *this;
    // A fourteenth of the extra height per row: the rest stays as margin above and below. At most a sixth of
    // a card, so a covered card never shows so much of its face that it looks free.
    float grow = std::min(extra / 14.0f, card.y / 6.0f);
    constexpr float kMiddleRow = (BoardLayout::kRows - 1) * 0.5f;
    OrientationLayout fitted = *this;
    fitted.rowStep += grow;
    // Raising the apex by three steps keeps row 3 in place. With 140 units of extra height and
    // cards 154 high, grow is 10: the apex rises by 30 and row 6 sinks by 30. The stock row sinks
    // by the same 30, which keeps its distance to the lowest cards.
    fitted.apex.y += kMiddleRow * grow;
    for (Vec2* p : {&fitted.stock, &fitted.waste, &fitted.drawButton}) p->y -= kMiddleRow * grow;
    for (int r = 0; r < BoardLayout::kRows; ++r) fitted.centerPoints[r].y += (kMiddleRow - r) * grow;
    return fitted;
}

BoardLayout BoardLayout::Parse(const Json& json) {
    BoardLayout layout;
    layout.landscape = ParseOrientation(Member(json, "landscape"));
    layout.portrait = ParseOrientation(Member(json, "portrait"));
    const Json& bonus = Member(json, "rowBonus");
    if (!bonus.is_array() || bonus.size() != kRows)
        platform::Raise(std::string(kBadBoardLayout) + "rowBonus needs 7 rows");
    for (int r = 0; r < kRows; ++r) {
        // A row worth nothing would never count as cleared, and the game could never be completed.
        if (!bonus[r].is_number_integer() || bonus[r].get<int>() <= 0)
            platform::Raise(std::string(kBadBoardLayout) + "every rowBonus must be above 0");
        layout.rowBonus[r] = bonus[r].get<int>();
    }
    layout.childOffset = PointMember(json, "childOffset");
    layout.childOffsetOpened = PointMember(json, "childOffsetOpened");
    // The position of a name is its index in speeds, so this order must match that of the speed
    // presets.
    static const char* const kSpeeds[9] = {"Deal",         "Deck",       "Move",       "Undo",      "Hint",
                                           "AutoComplete", "Solution1x", "Solution2x", "Solution3x"};
    const Json& speeds = Member(json, "speeds");
    for (int i = 0; i < 9; ++i) layout.speeds[i] = Number(speeds, kSpeeds[i]);
    layout.arrivalDistance = Number(json, "arrivalDistance");
    return layout;
}

const BoardLayout& BoardLayout::Instance() {
    static std::unique_ptr<BoardLayout> shared;
    // If loading raises, shared stays empty and the next call tries again.
    if (!shared) shared = std::make_unique<BoardLayout>(Parse(platform::Content::LoadJson(kResource)));
    return *shared;
}

} // namespace board
