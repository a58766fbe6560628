/*
 * Moves the board's piles and pyramid slots to the places that suit the screen's orientation and
 * the player's hand, and switches the banner to match. Start turns the board's layout record into
 * lists of targets with four anchors each; a turn of the device starts two delayed routines, one
 * applying those anchors and one deciding on the banner. Between turns Update compares the hand
 * setting with leftHand_ and asks the board for a new layout when they differ. The board and the
 * script state both hold a way back into the stage, so OnDestroy has to undo what Start
 * registered.
 */
#include "layout/smart_orientation_stage.h"

#include "board/board_layout.h"
#include "board/card_items_deck.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/script.h"
#include "session/i_stage_hud.h"
#include "storage/game_settings.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace layout {
namespace {

using platform::Node;
using platform::Vec2;

constexpr const char* kStateMember = "layout";

bool LeftHand() { return storage::GameSettings::Instance().isHandSet; }

// Placed takes portrait first and left hand second, and the four calls must keep that order. The
// pick parameter is a plain function pointer, so it accepts only lambdas without captures; the
// pyramid slots need a row and column and are therefore filled in separately by BuildTransforms.
SmartTransformHand Hand(Node& target, Vec2 (*pick)(const board::OrientationLayout&)) {
    const board::BoardLayout& layout = board::BoardLayout::Instance();
    return {.target = target.Ref(),
            .portraitLeft = pick(layout.Placed(true, true)),
            .portraitRight = pick(layout.Placed(true, false)),
            .landscapeLeft = pick(layout.Placed(false, true)),
            .landscapeRight = pick(layout.Placed(false, false))};
}

// Gives the upright box round the node's four transformed corners, so a tilted node reports a box
// larger than itself. A null node becomes a JSON null, which keeps the key present in the state.
platform::Json ScreenRect(const Node* node) {
    if (!node) return nullptr;
    platform::Rect local = node->LocalRect();
    platform::Affine world = node->WorldMatrix();
    // The limits start inside out so that the first corner replaces all four.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (Vec2 corner : {Vec2{local.x, local.y}, Vec2{local.x + local.width, local.y},
                        Vec2{local.x, local.y + local.height}, Vec2{local.x + local.width, local.y + local.height}}) {
        Vec2 p = node->SceneToScreen(world.Apply(corner));
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // The size is rounded from the exact difference, not from the rounded edges: x from 10.4 to
    // 110.6 gives 10 and a width of 100, although the right edge alone would round to 111.
    return platform::Json::array(
        {std::lround(minX), std::lround(minY), std::lround(maxX - minX), std::lround(maxY - minY)});
}

// The table's colour: its picture's average, or the plain colour it has without one.
std::optional<platform::Color> TableColour(const Node* table) {
    if (!table || !table->image()) return std::nullopt;
    const platform::Image2D& image = *table->image();
    if (!image.sprite || !image.sprite->paint) return image.color;
    // A tiny painting is enough for an average and keeps the cost low, since this runs again after
    // each turn and refresh.
    platform::Image small = image.sprite->paint(8, 8);
    if (small.Empty()) return image.color;
    double sum[3] = {0, 0, 0};
    size_t pixels = small.rgba.size() / 4;
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) sum[c] += small.rgba[i * 4 + c];
    // Brings the byte average to the 0 to 1 range before the picture's tint is applied: an average
    // of 51 is 0.2, and a tint of 0.5 makes it 0.1. The picture's own alpha is not used; the
    // result is opaque.
    auto channel = [&](int c) { return static_cast<float>(sum[c] / pixels / 255.0); };
    return platform::Color{channel(0) * image.color.r, channel(1) * image.color.g, channel(2) * image.color.b, 1};
}

} // namespace

void SmartOrientationStage::PaintLetterbox() const {
    platform::Loop* loop = platform::Loop::Current();
    if (!loop || !board_) return;
    // Without a table or its picture component there is no colour to take, and the previous clear
    // colour stays.
    if (auto colour = TableColour(board_->bg)) loop->ClearColor() = *colour;
}

void SmartOrientationStage::Awake() { board_ = node().Get<board::SolitaireStageViewHelperClass>(); }

void SmartOrientationStage::Start() {
    // Looks again in case Awake did not find the board.
    if (!board_) board_ = node().Get<board::SolitaireStageViewHelperClass>();
    if (board_) board_->smartOrientation = this;
    BuildTransforms();
    // Recorded before the first Update, which would otherwise compare against the default and
    // might lay the board out for a switch that never happened.
    leftHand_ = LeftHand();
    PaintLetterbox();
    // The callback captures this, so it must not outlive the stage; OnDestroy removes it under the
    // same name.
    platform::ScriptState::Add(kStateMember, [this] { return LayoutState(); });
    CanvasSmartOrientation::Start();
}

void SmartOrientationStage::Update(float) {
    if (LeftHand() == leftHand_ || !board_) return;
    // Stored before the layout so that one switch causes one ApplyLayout, not one each frame.
    leftHand_ = LeftHand();
    board_->ApplyLayout();
}

void SmartOrientationStage::OnDestroy() {
    platform::ScriptState::Remove(kStateMember);
    // Clears the link only while it still points here, so a stage that has since taken over the
    // board keeps its own.
    if (board_ && board_->smartOrientation == this) board_->smartOrientation = nullptr;
    CanvasSmartOrientation::OnDestroy();
}

