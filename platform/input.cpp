/*
 * Collects input events in one queue and turns them into handler calls and per-frame key and wheel
 * state. The Queue methods only append; Dispatch takes the whole queue and works through it in
 * order. A press is hit-tested against the drawn tree, climbs to the nearest node with a usable
 * handler and is remembered by pointer id, so later moves and the release find the same node.
 * Everything lives in the single State behind S, without locking, so calls from different threads
 * must not overlap. Keys and wheel steps stay readable until EndFrame.
 */
#include "platform/input.h"

#include "platform/log.h"
#include "platform/world.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace platform {
namespace {

struct Event {
    enum class Kind { Down, Up, Key, Move, Wheel } kind;
    Vec2 screen;
    int pointer = 0;
    std::string key;
    float amount = 0.0f; // wheel steps
};

struct State {
    std::vector<Event> queue;
    std::set<std::string> keysDown;
    // An empty ref records a press that found no handler, so its moves and release do nothing even
    // over one.
    std::map<int, NodeRef> pressed;       // pointer -> node holding the handler that took the press
    std::map<int, NodeRef> pressedTarget; // pointer -> the raycast target that was hit
    uint64_t presses = 0;
    float wheel = 0.0f;
    Vec2 wheelAt;
};

State& S() {
    static State state;
    return state;
}

// Takes the first live handler in component order, passing over disabled ones. One that is not a
// Behaviour has no enabled flag to check.
PointerHandler* HandlerOn(Node& node) {
    for (const auto& c : node.components())
        if (c->Alive())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get())) {
                if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->enabled) continue;
                return h;
            }
    return nullptr;
}

Node* HandlerNode(Node* node) {
    for (Node* n = node; n; n = n->parent())
        if (HandlerOn(*n)) return n;
    return nullptr;
}

bool IsRaycastTarget(const Node& node) {
    if (node.image() && node.image()->enabled && node.image()->raycastTarget) return true;
    if (node.text() && node.text()->enabled && node.text()->raycastTarget) return true;
    return false;
}

// Moving the point into the node's own space, rather than the rectangle out of it, keeps the test
// right for rotated or scaled nodes.
bool Covers(Node& node, Vec2 screen) {
    Vec2 scene = node.ScreenToScene(screen);
    Vec2 local = node.WorldMatrix().Inverse().Apply(scene);
    return node.LocalRect().Contains(local);
}

template <typename F> void Contained(F&& f) {
    try {
        f();
    } catch (const std::exception& error) {
        Log::Error(error.what());
    }
}

} // namespace

namespace {
// Runs every frame, over the whole tree: no copy of each child list. A visitor must not change the tree; should
// it, the walk holds the child it is in and reads the list afresh, so it stays safe.
void WalkDrawn(Node& n, const std::function<void(Node&)>& visit) {
    if (!n.activeSelf() || n.IsDestroyed()) return;
    visit(n);
    for (size_t i = 0; i < n.children().size(); ++i) {
        NodePtr child = n.children()[i];
        WalkDrawn(*child, visit);
    }
}
} // namespace

void ForEachDrawnNode(const std::function<void(Node&)>& visit) {
    auto roots = World::Get().Roots();
    // The stable sort keeps roots with equal orders in the world's sequence; a root without a
    // canvas counts as 0.
    std::stable_sort(roots.begin(), roots.end(), [](const NodePtr& a, const NodePtr& b) {
        int oa = a->canvas() ? a->canvas()->sortingOrder : 0;
        int ob = b->canvas() ? b->canvas()->sortingOrder : 0;
        return oa < ob;
    });
    for (const auto& root : roots) WalkDrawn(*root, visit);
}

void Input::QueuePointerDown(Vec2 screen, int pointer) {
    S().queue.push_back({Event::Kind::Down, screen, pointer, {}});
}
void Input::QueuePointerUp(Vec2 screen, int pointer) { S().queue.push_back({Event::Kind::Up, screen, pointer, {}}); }
void Input::QueueKey(const std::string& name) { S().queue.push_back({Event::Kind::Key, {}, 0, name}); }
void Input::QueuePointerMove(Vec2 screen, int pointer) {
    S().queue.push_back({Event::Kind::Move, screen, pointer, {}});
}
void Input::QueueWheel(float steps, Vec2 screen) { S().queue.push_back({Event::Kind::Wheel, screen, 0, {}, steps}); }
float Input::WheelSteps() { return S().wheel; }
Vec2 Input::WheelPosition() { return S().wheelAt; }

Node* Input::HitTest(Vec2 screen) {
    // Outside a letterboxed area nothing is shown, so nothing there takes a press.
    if (Screen::Letterboxed() && !Screen::InArea(screen)) return nullptr;
    Node* top = nullptr;
    ForEachDrawnNode([&](Node& n) {
        // Each later match replaces the earlier one, so the node drawn last, on top, wins; the
        // walk can't stop at the first.
        if (IsRaycastTarget(n) && n.BlocksRaycasts() && Covers(n, screen)) top = &n;
    });
    return top;
}

