#include "board/solitaire_stage_view_helper_class.h"

#include "board/board_layout.h"
#include "board/board_view_local.h"
#include "board/card_faces.h"
#include "board/card_items_deck.h"
#include "board/draw_button.h"
#include "platform/world.h"

#include <cmath>

// The board's layout for the screen's orientation, and the view settings (table, card backs, status bars).

namespace board {

using namespace board_view;
using platform::Vec2;

void SolitaireStageViewHelperClass::Update(float) {
    bool portrait = platform::Screen::Orientation() == platform::ScreenOrientation::Portrait;
    if (!layoutApplied_ || (!smartOrientation && portrait != portraitLayout_)) ApplyLayout();
    // A portrait screen that grew or shrank in height spreads its rows anew (a turn waits for the
    // orientation's own move instead).
    else if (portrait && portraitLayout_ && std::fabs(CanvasSize().y - fittedHeight_) > 0.5f) ApplyLayout();
}

Vec2 SolitaireStageViewHelperClass::CanvasSize() const {
    const platform::Canvas* canvas = node().RootCanvas();
    return canvas ? canvas->node().rect.sizeDelta : Vec2{};
}

OrientationLayout SolitaireStageViewHelperClass::FittedLayout(bool portrait) const {
    OrientationLayout placed = BoardLayout::Instance().Placed(portrait, Settings().isHandSet);
    // Only the orientation on screen knows its canvas; the other one keeps the layout as it is.
    return portrait == portraitLayout_ ? placed.FittedTo(CanvasSize()) : placed;
}

void SolitaireStageViewHelperClass::UpdateViewSettings() {
    bool portrait = platform::Screen::Orientation() == platform::ScreenOrientation::Portrait;
    if (bg && bg->image()) {
        platform::SpritePtr table = CardFaces::Table(portrait);
        bg->image()->sprite = table;
        bg->image()->color = table ? platform::Color{1, 1, 1, 1} : platform::Color::Rgb(0x1f6b45);
    }
    for (auto& [id, card] : cardsOnStage)
        if (!card->isRoot()) card->UpdateCardBack();
    if (session::IStageHud* hud = Hud()) hud->ShowStatusBars(Settings().isMoveTimeSet, Settings().isScoreSet);
    // A change of hand takes effect at once.
    ApplyLayout();
    if (smartOrientation) smartOrientation->Refresh();
}

Vec2 SolitaireStageViewHelperClass::CenterPoint(int row) const {
    const auto& points = portraitLayout_ ? centerPointPortrait : centerPointLandspace;
    if (row < 0 || row >= static_cast<int>(points.size())) return {};
    return points[row];
}

void SolitaireStageViewHelperClass::ApplyLayout() {
    bool portrait = platform::Screen::Orientation() == platform::ScreenOrientation::Portrait;
    // The canvas takes the orientation's reference first: the rows are fitted to its size.
    ScaleCard(portrait);
    const OrientationLayout o = FittedLayout(portrait);
    fittedHeight_ = CanvasSize().y;
    for (size_t i = 0; i < tableuStacks.size() && i < slotPlaces.size(); ++i)
        tableuStacks[i]->node().rect.anchoredPosition = o.Slot(slotPlaces[i][0], slotPlaces[i][1]);
    // The stock root lies inside the deck container: place the container.
    if (deckContainer) deckContainer->node().rect.anchoredPosition = o.stock;
    else if (stockFromCard) stockFromCard->node().rect.anchoredPosition = o.stock;
    if (stockToCard) stockToCard->node().rect.anchoredPosition = o.waste;
    if (cardItemCotainer) cardItemCotainer->node().rect.anchoredPosition = o.removed;
    if (buttonDrawCard) buttonDrawCard->rect.anchoredPosition = o.drawButton;
}

void SolitaireStageViewHelperClass::ScaleCard(bool isPortrait) {
    const BoardLayout& layout = BoardLayout::Instance();
    portraitLayout_ = isPortrait;
    layoutApplied_ = true;
    const OrientationLayout& o = layout.For(isPortrait);
    if (platform::Canvas* canvas = node().RootCanvas()) {
        canvas->referenceResolution = o.reference;
        canvas->Refresh();
    }
    for (CardItem* slot : tableuStacks) slot->node().rect.sizeDelta = o.card;
    for (CardItem* root : {stockFromCard, stockToCard, cardItemCotainer})
        if (root) root->node().rect.sizeDelta = o.card;
    if (deckContainer) deckContainer->node().rect.sizeDelta = o.card;
    if (deckContainer && deckContainer->deckOpenedContainer)
        deckContainer->deckOpenedContainer->node().rect.sizeDelta = o.card;
    if (buttonDrawCard) buttonDrawCard->rect.sizeDelta = o.drawButtonSize;
    for (auto& [id, card] : cardsOnStage)
        if (!card->isRoot()) card->node().rect.sizeDelta = o.card;
    bool leftHand = Settings().isHandSet;
    auto points = [&](bool portrait) {
        OrientationLayout placed = portrait == isPortrait ? FittedLayout(portrait) : layout.Placed(portrait, leftHand);
        return std::vector<Vec2>(placed.centerPoints.begin(), placed.centerPoints.end());
    };
    centerPointPortrait = points(true);
    centerPointLandspace = points(false);
    if (bg && bg->image()) bg->image()->sprite = CardFaces::Table(isPortrait);
}

} // namespace board