// Starts from empty lists, so building again adds no duplicates. Parts the board lacks are left
// out, and without a board both lists stay empty.
void SmartOrientationStage::BuildTransforms() {
    stackTransforms.clear();
    tableuTransforms.clear();
    if (!board_) return;
    // The stock root lies inside the deck container, which is what moves.
    Node* stock = board_->deckContainer   ? &board_->deckContainer->node()
                  : board_->stockFromCard ? &board_->stockFromCard->node()
                                          : nullptr;
    if (stock) stackTransforms.push_back(Hand(*stock, [](const board::OrientationLayout& o) { return o.stock; }));
    if (board_->stockToCard)
        stackTransforms.push_back(
            Hand(board_->stockToCard->node(), [](const board::OrientationLayout& o) { return o.waste; }));
    if (board_->buttonDrawCard)
        stackTransforms.push_back(
            Hand(*board_->buttonDrawCard, [](const board::OrientationLayout& o) { return o.drawButton; }));
    if (board_->cardItemCotainer)
        stackTransforms.push_back(
            Hand(board_->cardItemCotainer->node(), [](const board::OrientationLayout& o) { return o.removed; }));
    const board::BoardLayout& layout = board::BoardLayout::Instance();
    // Stack i belongs at slotPlaces[i]; stopping at the shorter list keeps both lookups in range.
    for (size_t i = 0; i < board_->tableuStacks.size() && i < board_->slotPlaces.size(); ++i) {
        auto [row, col] = board_->slotPlaces[i];
        auto slot = [&](bool portrait, bool left) { return layout.Placed(portrait, left).Slot(row, col); };
        tableuTransforms.push_back({.target = board_->tableuStacks[i]->node().Ref(),
                                    .portraitLeft = slot(true, true),
                                    .portraitRight = slot(true, false),
                                    .landscapeLeft = slot(false, true),
                                    .landscapeRight = slot(false, false)});
    }
}

// A move already waiting is not stopped, because each one waits the same kMoveDelay and the newest
// turn's anchors are applied last. The banner decision is stopped, so only the latest turn decides
// it.
void SmartOrientationStage::OnDeviceOrientationChanged(bool isVertical) {
    platform::StartRoutine(this, MoveToAnchors(isVertical));
    if (session::IStageHud* hud = session::IStageHud::instance) hud->RefreshGameModeLabel();
    if (bannerRoutine) platform::StopRoutine(bannerRoutine);
    bannerRoutine = platform::StartRoutine(this, BannerDecision(isVertical));
}

platform::Routine SmartOrientationStage::MoveToAnchors(bool isVertical) {
    co_await platform::Wait(kMoveDelay);
    // The hand is read when the move happens, so a switch made meanwhile is honoured.
    bool leftHand = leftHand_ = LeftHand();
    // Targets are weak references, so objects destroyed during the wait are skipped.
    for (const auto* list : {&stackTransforms, &tableuTransforms})
        for (const SmartTransformHand& entry : *list)
            if (platform::NodePtr target = entry.target.lock())
                target->rect.anchoredPosition = entry.Anchor(isVertical, leftHand);
    if (board_) board_->ScaleCard(isVertical);
    // The anchors are the layout's own places; a tall portrait canvas spreads the rows beyond them.
    bool portraitScreen = platform::Screen::Orientation() == platform::ScreenOrientation::Portrait;
    // Has to follow the anchor loop, which would otherwise overwrite the spread rows. The screen
    // is asked again because isVertical is as old as the turn that started the wait.
    if (board_ && isVertical && portraitScreen) board_->ApplyLayout();
    PaintLetterbox();
}

platform::Routine SmartOrientationStage::BannerDecision(bool isVertical) {
    co_await platform::Wait(kBannerDelay);
    // The wait is over, so a later turn finds no routine to stop.
    bannerRoutine = 0;
    if (!isVertical) {
        platform::Log::Info(stage_log::kHideBanner);
        if (hideBanner) hideBanner();
        co_return;
    }
    // An unset bannerReady counts as not ready and an unset isIpadBanner as not a tablet, so a
    // ready banner with no tablet check is shown.
    bool ready = bannerReady && bannerReady();
    bool tablet = isIpadBanner && isIpadBanner();
    if (ready && !tablet) {
        platform::Log::Info(stage_log::kShowBanner);
        if (showBanner) showBanner();
    }
}

void SmartOrientationStage::ToggleBottomPanel() {
    if (toggleBottomPanel) toggleBottomPanel();
}

platform::Json SmartOrientationStage::LayoutState() const {
    platform::Json state = platform::Json::object();
    if (!board_) return state;
    state["stock"] = ScreenRect(board_->stockFromCard ? &board_->stockFromCard->node() : nullptr);
    state["waste"] = ScreenRect(board_->stockToCard ? &board_->stockToCard->node() : nullptr);
    state["draw"] = ScreenRect(board_->buttonDrawCard);
    // The apex and the two ends of the base row bound the pyramid.
    auto slot = [&](int row, int column) -> const Node* {
        // Searches by place because the order of the stacks need not follow rows; a place without
        // a stack yields null and so a JSON null.
        for (size_t i = 0; i < board_->tableuStacks.size() && i < board_->slotPlaces.size(); ++i)
            if (board_->slotPlaces[i] == std::array<int, 2>{row, column}) return &board_->tableuStacks[i]->node();
        return nullptr;
    };
    state["apex"] = ScreenRect(slot(0, 0));
    // Row r of the pyramid has r + 1 slots, so the last column of the base has the same index as
    // its row: with seven rows the ends are (6, 0) and (6, 6).
    state["baseLeft"] = ScreenRect(slot(board::BoardLayout::kRows - 1, 0));
    state["baseRight"] = ScreenRect(slot(board::BoardLayout::kRows - 1, board::BoardLayout::kRows - 1));
    return state;
}

} // namespace layout
