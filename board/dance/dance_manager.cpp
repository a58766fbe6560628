/*
 * Flies 52 card pictures from a pile onto a figure's tracks, laps them round and scatters them off
 * the area. Init must come before Run; Run then sets the flags, and FixedUpdate takes the dance
 * through rise, laps and fly-out, with workAnimationTime restarting at each change of phase.
 * DanceStop jumps to the fly-out from either earlier phase, and DirectStop ends the dance and runs
 * the callback.
 */
#include "board/dance/dance_manager.h"

#include "platform/error.h"

#include <algorithm>
#include <cmath>

namespace board {

using platform::Node;
using platform::Vec2;

void DancerCard::StartFlying(Vec2 from, Vec2 to, float seconds) {
    isFlyingToStart = true;
    fromStartPosition = from;
    toStartPosition = to;
    totalTimeStartFlying = seconds;
    currentTimeStartFlying = 0.0f;
}

// The flag stays set after arrival, so further calls keep returning the target and RiseStep won't
// start the card again. With a 0.6 s flight, 0.15 s gives k = 0.25; a flight of zero seconds lands
// at once.
Vec2 DancerCard::NextStep(float dt) {
    if (!isFlyingToStart) platform::Raise(dance_messages::kNotFlying);
    currentTimeStartFlying = std::min(totalTimeStartFlying, currentTimeStartFlying + dt);
    float k = totalTimeStartFlying > 0.0f ? currentTimeStartFlying / totalTimeStartFlying : 1.0f;
    return {fromStartPosition.x + (toStartPosition.x - fromStartPosition.x) * k,
            fromStartPosition.y + (toStartPosition.y - fromStartPosition.y) * k};
}

void DanceManager::BuildCards() {
    if (!cardObj.empty() || !dancePlace) return;
    for (int i = 0; i < kCards; ++i) {
        Node& card = dancePlace->AddChild("DanceCard");
        // Anchored to the bottom-left corner, so a position is simply a track fraction times the
        // area's size.
        card.rect.anchorMin = card.rect.anchorMax = {0, 0};
        card.rect.pivot = {0.5f, 0.5f};
        auto& image = card.Add<platform::Image2D>();
        image.raycastTarget = false;
        card.SetActive(false);
        cardObj.push_back(&card);
        cardsImage.push_back(&image);
    }
}

Vec2 DanceManager::AreaSize() const { return dancePlace ? dancePlace->Size() : Vec2{0, 0}; }

void DanceManager::Init(Node& slot, DancerData figure) {
    BuildCards();
    Vec2 start{0, 0};
    if (dancePlace) {
        // The slot's place in the dance area's own units, measured from its bottom-left corner.
        Vec2 local = dancePlace->WorldMatrix().Inverse().Apply(slot.WorldPosition());
        platform::Rect area = dancePlace->LocalRect();
        start = {local.x - area.x, local.y - area.y};
    }
    int index = 0;
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 0; rank < 13; ++rank, ++index) {
            if (index >= static_cast<int>(cardObj.size())) break;
            Node& card = *cardObj[index];
            card.rect.anchoredPosition = start;
            card.rect.sizeDelta = cardSize;
            card.rect.rotation = 0.0f;
            if (faceOf) cardsImage[index]->sprite = faceOf(suit * 13 + rank + 1);
        }
    // Clears the flags left from an earlier dance; a card still marked as flying would not get its
    // new start and target.
    danceCard = {};
    dancerData = std::move(figure);
    countCard = static_cast<int>(cardObj.size());
    startOutsizeCardPos.assign(cardObj.size(), {});
    finalOutsizeCardPos.assign(cardObj.size(), {});
    inited = true;
}

void DanceManager::Run(std::function<void()> onEnd) {
    callback = std::move(onEnd);
    for (Node* card : cardObj) card->SetActive(true);
    startDeckCurrentTime = 0.0f;
    workAnimationTime = 0.0f;
    isAnimate = true;
    isWakingDeck = true;
    isCircleAnimate = false;
    isOutsideFlying = false;
}

// Draws until a point falls outside. A card in the right half draws x from 0 to 2w, otherwise from
// -w to w, and y works the same way with the height, so cards tend to leave by the nearer side. In
// an area of 800 by 600, a card at (600, 100) draws x from 0 to 1600 and y from -600 to 600. A
// quarter of that range lies inside, so few redraws are needed.
Vec2 DanceManager::OutsideTarget(Vec2 from) {
    Vec2 area = AreaSize();
    float w = area.x, h = area.y;
    std::uniform_real_distribution<float> rightX(0.0f, 2 * w), leftX(-w, w), upY(0.0f, 2 * h), downY(-h, h);
    for (;;) {
        Vec2 p{from.x > w / 2 ? rightX(random_) : leftX(random_), from.y > h / 2 ? upY(random_) : downY(random_)};
        bool inside = p.x > 0 && p.x < w && p.y > 0 && p.y < h;
        if (!inside) return p;
    }
}

