/*
 * Keeps a list of started coroutines and resumes each one when its wait is over. StartRoutine
 * takes the handle out of the Routine, runs the first step, and stores an entry if the coroutine
 * is still waiting. A wait writes its kind and deadline into the promise of the innermost
 * coroutine; the two ticks read these back and call Advance. Stopping marks an entry dead, and
 * Sweep destroys the frames later. The single scheduler has no lock, so calls must come from one
 * thread.
 */
#include "platform/routine.h"

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/world.h"

#include <algorithm>

namespace platform {
namespace {

struct Entry {
    RoutineId id = 0;
    // Compared by address to find an owner's routines and not dereferenced; ownerRef tells whether
    // the owner still exists.
    const Behaviour* owner = nullptr;
    std::weak_ptr<Behaviour> ownerRef;
    bool owned = false;
    Routine::Handle root;
    bool dead = false;
};

struct Scheduler {
    std::vector<Entry> entries;
    RoutineId nextId = 0;
    // While this is above zero a routine may be on the stack, so entries are marked dead but not
    // erased: Sweep could destroy a running coroutine's frame and would shift the indices TickKind
    // uses.
    int depth = 0; // nested Tick guard
};

Scheduler& Sched() {
    static Scheduler scheduler;
    return scheduler;
}

Routine::Handle Leaf(Routine::Handle h) {
    while (h.promise().child) h = h.promise().child;
    return h;
}

Routine::Handle ParentOf(Routine::Handle root, Routine::Handle leaf) {
    for (Routine::Handle h = root; h.promise().child; h = h.promise().child)
        if (h.promise().child == leaf) return h;
    return {};
}

// A routine without an owner never counts as gone. Disabling an owner does not end its routines.
bool OwnerGone(const Entry& e) {
    if (!e.owned) return false;
    auto owner = e.ownerRef.lock();
    return !owner || !owner->Alive();
}

// A wait of 0.6 s made at time 10.0 is ready in the first ordinary tick with time at 10.6 or
// later. The end-of-frame tick resumes EndOfFrame waits and nothing else.
bool Ready(const Routine::promise_type& p, bool endOfFrame) {
    switch (p.wait) {
    case Routine::WaitKind::None: return !endOfFrame;
    case Routine::WaitKind::Scaled: return !endOfFrame && Time::time >= p.until;
    case Routine::WaitKind::Realtime: return !endOfFrame && Time::realtime >= p.until;
    case Routine::WaitKind::NextFrame: return !endOfFrame && Time::frameCount > p.frame;
    case Routine::WaitKind::EndOfFrame: return endOfFrame;
    }
    return false;
}

// Runs the routine from its innermost waiting step until it waits again or ends. False when it has ended.
bool Advance(Entry& e) {
    Routine::Handle leaf = Leaf(e.root);
    for (;;) {
        leaf.promise().wait = Routine::WaitKind::None;
        leaf.resume();
        if (leaf.promise().error) {
            try {
                std::rethrow_exception(leaf.promise().error);
            } catch (const std::exception& error) {
                Log::Error(error.what());
            } catch (...) {
                Log::Error("unknown error in a routine");
            }
            return false;
        }
        if (leaf.done()) {
            if (leaf == e.root) return false;
            Routine::Handle parent = ParentOf(e.root, leaf);
            // The finished child must be unlinked before its parent resumes: resuming ends the
            // co_await, which destroys a temporary Routine and its frame, and Leaf would then
            // follow a dangling handle.
            parent.promise().child = {};
            leaf = parent;
            continue;
        }
        if (leaf.promise().child) { // awaited a routine that has not started yet
            leaf = leaf.promise().child;
            continue;
        }
        return true;
    }
}

void Sweep() {
    auto& entries = Sched().entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](Entry& e) {
                                     if (!e.dead) return false;
                                     // Destroying the root frame also destroys the Routine objects
                                     // living in it, and their destructors free the awaited
                                     // children.
                                     if (e.root) e.root.destroy();
                                     return true;
                                 }),
                  entries.end());
}

void TickKind(bool endOfFrame) {
    auto& s = Sched();
    ++s.depth;
    size_t count = s.entries.size();
    for (size_t i = 0; i < count && i < s.entries.size(); ++i) {
        if (s.entries[i].dead) continue;
        if (OwnerGone(s.entries[i])) {
            s.entries[i].dead = true;
            continue;
        }
        Routine::Handle leaf = Leaf(s.entries[i].root);
        if (!Ready(leaf.promise(), endOfFrame)) continue;
        // Advance may start new routines (push_back), so work on a copy of the entry's fields.
        Entry entry = s.entries[i];
        bool running = Advance(entry);
        if (!running) s.entries[i].dead = true;
    }
    --s.depth;
    if (s.depth == 0) Sweep();
}

} // namespace

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void Routine::await_suspend(Handle parent) noexcept { parent.promise().child = handle_; }

void WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
    auto& p = h.promise();
    p.wait = kind;
    p.frame = Time::frameCount;
    if (kind == Routine::WaitKind::Scaled) p.until = Time::time + seconds;
    if (kind == Routine::WaitKind::Realtime) p.until = Time::realtime + seconds;
}

RoutineId StartRoutine(Behaviour* owner, Routine routine) {
    Routine::Handle handle = routine.Release();
    if (!handle) return 0;
    auto& s = Sched();
    Entry e;
    e.id = ++s.nextId;
    e.root = handle;
    if (owner) {
        e.owned = true;
        e.owner = owner;
        // The owner must already be held by a shared_ptr; otherwise this reference is empty and
        // the next tick treats the owner as gone.
        e.ownerRef = owner->weak_from_this();
    }
    // The first step runs now, up to the first wait.
    ++s.depth;
    bool running = Advance(e);
    --s.depth;
    if (!running) {
        handle.destroy();
        return e.id;
    }
    s.entries.push_back(e);
    return e.id;
}

// A routine may stop itself: it runs on to its next suspension and is destroyed by a later Sweep.
void StopRoutine(RoutineId id) {
    for (auto& e : Sched().entries)
        if (e.id == id) e.dead = true;
    if (Sched().depth == 0) Sweep();
}

void StopAllRoutines(const Behaviour* owner) {
    for (auto& e : Sched().entries)
        if (e.owned && e.owner == owner) e.dead = true;
    if (Sched().depth == 0) Sweep();
}

bool IsRoutineRunning(RoutineId id) {
    for (const auto& e : Sched().entries)
        if (e.id == id && !e.dead) return true;
    return false;
}

size_t RunningRoutines(const Behaviour* owner) {
    size_t n = 0;
    for (const auto& e : Sched().entries)
        if (!e.dead && (!owner || (e.owned && e.owner == owner))) ++n;
    return n;
}

namespace routines {
void Tick() { TickKind(false); }
void TickEndOfFrame() { TickKind(true); }
void Clear() {
    for (auto& e : Sched().entries) e.dead = true;
    if (Sched().depth == 0) Sweep();
}
} // namespace routines

} // namespace platform
