/*
 * Runs a single card on screen: its identity, its links to the pile, its turn-over, shadow and
 * dimming, and its fly-off when removed. Pile logic follows the _childCard and parentCard links,
 * while getParentCard and getRootCard climb the scene's nodes instead, so a move has to keep both
 * in step. openCardAnim only records a request, and Update advances it frame by frame along with
 * the shadow and the dimming. Touches go from CardTouchHandler to the attached listener, which
 * decides what a press or click means. The shake and blink effects are separate behaviours with
 * their own timers.
 */
#include "board/card_item.h"

#include "board/art/art_library.h"
#include "board/art/card_face.h"
#include "board/card_faces.h"
#include "board/card_stock_runs.h"
#include "board/solitaire_stage_view_helper_class.h"
#include "platform/error.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "session/stage_manager.h"
#include "storage/game_settings.h"

#include <algorithm>
#include <cmath>

namespace board {

using platform::Vec2;

// Sets the pictures before openCard chooses which one is active. Roots skip all of that, since
// UpdateCardBack raises an error for them. The back's scale is recorded last, as the full size
// ScalePictures returns to, so call this while the back is not narrowed by a turn.
void CardItem::initCard(int id, bool isOpen, int suit, int rank) {
    cardId = id;
    isOppened = isOpen;
    cardSuit = suit;
    cardRank = rank;
    if (!isRootCard) {
        UpdateCardBack();
        if (faceImage && faceImage->image()) faceImage->image()->sprite = CardFaces::Face(id);
        openCard(isOpen);
    }
    if (CardStockRuns* runs = node().Get<CardStockRuns>()) runs->Init();
    node().name = card_messages::kCardNamePrefix + std::to_string(id);
    if (backImage) originScaleBackCard = backImage->rect.scale.x;
}

void CardItem::openCard(bool isOpen) {
    if (isRootCard) return;
    isOppened = isOpen;
    if (faceImage) faceImage->SetActive(isOpen);
    if (backImage) backImage->SetActive(!isOpen);
}

// Only records the request; Update does the turning. The phase is not reset, so a call during a
// turn carries on from the current width with the new target and speed.
void CardItem::openCardAnim(bool isOpen, float turnSpeed) {
    turn = true;
    turnOpen = isOpen;
    speed = turnSpeed;
}

// Meant for a slot: the cards checked are those lying on the two slots that cover it. A missing
// slot counts as uncovered.
bool CardItem::HasCoveringCard() const {
    bool a = blockCardA && blockCardA->_childCard;
    bool b = blockCardB && blockCardB->_childCard;
    return a || b;
}

// Whether a card is free depends on the slot it lies on, not on the card itself. A card without a
// parent, or one being removed, is never free; a slot with no covering slots leaves its card free.
// Cards lying on this one are not looked at.
bool CardItem::CanClick() const {
    if (!parentCard || Drop) return false;
    bool parentBlocked = parentCard->blockCardA || parentCard->blockCardB;
    return !parentBlocked || !parentCard->HasCoveringCard();
}

// Returns this card itself when nothing lies on it.
CardItem* CardItem::getChildestCard() {
    CardItem* card = this;
    while (card->_childCard) card = card->_childCard;
    return card;
}

// Nearest card first; this card is not included.
std::vector<CardItem*> CardItem::getChildCardsList() const {
    std::vector<CardItem*> cards;
    for (CardItem* card = _childCard; card; card = card->_childCard) cards.push_back(card);
    return cards;
}

// Climbs the nodes to the nearest ancestor with a CardItem and ignores the parentCard field. The
// two can differ, for example once FlyOff has moved the node under the stack.
CardItem* CardItem::getParentCard() const {
    for (platform::Node* n = node().parent(); n; n = n->parent())
        if (CardItem* card = n->Get<CardItem>()) return card;
    return nullptr;
}

CardItem* CardItem::getRootCard() {
    CardItem* card = this;
    while (CardItem* up = card->getParentCard()) card = up;
    return card;
}

// Null when there is no stage or command builder, so callers must check. The parent's id is read
// at this moment, with -1 for none, so ask for the command before changing parentCard.
ManagerUtils::CommandPtr CardItem::GetMoveCommand(int best_place_id) {
    session::StageManager* stage = session::StageManager::instance;
    if (!stage || !stage->GetCommandBuilder()) return nullptr;
    return stage->GetCommandBuilder()->CreateMoveCardAndTryOpenParentCommand(cardId, best_place_id,
                                                                             parentCard ? parentCard->Id() : -1, true);
}

void CardItem::MoveEffect(MoveEffectType type) { platform::StartRoutine(this, FlyOff(type)); }

platform::Routine CardItem::FlyOff(MoveEffectType type) {
    using platform::TweenProperty;
    using platform::Tweens;
    // Set before the first wait, so that the card at once stops being clickable and takes the
    // lifted shadow.
    Drop = true;
    if (platform::Node* stack = platform::World::Get().FindWithTag("Stack")) node().SetParent(stack, true);
    // Emptying the slot frees the cards it covered, because HasCoveringCard looks at this link.
    // The test leaves the link alone if another card has already taken the place. parentCard
    // itself is kept.
    if (parentCard && parentCard->_childCard == this) parentCard->_childCard = nullptr;
    float x = type == MoveEffectType::Left ? 2000.0f : type == MoveEffectType::Right ? -2000.0f : 0.0f;
    Tweens::Start(node(), {.property = TweenProperty::AnchoredX, .to = x, .duration = 2.0f});
    Tweens::Start(node(), {.property = TweenProperty::AnchoredY, .to = 50.0f, .duration = 0.2f});
    // One full turn every 0.2 seconds. The tween repeats without end, so its id is kept for the
    // cancel below.
    platform::TweenId spin = Tweens::Start(node(), {.property = TweenProperty::RotationZ,
                                                    .from = node().rect.rotation,
                                                    .to = node().rect.rotation + 360.0f,
                                                    .duration = 0.2f,
                                                    .loop = platform::TweenLoop::Repeat});
    co_await platform::Wait(0.2);
    Tweens::Start(node(), {.property = TweenProperty::AnchoredY, .to = -2000.0f, .duration = 1.0f});
    // The spin stops about 0.8 seconds after the start, while the fall runs on to about 1.2
    // seconds and the sideways move to 2.
    co_await platform::Wait(0.6);
    Tweens::Cancel(spin);
    node().rect.rotation = 0.0f;
}

void CardItem::UpdateCardBack() {
    if (isRootCard) platform::Raise(card_messages::kRootHasNoBack);
    if (backImage && backImage->image()) backImage->image()->sprite = CardFaces::Back();
}

void CardItem::VisibleCard(bool visible) {
    if (!faceImage || !faceImage->image()) return;
    // A covered card shows its index on a plain face; its middle comes back when it is free.
    if (!isRootCard) {
        platform::SpritePtr face = visible ? CardFaces::Face(cardId) : CardFaces::CoveredFace(cardId);
        if (faceImage->image()->sprite != face) faceImage->image()->sprite = face;
    }
    // The || binds before the ?:, so in highlight mode a covered card keeps full brightness,
    // though it still shows the covered face.
    float c = storage::GameSettings::Instance().isHighLightMode || visible ? 1.0f : 0.7f;
    // An exact comparison works here because the value is only ever one of two constants. It
    // spares recolouring on each frame in which a slot calls this.
    if (c == tintValue) return;
    tintValue = c;
    faceImage->image()->color = {c, c, c, 1.0f};
    for (const auto& child : faceImage->children())
        if (child->text()) child->text()->color.a = 1.0f; // the plain face's label keeps its colour
}

bool CardItem::allowClick() const {
    bool face = faceImage && faceImage->image() && faceImage->image()->raycastTarget;
    bool back = backImage && backImage->image() && backImage->image()->raycastTarget;
    return face || back;
}

// Both pictures are set, so the setting still holds after a turn-over swaps the active one.
void CardItem::setAllowClick(bool allow) {
    if (faceImage && faceImage->image()) faceImage->image()->raycastTarget = allow;
    if (backImage && backImage->image()) backImage->image()->raycastTarget = allow;
}

// The shake ends by itself, so switching off needs no action.
void CardItem::enableHintEffect(bool on) {
    if (!on) return;
    if (SolitaireStageViewHelperClass* board = SolitaireStageViewHelperClass::instance) board->ShakeCard(this);
}

void CardItem::enableBlinkEffect(bool on) { enableHintEffect(on); }

// Reuses an existing handler: a second one would report each touch twice. The listener is kept as
// a plain pointer and must outlive its use here.
void CardItem::attachListener(ICardItemActions* listener) {
    CardTouchHandler* handler = node().Get<CardTouchHandler>();
    if (!handler) handler = &node().Add<CardTouchHandler>();
    handler->targetCard = this;
    handler->view = listener;
}

void CardItem::ScalePictures(float v) {
    if (faceImage) faceImage->rect.scale = {v, 1.0f};
    // The shadow turns with the card: a card on its edge casts a sliver, not a card-sized patch.
    if (shadowImage) shadowImage->rect.scale = {v, 1.0f};
    // The width is capped at the back's own scale and the height stays fixed: with a scale of 0.9,
    // v = 0.5 gives a width of 0.5 and v = 1 gives 0.9.
    if (backImage) backImage->rect.scale = {std::min(originScaleBackCard, v), originScaleBackCard};
}

// Dimming and shadow come before the early return, so they are kept up to date on cards that are
// not turning. The dimming is driven by the slot, for the card lying on it.
void CardItem::Update(float dt) {
    if (isHighLight && _childCard) _childCard->VisibleCard(!HasCoveringCard());
    // Only the lowest card of a pile shadows the table: the shadows of a stack would add up to black. A card
    // lifted off its pile (picked up, in flight, flying off) casts the lifted shadow over whatever is below.
    if (shadowImage) {
        SolitaireStageViewHelperClass* board = SolitaireStageViewHelperClass::instance;
        bool lifted = !isRootCard && (Drop || (board && board->IsLifted(this)));
        if (lifted != shadowLifted_) LayShadow(lifted);
        bool casts = lifted || !parentCard || parentCard->isRootCard;
        if (shadowImage->activeSelf() != casts) shadowImage->SetActive(casts);
    }
    if (!turn) return;
    // The phase falls from 1 to -1, and its size is the width. At speed 8 with frames of 0.1
    // seconds it goes 0.2, -0.6, -1.4: narrow with the old face, wider with the new one, then
    // finished at full width.
    time -= dt * speed;
    if (time > 0.0f) {
        ScalePictures(time);
        return;
    }
    // Placed before the end test, so a long frame that jumps past the whole second half still
    // leaves the right face up.
    openCard(turnOpen);
    if (time < -1.0f) {
        time = 1.0f;
        turn = false;
        ScalePictures(1.0f);
        return;
    }
    ScalePictures(-time);
}

void PlaceShadow(platform::Node& shadow, bool lifted) {
    const art::ShadowLook& look = lifted ? art::kLiftedShadow : art::kRestingShadow;
    // In fractions of the card (y up), so the shadow follows whatever size the card is given: grown by the
    // margin of the card's width on every side and lowered by the drop.
    float across = look.margin, up = look.margin * art::kCardAspect, down = look.drop * art::kCardAspect;
    shadow.rect.anchorMin = {-across, -up - down};
    shadow.rect.anchorMax = {1.0f + across, 1.0f + up - down};
    // With no extra size, the anchors alone determine the shadow's extent.
    shadow.rect.sizeDelta = {0, 0};
    shadow.rect.anchoredPosition = {0, 0};
    if (platform::Image2D* image = shadow.image())
        image->sprite = lifted ? CardFaces::LiftedShadow() : CardFaces::Shadow();
}

// Needs a shadowImage; Update checks that before calling.
void CardItem::LayShadow(bool lifted) {
    shadowLifted_ = lifted;
    PlaceShadow(*shadowImage, lifted);
}

// --- touch ---

void CardTouchHandler::OnPointerDown(Vec2) {
    // A refused press leaves pressedIn false, so its release is ignored too. CanClick is not asked
    // here; the listener gets presses on covered cards as well.
    if (!targetCard || !view || targetCard->Hide() || targetCard->Drop) return;
    view->pressByCard(targetCard);
    pressedIn = true;
}

void CardTouchHandler::OnPointerUp(Vec2) {
    if (!pressedIn) return;
    pressedIn = false;
    if (targetCard && view) view->clickByCard(targetCard);
}

// --- shake ---

void CardShakerAnim::Shake() {
    platform::Node& n = card ? card->node() : node();
    // The rest position is taken only when no shake is running; taken midway, it would be a
    // displaced one and the card would drift. A repeated call does not restart the timer.
    if (!shake) originOffset = n.rect.anchoredPosition;
    else n.rect.anchoredPosition = originOffset;
    shake = true;
}

void CardShakerAnim::Update(float dt) {
    if (!shake) return;
    platform::Node& n = card ? card->node() : node();
    // At 50 radians per second a swing takes about 0.126 seconds, so a shake of 0.15 is a little
    // over one swing.
    n.rect.anchoredPosition = {originOffset.x + amount * std::sin(static_cast<float>(platform::Time::time) * speed),
                               originOffset.y};
    timer += dt;
    if (timer > time) {
        shake = false;
        timer = 0.0f;
        // The sine rarely ends at zero, so the exact position is put back.
        n.rect.anchoredPosition = originOffset;
    }
}

// --- effects ---

void SimpleEffectAbstract::start() { node().SetActive(true); }
void SimpleEffectAbstract::stop() { node().SetActive(false); }

void BlinkEffect::start() {
    // Image and colour are read on the first start only; later steps write that first colour back
    // with a new alpha.
    if (!taken_) {
        sprite = node().image();
        if (sprite) spriteColor = sprite->color;
        taken_ = true;
    }
    alpha = 0.2f;
    // Applies the starting alpha before the node is shown.
    Step(0.0f);
    node().SetActive(true);
}

void BlinkEffect::Update(float dt) { Step(dt); }

void BlinkEffect::Step(float dt) {
    // Alpha may overshoot and is clamped only for display. At speed 2, a step of 0.05 seconds
    // takes 0.95 to 1.05, shown as 1; the next step turns round and gives 0.95 again. A full cycle
    // lasts about a second.
    if (alpha >= 1.0f) fade_direction = -1;
    if (alpha <= 0.0f) fade_direction = 1;
    alpha += speed_magic_number * dt * fade_direction;
    if (sprite) sprite->color = {spriteColor.r, spriteColor.g, spriteColor.b, std::clamp(alpha, 0.0f, 1.0f)};
}

} // namespace board
