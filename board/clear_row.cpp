/*
 * Plays the effect for a cleared row and shows its bonus as a row of character pictures.
 * ClearRowEffect starts a timed routine that runs the burst, the growing and shrinking picture and
 * then the score, all at one position and one scale. A part that isn't set is skipped, though the
 * waits still run. The score display hides its own slots on a separate timer.
 */
#include "board/clear_row.h"

#include "platform/tween.h"
#include "platform/world.h"
#include "storage/sound.h"
#include "storage/stats_settings.h"

#include <algorithm>

namespace board {

using platform::TweenProperty;
using platform::Tweens;

void ScoreClearRow::ShowScore(const std::string& text) {
    for (platform::Node* slot : images) slot->SetActive(false);
    // Characters beyond the last slot are dropped.
    for (size_t i = 0; i < text.size() && i < images.size(); ++i) {
        platform::Node* slot = images[i];
        slot->SetActive(true);
        platform::SpritePtr picture;
        char ch = text[i];
        // A digit picks the picture at its own value and "+" picks index 10, so "+50" uses
        // pictures 10, 5 and 0. A character without a picture is written as text where the slot
        // has a text part.
        if (ch >= '0' && ch <= '9' && numbers.size() > static_cast<size_t>(ch - '0')) picture = numbers[ch - '0'];
        else if (ch == '+' && numbers.size() > 10) picture = numbers[10];
        if (slot->image()) slot->image()->sprite = picture;
        if (slot->text()) slot->text()->text = picture ? "" : std::string(1, ch);
        slot->rect.scale = {1, 1};
    }
    platform::StartRoutine(this, HideLater());
}

platform::Routine ScoreClearRow::HideLater() {
    co_await platform::Wait(kHideAfter);
    for (platform::Node* slot : images) slot->SetActive(false);
}

float ClearRow::EffectScale(bool portrait, int width, int height) {
    if (portrait) return 0.8f;
    float longSide = static_cast<float>(std::max(width, height));
    // At least 1, so a screen of size zero can't cause a division by zero. A landscape screen of
    // 1920 by 1080 gives 1.78 * 0.5, about 0.89.
    float shortSide = static_cast<float>(std::max(1, std::min(width, height)));
    return longSide / shortSide * 0.5f;
}

void ClearRow::ClearRowEffect(int score, platform::Vec2 position) {
    platform::StartRoutine(this, Play(score, position));
}

platform::Routine ClearRow::Play(int score, platform::Vec2 position) {
    using platform::Screen;
    float s = EffectScale(Screen::Orientation() == platform::ScreenOrientation::Portrait, Screen::width,
                          Screen::height);
    if (storage::StatsSettings::Exists()) storage::StatsSettings::Instance().CountRowClear();
    storage::Sound::Instance().ClearRowCard();
    if (effect_ClearRow) {
        platform::Node& burst = effect_ClearRow->node();
        burst.SetActive(true);
        burst.rect.scale = {s, s};
        burst.rect.anchoredPosition = position;
        effect_ClearRow->Play();
    }
    if (rectClearRow) {
        rectClearRow->rect.anchoredPosition = position;
        rectClearRow->SetActive(true);
        rectClearRow->rect.scale = {0, 0};
        Tweens::Start(*rectClearRow, {.property = TweenProperty::Scale, .from = 0.0f, .to = s, .duration = 0.4f});
    }
    co_await platform::Wait(0.8);
    if (rectClearRow)
        Tweens::Start(*rectClearRow, {.property = TweenProperty::Scale, .from = s, .to = 0.0f, .duration = 0.4f});
    // The shrink takes 0.4 s, so the score starts to grow at 1.1 s, while the picture is still
    // closing until 1.2 s.
    co_await platform::Wait(0.3);
    if (scoreClearRow) {
        platform::Node& display = scoreClearRow->node();
        display.rect.anchoredPosition = position;
        display.SetActive(true);
        display.rect.scale = {0, 0};
        scoreClearRow->ShowScore("+" + std::to_string(score));
        Tweens::Start(display, {.property = TweenProperty::Scale, .from = 0.0f, .to = s, .duration = 0.4f});
    }
    co_await platform::Wait(0.9);
    if (scoreClearRow)
        Tweens::Start(scoreClearRow->node(),
                      {.property = TweenProperty::Scale, .from = s, .to = 0.0f, .duration = 0.4f});
}

} // namespace board