void DanceManager::DrawFlyOutTargets() {
    startOutsizeCardPos.resize(cardObj.size());
    finalOutsizeCardPos.resize(cardObj.size());
    for (size_t i = 0; i < cardObj.size(); ++i) {
        startOutsizeCardPos[i] = cardObj[i]->rect.anchoredPosition;
        finalOutsizeCardPos[i] = OutsideTarget(startOutsizeCardPos[i]);
    }
}

void DanceManager::DanceStop() {
    // A second stop during the fly-out is ignored, or it would draw new targets and restart the
    // clock.
    if (!isAnimate || isOutsideFlying) return;
    DrawFlyOutTargets();
    workAnimationTime = 0.0f;
    isWakingDeck = false;
    isCircleAnimate = false;
    isOutsideFlying = true;
}

void DanceManager::DirectStop() {
    for (Node* card : cardObj) {
        card->SetActive(false);
        card->SetWorldPosition({0, 0});
    }
    isAnimate = isWakingDeck = isCircleAnimate = isOutsideFlying = false;
    // Taken out before the call, so a callback that starts a new dance keeps the one it registers.
    // isAnimate is already false, so a DanceStop from the callback does nothing.
    std::function<void()> done = std::move(callback);
    callback = nullptr;
    if (done) done();
}

void DanceManager::FixedUpdate(float dt) {
    if (!isAnimate) return;
    workAnimationTime += dt;
    // Separate tests, not else branches: a phase that ends hands over to the next in the same
    // tick.
    if (isWakingDeck) RiseStep(dt);
    if (isCircleAnimate) LapStep(dt);
    if (isOutsideFlying) FlyOutStep();
}

void DanceManager::RiseStep(float dt) {
    startDeckCurrentTime = std::min(WAKE_UP_DECK_TIME, startDeckCurrentTime + dt);
    Vec2 area = AreaSize();
    int first = 0;
    for (size_t t = 0; t < dancerData.track.size(); ++t) {
        int cards = dancerData.cardCount[t];
        // Cards wake evenly over 2 s: of 26 cards, 13 are awake at 1 s and all at 2 s. The 0.5 is
        // tied to WAKE_UP_DECK_TIME, so change them together.
        int woken = static_cast<int>(startDeckCurrentTime * 0.5f * static_cast<float>(cards));
        Vec2 start = dancerData.track[t].front();
        Vec2 target{start.x * area.x, start.y * area.y};
        for (int i = 0; i < cards && first + i < countCard; ++i) {
            DancerCard& state = danceCard[first + i];
            Node& card = *cardObj[first + i];
            if (i < woken && !state.isFlyingToStart)
                state.StartFlying(card.rect.anchoredPosition, target, START_FLY_TIME);
            if (state.isFlyingToStart) card.rect.anchoredPosition = state.NextStep(dt);
        }
        first += cards;
    }
    // The last card wakes at 2.0 s and needs 0.6 s to land.
    if (workAnimationTime > WAKE_UP_DECK_TIME + START_FLY_TIME) {
        isWakingDeck = false;
        workAnimationTime = 0.0f;
        isCircleAnimate = true;
    }
}

void DanceManager::LapStep(float dt) {
    Vec2 area = AreaSize();
    int first = 0;
    for (size_t t = 0; t < dancerData.track.size(); ++t) {
        float lap = dancerData.circleTime[t];
        float& now = dancerData.currentTime[t];
        now += dt;
        if (now > lap) {
            // Keeps the overshoot, so 5.02 s on a 5 s lap goes on from 0.02 s.
            now = std::fmod(now, lap);
            dancerData.isLoop[t] = true;
        }
        float f = now / lap;
        std::vector<Vec2> pivots = dancerData.Pivots(t, f);
        int cards = dancerData.cardCount[t];
        // The snake grows as the lap goes on: its head is out from the first step, the whole track after a
        // lap.
        int shown = dancerData.isLoop[t] ? cards : std::min(cards, static_cast<int>(static_cast<float>(cards) * f) + 1);
        // Of 26 cards at f = 0.5, 14 move; the others wait on the track's first point, where the
        // rise left them.
        for (int i = 0; i < shown && first + i < countCard; ++i)
            cardObj[first + i]->rect.anchoredPosition = {pivots[i].x * area.x, pivots[i].y * area.y};
        first += cards;
    }
    if (workAnimationTime > autoStopTime) {
        DrawFlyOutTargets();
        workAnimationTime = 0.0f;
        isCircleAnimate = false;
        isOutsideFlying = true;
    }
}

void DanceManager::FlyOutStep() {
    // Doubling the time makes the fly-out last half a second: at 0.25 s the cards are halfway.
    float g = std::min(1.0f, 2.0f * workAnimationTime);
    for (size_t i = 0; i < cardObj.size() && i < finalOutsizeCardPos.size(); ++i) {
        Vec2 a = startOutsizeCardPos[i], b = finalOutsizeCardPos[i];
        cardObj[i]->rect.anchoredPosition = {a.x + (b.x - a.x) * g, a.y + (b.y - a.y) * g};
    }
    if (g >= 1.0f) DirectStop();
}

} // namespace board
