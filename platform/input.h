#pragma once

#include "platform/math.h"
#include "platform/scene.h"

#include <string>
#include <vector>

namespace platform {

// Player input. The backends queue presses, releases and keys; the frame loop delivers them at the start of
// a frame. A press goes to the topmost active raycast target under the point (canvases by sorting order,
// then draw order, later siblings on top) and from there to the nearest PointerHandler up the tree; the
// release goes to the object that took the press, wherever it happens. Mouse and touch both feed this path
// (pointer id 0 is the mouse, touches use their finger id + 1).
class Input {
public:
    static void QueuePointerDown(Vec2 screen, int pointer = 0);
    static void QueuePointerUp(Vec2 screen, int pointer = 0);
    static void QueueKey(const std::string& name);
    // A move of a held pointer; the handler that took its press gets OnPointerDrag.
    static void QueuePointerMove(Vec2 screen, int pointer = 0);
    // Mouse wheel turns (positive: away from the player, which scrolls a page up) at a screen point.
    static void QueueWheel(float steps, Vec2 screen);
    // Wheel steps turned during this frame, and where the pointer was.
    static float WheelSteps();
    static Vec2 WheelPosition();
    // Delivers what is queued; the frame loop calls it first thing in a frame.
    static void Dispatch();
    // Keys pressed during this frame, by SDL key name ("Escape", "Space", "U"); Escape is the back key.
    static bool GetKeyDown(const std::string& name);
    static bool BackPressed() { return GetKeyDown("Escape"); }
    // Called when a frame ends, forgetting this frame's keys.
    static void EndFrame();
    static void Clear();

    // Topmost raycast target at a screen point (pixels, y down as on screen), or null.
    static Node* HitTest(Vec2 screen);
    // The handler a press on this node reaches (the node's or its nearest ancestor's).
    static PointerHandler* HandlerFor(Node* node);
    // Topmost drawn node whose rectangle covers the point; used to check what a player would see there.
    static Node* TopmostDrawnAt(Vec2 screen);
    // Number of presses delivered to a handler (for tests and the script driver's checks).
    static uint64_t PressCount();

    // A control a tap reaches right now: a node holding a press handler whose centre (window pixels) is on
    // screen and not covered by anything that would take the press instead.
    struct Control {
        Node* node = nullptr;
        Vec2 centre;
    };
    // Every such control, in draw order.
    static std::vector<Control> VisibleControls();
};

// Every top-level canvas in draw order (lowest sorting order first) and, within one, its nodes in draw order
// (parents before children, earlier siblings first). Inactive subtrees are skipped.
void ForEachDrawnNode(const std::function<void(Node&)>& visit);

} // namespace platform
