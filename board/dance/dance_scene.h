#pragma once

#include "platform/scene.h"

#include <functional>

namespace board {

class DanceIniter;

// Adds the dance area (the whole canvas) with its player and figure picker as the last child of the board's
// canvas, so the dance cards fly over the table. Cards get the board's faces and card size.
DanceIniter& BuildDance(platform::Node& boardCanvas);

// The celebration step of a won game: the board's cards hidden, the dance from the removed-card pile with
// the full-screen trigger up, and `then` run once, by a tap or by the dance's end. Without a dance area, or
// with an invalid figure, `then` waits for the tap (with no trigger hooks it runs at once).
void ShowDance(std::function<void()> then);

} // namespace board
