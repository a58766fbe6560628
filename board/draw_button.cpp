/*
 * Shows a button's state through its picture's alpha and its node's scale, and runs the callback
 * only while interactable.
 */
#include "board/draw_button.h"

namespace board {

void PushButton::SetInteractable(bool on) {
    interactable = on;
    if (platform::Image2D* image = node().image()) image->color.a = on ? 1.0f : 0.45f;
}

void PushButton::OnPointerDown(platform::Vec2) {
    if (interactable) node().rect.scale = {0.95f, 0.95f};
}

// Needs no interactable check: a button disabled while held must still return to full size.
void PushButton::OnPointerUp(platform::Vec2) { node().rect.scale = {1, 1}; }

void PushButton::OnPointerClick(platform::Vec2) {
    if (interactable && onClick) onClick();
}

} // namespace board
