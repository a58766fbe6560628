#pragma once

#include "platform/routine.h"
#include "platform/scene.h"

namespace board {

// The recycle counter on the stock: how many more times the waste may go back into the stock, shown as a
// badge that turns to its locked picture when none is left.
class CardStockRuns : public platform::Behaviour {
public:
    static constexpr double kRefreshDelay = 0.5; // seconds before the badge shows a change

    platform::Text* numberStockRun = nullptr;
    platform::SpritePtr locked;
    platform::SpritePtr move;
    int valueMove = 0; // recycles left
    platform::Image2D* bkg = nullptr;

    // valueMove = the stockRuns setting - 1 (the first pass through the stock is not a recycle).
    void Init();
    void SetValueMove(int delta);
    bool Move() const { return valueMove > 0; }
    // Shows the value now.
    void RefreshBadge();
    // The badge once no recycle is left: a padlock on a grey disc.
    static platform::SpritePtr LockedPicture();

private:
    platform::Routine RefreshLater();
};

} // namespace board
