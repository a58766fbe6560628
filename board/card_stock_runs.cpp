/*
 * Keeps the count of remaining recycles and shows it on a badge. Changes reach valueMove at once,
 * while the picture follows after a short wait.
 */
#include "board/card_stock_runs.h"

#include "board/art/art_library.h"
#include "storage/game_settings.h"

namespace board {

platform::SpritePtr CardStockRuns::LockedPicture() {
    static const platform::SpritePtr padlock = art::FindArt("badge/locked"); // one sprite, so one cached texture
    return padlock;
}

void CardStockRuns::Init() {
    valueMove = storage::GameSettings::Instance().stockRuns - 1;
    platform::StartRoutine(this, RefreshLater());
}

void CardStockRuns::SetValueMove(int delta) {
    valueMove += delta;
    platform::StartRoutine(this, RefreshLater());
}

// The value is read after the wait, so two changes made close together both end up showing the
// final count.
platform::Routine CardStockRuns::RefreshLater() {
    co_await platform::Wait(kRefreshDelay);
    RefreshBadge();
}

void CardStockRuns::RefreshBadge() {
    bool open = valueMove > 0;
    if (numberStockRun) {
        numberStockRun->text = std::to_string(valueMove);
        numberStockRun->color = {1, 1, 1, open ? 1.0f : 0.0f};
    }
    if (bkg) {
        bkg->sprite = open ? move : locked;
        bkg->enabled = bkg->sprite != nullptr;
    }
}

} // namespace board