Node* Input::TopmostDrawnAt(Vec2 screen) {
    Node* top = nullptr;
    ForEachDrawnNode([&](Node& n) {
        bool drawn = (n.image() && n.image()->enabled) || (n.text() && n.text()->enabled);
        if (drawn && Covers(n, screen)) top = &n;
    });
    return top;
}

PointerHandler* Input::HandlerFor(Node* node) {
    Node* holder = HandlerNode(node);
    return holder ? HandlerOn(*holder) : nullptr;
}

uint64_t Input::PressCount() { return S().presses; }

std::vector<Input::Control> Input::VisibleControls() {
    std::vector<Node*> holders;
    ForEachDrawnNode([&](Node& n) {
        if (HandlerOn(n)) holders.push_back(&n);
    });
    std::vector<Control> controls;
    for (Node* holder : holders) {
        Rect local = holder->LocalRect();
        if (local.width <= 0.0f || local.height <= 0.0f) continue;
        Vec2 centre = holder->SceneToScreen(
            holder->WorldMatrix().Apply({local.x + local.width * 0.5f, local.y + local.height * 0.5f}));
        // Every ordered comparison with NaN is false, so without this test a NaN centre would pass
        // the window check below.
        if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) continue;
        // Off the window (a window still sliding in, a list scrolled away) it is not there to tap.
        if (centre.x < 0.0f || centre.y < 0.0f || centre.x >= static_cast<float>(Screen::windowWidth) ||
            centre.y >= static_cast<float>(Screen::windowHeight))
            continue;
        // A child drawn over the centre doesn't hide the control when its presses climb to this
        // same holder, as with a label on a button.
        if (HandlerNode(HitTest(centre)) == holder) controls.push_back({holder, centre});
    }
    return controls;
}

void Input::Dispatch() {
    // Taking the queue out first means events queued by a handler wait for the next Dispatch and
    // can't disturb this loop.
    auto events = std::move(S().queue);
    S().queue.clear();
    for (const auto& e : events) {
        switch (e.kind) {
        case Event::Kind::Key: S().keysDown.insert(e.key); break;
        case Event::Kind::Wheel:
            S().wheel += e.amount;
            S().wheelAt = e.screen;
            break;
        case Event::Kind::Move: {
            auto held = S().pressed.find(e.pointer);
            if (held == S().pressed.end()) break;
            NodePtr holder = held->second.lock();
            if (!holder || holder->IsDestroyed()) break;
            // The handler is looked up again for each event, since it may have been removed or
            // disabled after the press.
            PointerHandler* handler = HandlerOn(*holder);
            if (!handler) break;
            Vec2 scene = holder->ScreenToScene(e.screen);
            Contained([&] { handler->OnPointerDrag(scene); });
            break;
        }
        case Event::Kind::Down: {
            Node* target = HitTest(e.screen);
            Node* holder = target ? HandlerNode(target) : nullptr;
            S().pressed[e.pointer] = holder ? holder->Ref() : NodeRef();
            S().pressedTarget[e.pointer] = target ? target->Ref() : NodeRef();
            if (!holder) break;
            ++S().presses;
            Vec2 scene = holder->ScreenToScene(e.screen);
            Contained([&] { HandlerOn(*holder)->OnPointerDown(scene); });
            break;
        }
        case Event::Kind::Up: {
            NodePtr holder = S().pressed[e.pointer].lock();
            // The pointer is released before the handler runs; a release without a press leaves an
            // empty holder and stops below.
            S().pressed.erase(e.pointer);
            S().pressedTarget.erase(e.pointer);
            if (!holder || holder->IsDestroyed()) break;
            PointerHandler* handler = HandlerOn(*holder);
            if (!handler) break;
            Vec2 scene = holder->ScreenToScene(e.screen);
            Contained([&] { handler->OnPointerUp(scene); });
            // The hit test runs after OnPointerUp, which may have moved or hidden nodes. A release
            // elsewhere gets the up call but no click.
            Node* now = HitTest(e.screen);
            if (now && HandlerNode(now) == holder.get() && !holder->IsDestroyed()) {
                if (PointerHandler* still = HandlerOn(*holder)) Contained([&] { still->OnPointerClick(scene); });
            }
            break;
        }
        }
    }
}

bool Input::GetKeyDown(const std::string& name) { return S().keysDown.count(name) != 0; }
// Held pointers stay, because a press may last many frames.
void Input::EndFrame() {
    S().keysDown.clear();
    S().wheel = 0.0f;
}

// Held pointers are dropped too, so a release arriving later for one of them calls no handler.
void Input::Clear() {
    S().queue.clear();
    S().keysDown.clear();
    S().pressed.clear();
    S().pressedTarget.clear();
    S().presses = 0;
    S().wheel = 0.0f;
}

} // namespace platform
