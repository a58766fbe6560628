#pragma once

#include "board/dance/dance_manager.h"
#include "board/dance/dancer_data.h"
#include "platform/scene.h"
#include "platform/scoped_instance.h"

#include <functional>
#include <string>
#include <vector>

namespace board {

// Picks the next figure and hands it to the dance player.
class DanceIniter : public platform::Behaviour {
public:
    static inline DanceIniter* instance = nullptr;
    DanceIniter() = default;
    ~DanceIniter() override = default;
    void OnDestroy() override;

    DanceManager* manager = nullptr;

    // Builds the next figure and starts it from the slot; an invalid figure starts nothing. Returns whether
    // the dance started.
    bool Show(platform::Node& slot, std::function<void()> callback);
    void Hide();
    // The figure of the settings' dance counter, then moves the counter on (wrapping at the figure count).
    static DancerData GetNextDanceTrack();
    // The figure of one counter value (no counter change); counters outside 0..30 give an empty figure.
    static DancerData FigureFor(int counter);

    // The board's ShowDance: the full-screen trigger up with a tap handler, the figure from the removed-card
    // pile, and `action` run once, by the tap or by the dance's end. The scene wires the trigger to the HUD.
    std::function<void(std::function<void()> onTap)> showTrigger;
    std::function<void()> hideTriggers;
    void ShowDance(platform::Node& removedPile, std::function<void()> action);

private:
    platform::ScopedInstance<DanceIniter> instanceView_{instance, this};
};

// Names of the tracks of one figure, with their cards and lap seconds.
struct FigureTrack {
    const char* name;
    int cards;
    float lapSeconds;
};
const std::vector<FigureTrack>& FigureTracks(int counter);
inline constexpr int kFigureCount = 31;

} // namespace board
