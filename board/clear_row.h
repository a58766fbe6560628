#pragma once

#include "platform/math.h"
#include "platform/particles.h"
#include "platform/routine.h"
#include "platform/scene.h"

#include <string>
#include <vector>

namespace board {

class CardItem;

// One pyramid row: its bonus and its slots.
struct CardRowClearInfo {
    int scoreClear = 0;
    std::vector<CardItem*> tableus;
    bool clear = false; // not used
};

// The "+N" display drawn with digit pictures.
class ScoreClearRow : public platform::Behaviour {
public:
    static constexpr double kHideAfter = 2.0; // seconds

    std::vector<platform::Node*> images;      // one picture slot per character
    std::vector<platform::SpritePtr> numbers; // 0 to 9, then "+"

    void ShowScore(const std::string& text);

private:
    platform::Routine HideLater();
};

// The row-clear effect: a burst over the row, a picture that grows and shrinks, then the "+N" score.
class ClearRow : public platform::Behaviour {
public:
    platform::ParticleBurst* effect_ClearRow = nullptr;
    platform::Node* rectClearRow = nullptr;
    ScoreClearRow* scoreClearRow = nullptr;

    // Size of the effect: 0.8 in portrait; in landscape the screen's long side over its short side, halved.
    static float EffectScale(bool portrait, int width, int height);
    void ClearRowEffect(int score, platform::Vec2 position);

private:
    platform::Routine Play(int score, platform::Vec2 position);
};

} // namespace board
