/*
 * Animates node properties, or values passed to a callback, from one shared list of running
 * tweens. Start only appends an entry; each Tick advances the entries, writes the interpolated
 * value and runs the callbacks. Cancelling marks entries dead, and a sweep removes them once no
 * tick is walking the list. A cancelled tween does not run its completion callback.
 */
#include "platform/tween.h"

#include "platform/log.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {

struct Running {
    TweenId id = 0;
    NodeRef node;
    // Only compared as an address, never followed; access to the node goes through the weak
    // reference.
    const Node* raw = nullptr;
    TweenOptions options;
    float from = 0.0f;
    bool started = false;
    float elapsed = 0.0f; // seconds, including the delay
    bool dead = false;
};

struct State {
    std::vector<Running> tweens;
    TweenId nextId = 0;
    bool ticking = false;
};

State& S() {
    static State state;
    return state;
}

void Sweep() {
    auto& t = S().tweens;
    t.erase(std::remove_if(t.begin(), t.end(), [](const Running& r) { return r.dead; }), t.end());
}

} // namespace

float Tweens::Read(const Node& node, TweenProperty property) {
    switch (property) {
    case TweenProperty::AnchoredX: return node.rect.anchoredPosition.x;
    case TweenProperty::AnchoredY: return node.rect.anchoredPosition.y;
    case TweenProperty::ScaleX:
    // A uniform scale starts from x alone, but Write sets both axes: from (1, 2) the first write
    // brings y to x's value.
    case TweenProperty::Scale: return node.rect.scale.x;
    case TweenProperty::ScaleY: return node.rect.scale.y;
    case TweenProperty::RotationZ: return node.rect.rotation;
    case TweenProperty::Alpha:
        // A group takes precedence over the node's own image, here and in Write. With neither,
        // reading gives 1 and writing does nothing.
        if (node.group()) return node.group()->alpha;
        if (node.image()) return node.image()->color.a;
        return 1.0f;
    case TweenProperty::Custom: return 0.0f;
    }
    return 0.0f;
}

void Tweens::Write(Node& node, TweenProperty property, float value) {
    switch (property) {
    case TweenProperty::AnchoredX: node.rect.anchoredPosition.x = value; break;
    case TweenProperty::AnchoredY: node.rect.anchoredPosition.y = value; break;
    case TweenProperty::ScaleX: node.rect.scale.x = value; break;
    case TweenProperty::ScaleY: node.rect.scale.y = value; break;
    case TweenProperty::Scale: node.rect.scale = {value, value}; break;
    case TweenProperty::RotationZ: node.rect.rotation = value; break;
    case TweenProperty::Alpha:
        if (node.group()) node.group()->alpha = value;
        else if (node.image()) node.image()->color.a = value;
        break;
    case TweenProperty::Custom: break;
    }
}

TweenId Tweens::Start(Node& node, TweenOptions options) {
    Running r;
    r.id = ++S().nextId;
    r.node = node.Ref();
    r.raw = &node;
    r.options = std::move(options);
    S().tweens.push_back(std::move(r));
    return S().nextId;
}

void Tweens::Cancel(TweenId id) {
    for (auto& r : S().tweens)
        if (r.id == id) r.dead = true;
    // Erasing during a tick would shift the entries it walks by index, so the sweep is then left
    // to the end of Tick.
    if (!S().ticking) Sweep();
}

void Tweens::CancelAll(const Node& node) {
    for (auto& r : S().tweens)
        if (r.raw == &node) r.dead = true;
    if (!S().ticking) Sweep();
}

bool Tweens::IsRunning(TweenId id) {
    for (const auto& r : S().tweens)
        if (r.id == id && !r.dead) return true;
    return false;
}

size_t Tweens::Count(const Node* node) {
    size_t n = 0;
    for (const auto& r : S().tweens)
        if (!r.dead && !r.node.expired() && (!node || r.raw == node)) ++n;
    return n;
}

void Tweens::Tick(float scaledDt, float unscaledDt) {
    S().ticking = true;
    // Tweens started by callbacks land beyond this count and first advance on the next tick.
    size_t count = S().tweens.size();
    for (size_t i = 0; i < count; ++i) {
        Running& r = S().tweens[i];
        if (r.dead) continue;
        // The lock keeps the node in memory while the callbacks run, even if they drop its last
        // other owner.
        NodePtr node = r.node.lock();
        if (!node || node->IsDestroyed()) {
            r.dead = true;
            continue;
        }
        r.elapsed += r.options.unscaledTime ? unscaledDt : scaledDt;
        if (r.elapsed < r.options.delay) continue;
        if (!r.started) {
            r.started = true;
            // The start value is read after the delay has passed, so changes made to the property
            // meanwhile are taken into account.
            r.from = r.options.from ? *r.options.from : Read(*node, r.options.property);
        }
        float active = r.elapsed - r.options.delay;
        float duration = r.options.duration;
        bool finished = false;
        float t = 1.0f;
        if (duration > 0.0f) {
            if (r.options.loop == TweenLoop::Repeat) {
                // Takes whole rounds off elapsed as well, leaving the delay in it. With delay 0.5,
                // duration 1 and elapsed 1.75, active goes from 1.25 to 0.25, elapsed becomes 0.75
                // and t is 0.25.
                while (active >= duration) {
                    active -= duration;
                    r.elapsed -= duration;
                }
                t = active / duration;
            } else if (active >= duration) {
                finished = true;
            } else {
                t = active / duration;
            }
        } else {
            // Without a duration t stays 1, so the end value is written at once; a tween that
            // loops stays alive and writes it every tick.
            finished = r.options.loop == TweenLoop::Once;
        }
        float value = r.from + (r.options.to - r.from) * t;
        // Copies: the callbacks may start new tweens, which can move the vector.
        auto apply = r.options.apply;
        auto property = r.options.property;
        auto onComplete = finished ? r.options.onComplete : nullptr;
        // Marked before the callbacks, so IsRunning is already false inside them. The entry is
        // reached by index, as r must not be used once a callback has run.
        if (finished) S().tweens[i].dead = true;
        try {
            if (property == TweenProperty::Custom) {
                if (apply) apply(value);
            } else {
                Write(*node, property, value);
            }
            // Shares the try block with the write, so an apply that throws a standard exception
            // skips completion, while the remaining tweens still advance.
            if (onComplete) onComplete();
        } catch (const std::exception& error) {
            Log::Error(error.what());
        }
    }
    S().ticking = false;
    Sweep();
}

void Tweens::Clear() { S().tweens.clear(); }

} // namespace platform
