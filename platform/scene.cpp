/*
 * Holds the node tree and drives it frame by frame. Step sets the clock and canvas sizes, then
 * runs input, fixed updates, Start and Update, routines, tweens, frame hooks and late updates;
 * EndOfFrame resumes the end-of-frame routines and carries out what was queued. inFrame_ decides
 * how Destroy and LoadScene act: queued while it is set, at once when it is not. Game callbacks go
 * through Contained, so one that throws a std::exception does not stop the others. Node placement
 * is computed on demand from the rects up the parent chain.
 */
#include "platform/scene.h"

#include "platform/input.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/tween.h"
#include "platform/world.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace platform {
namespace {

// Runs one call of game code; a GameError (or any exception) is logged and the program carries on.
template <typename F> void Contained(F&& f) {
    try {
        f();
    } catch (const std::exception& error) {
        Log::Error(error.what());
    }
}

std::map<std::string, World::SceneBuilder>& SceneTable() {
    static std::map<std::string, World::SceneBuilder> table;
    return table;
}

std::unique_ptr<World>& TheWorld();

void ForEachBehaviour(Node& node, const std::function<void(Behaviour&)>& f, bool onlyActive) {
    if (onlyActive && !node.activeSelf()) return;
    for (const auto& c : node.components())
        if (auto b = dynamic_cast<Behaviour*>(c.get()); b && b->Alive()) f(*b);
    for (const auto& child : node.children()) ForEachBehaviour(*child, f, onlyActive);
}

} // namespace

// --- Behaviour ---

bool Behaviour::IsActiveAndEnabled() const { return enabled && Alive() && node().ActiveInHierarchy(); }

// --- Node ---

Node::Node(std::string nodeName) : name(std::move(nodeName)) {}
Node::~Node() = default;

Node& Node::AddChild(const std::string& childName) {
    auto child = std::make_shared<Node>(childName);
    AddChildNode(child);
    return *child;
}

// A child that already has a parent goes through SetParent, which unlinks it from the old list
// first; a free one is linked with its rect untouched.
NodePtr Node::AddChildNode(NodePtr child) {
    if (child->parent_) child->SetParent(this);
    else {
        child->parent_ = this;
        children_.push_back(child);
    }
    return child;
}

// Passing the present parent makes the node the last sibling; passing the node itself or one of
// its descendants does nothing. A null parent detaches it, after which the caller must hold a
// reference or the node is freed.
void Node::SetParent(Node* newParent, bool keepWorld) {
    if (newParent == parent_ || newParent == this) {
        if (newParent == parent_ && parent_) SetAsLastSibling();
        return;
    }
    for (Node* n = newParent; n; n = n->parent_)
        if (n == this) return; // would make a cycle
    Vec2 worldPos = WorldPosition();
    Vec2 worldScale = WorldScale();
    // Keeps the node alive while it is in neither list, as the old sibling list may hold the last
    // reference.
    NodePtr self = shared_from_this();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    }
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(self);
    if (keepWorld && newParent) {
        // World scale 2 under a parent of world scale 4 gives a local scale of 0.5. With a zero on
        // either axis there is no such factor, so the local scale stays as it was.
        Vec2 parentScale = newParent->WorldScale();
        if (parentScale.x != 0 && parentScale.y != 0)
            rect.scale = {worldScale.x / parentScale.x, worldScale.y / parentScale.y};
        SetWorldPosition(worldPos);
    }
}

int Node::SiblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return 0;
}

// The index counts positions after the node has been taken out: with three siblings, moving the
// first to 2 leaves two, and inserting at 2 puts it last. Out-of-range values are clamped.
void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    NodePtr self = shared_from_this();
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, self);
}

void Node::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Node::SetAsFirstSibling() { SetSiblingIndex(0); }

// Each part of the path names a direct child of the node before it, so "a/b" does not find a b
// deeper down. The first child of that name wins, active or not.
Node* Node::Find(const std::string& path) {
    Node* current = this;
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        Node* next = nullptr;
        for (const auto& child : current->children_)
            if (child->name == part) {
                next = child.get();
                break;
            }
        if (!next) return nullptr;
        current = next;
    }
    return current;
}

Node* Node::FindDescendant(const std::string& childName) {
    for (const auto& child : children_) {
        if (child->name == childName) return child.get();
        if (Node* found = child->FindDescendant(childName)) return found;
    }
    return nullptr;
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->active_) return false;
    return !destroyed_;
}

void Node::SetActive(bool active) {
    if (active_ == active) return;
    // Compared before and after, because flipping the flag under an inactive parent changes
    // nothing in effect and must not reach OnEnable or OnDisable.
    bool was = ActiveInHierarchy();
    active_ = active;
    bool now = ActiveInHierarchy();
    if (was != now) SetActiveRecursive(was);
}

void Node::SetActiveRecursive(bool wasActive) {
    auto notify = [wasActive](Behaviour& b) {
        if (!b.enabled) return;
        Contained([&] {
            if (wasActive) b.OnDisable();
            else b.OnEnable();
        });
    };
    // This node's own behaviours always hear of the change; below it, only the subtrees that are active.
    for (const auto& c : components_)
        if (auto b = dynamic_cast<Behaviour*>(c.get()); b && b->Alive()) notify(*b);
    for (const auto& child : children_) ForEachBehaviour(*child, notify, true);
}

// OnDestroy runs while the component is still alive and attached, then its routines stop. The
// object stays in components_ until FlushDestroyed, so a loop over that list that led here keeps
// valid iterators.
void Node::RemoveComponent(Component& component) {
    if (component.node_ != this || !component.alive_) return;
    if (auto* b = dynamic_cast<Behaviour*>(&component)) {
        Contained([&] { b->OnDestroy(); });
        StopAllRoutines(b);
    }
    component.alive_ = false;
    World::Get().BehaviourGone();
    if (image_ == &component) image_ = nullptr;
    if (text_ == &component) text_ = nullptr;
    if (group_ == &component) group_ = nullptr;
    if (canvas_ == &component) canvas_ = nullptr;
    World::Get().QueuePrune(*this);
}

// The component is linked before any callback, so Awake can use its node. Awake runs even when the
// node is inactive, and it may remove the component, hence the Alive test before OnEnable.
void Node::RegisterComponent(std::shared_ptr<Component> c, Behaviour* b, Steps steps) {
    c->node_ = this;
    components_.push_back(c);
    if (auto* image = dynamic_cast<Image2D*>(c.get())) image_ = image;
    if (auto* text = dynamic_cast<Text*>(c.get())) text_ = text;
    if (auto* group = dynamic_cast<CanvasGroup*>(c.get())) group_ = group;
    if (auto* canvas = dynamic_cast<Canvas*>(c.get())) {
        canvas_ = canvas;
        canvas->Refresh();
    }
    if (b) {
        World::Get().Track(std::static_pointer_cast<Behaviour>(c), steps.update, steps.fixed, steps.late);
        Contained([&] { b->Awake(); });
        if (b->Alive() && ActiveInHierarchy()) Contained([&] { b->OnEnable(); });
    }
}

// The anchors take a share of the parent's size and sizeDelta is added: in an 800 wide parent,
// anchors at 0.25 and 0.75 with a sizeDelta of 20 give 400 + 20 = 420.
Vec2 Node::Size() const {
    if (!parent_) return rect.sizeDelta;
    Vec2 ps = parent_->Size();
    return {(rect.anchorMax.x - rect.anchorMin.x) * ps.x + rect.sizeDelta.x,
            (rect.anchorMax.y - rect.anchorMin.y) * ps.y + rect.sizeDelta.y};
}

Rect Node::LocalRect() const {
    Vec2 s = Size();
    return {-rect.pivot.x * s.x, -rect.pivot.y * s.y, s.x, s.y};
}

// Puts the pivot at its share of the anchor span, plus anchoredPosition. In an 800 wide parent
// with a centred pivot, anchors 0.25 and 0.75 span -200 to 200, so a pivot of 0 starts at -200.
Affine Node::LocalMatrix() const {
    Vec2 pivotPos = rect.anchoredPosition;
    if (parent_) {
        Rect pr = parent_->LocalRect();
        Vec2 aMin{pr.x + rect.anchorMin.x * pr.width, pr.y + rect.anchorMin.y * pr.height};
        Vec2 aMax{pr.x + rect.anchorMax.x * pr.width, pr.y + rect.anchorMax.y * pr.height};
        pivotPos = Vec2{Lerp(aMin.x, aMax.x, rect.pivot.x), Lerp(aMin.y, aMax.y, rect.pivot.y)} + rect.anchoredPosition;
    }
    Affine m = Affine::Translate(pivotPos);
    if (rect.rotation != 0.0f) m = m * Affine::RotateDegrees(rect.rotation);
    return m * Affine::Scale(rect.scale);
}

Affine Node::WorldMatrix() const {
    Affine m = LocalMatrix();
    for (const Node* n = parent_; n; n = n->parent_) m = n->LocalMatrix() * m;
    return m;
}

Vec2 Node::WorldPosition() const { return WorldMatrix().Apply({0, 0}); }

// anchoredPosition is added unscaled to the pivot's place in parent space, so the difference
// measured there can be added to it directly.
void Node::SetWorldPosition(Vec2 p) {
    Affine parentWorld = parent_ ? parent_->WorldMatrix() : Affine{};
    Vec2 inParent = parentWorld.Inverse().Apply(p);
    Vec2 current = LocalMatrix().Apply({0, 0});
    rect.anchoredPosition += inParent - current;
}

Vec2 Node::WorldScale() const {
    Vec2 s = rect.scale;
    for (const Node* n = parent_; n; n = n->parent_) s = {s.x * n->rect.scale.x, s.y * n->rect.scale.y};
    return s;
}

// Keeps the last hit while climbing, so the outermost canvas wins and a nested one does not change
// the scale.
Canvas* Node::RootCanvas() const {
    Canvas* found = nullptr;
    for (const Node* n = this; n; n = n->parent_)
        if (n->canvas_) found = n->canvas_;
    return found;
}

// Scene y grows upwards from the centre, screen y downwards from the top. On an 800x600 area at
// origin 0 with scale 2, (100, 50) lands on (400 + 200, 300 - 100) = (600, 200); ScreenToScene
// takes it back.
Vec2 Node::SceneToScreen(Vec2 p) const {
    Canvas* canvas = RootCanvas();
    float s = canvas ? canvas->ScaleFactor() : 1.0f;
    return {Screen::origin.x + Screen::width * 0.5f + p.x * s, Screen::origin.y + Screen::height * 0.5f - p.y * s};
}

Vec2 Node::ScreenToScene(Vec2 p) const {
    Canvas* canvas = RootCanvas();
    float s = canvas ? canvas->ScaleFactor() : 1.0f;
    return {(p.x - Screen::origin.x - Screen::width * 0.5f) / s, (Screen::origin.y + Screen::height * 0.5f - p.y) / s};
}

float Node::GroupAlpha() const {
    float alpha = 1.0f;
    for (const Node* n = this; n; n = n->parent_)
        if (n->group_) alpha *= n->group_->alpha;
    return alpha;
}

bool Node::BlocksRaycasts() const {
    for (const Node* n = this; n; n = n->parent_)
        if (n->group_ && (!n->group_->blocksRaycasts || !n->group_->interactable)) return false;
    return true;
}

Image2D::~Image2D() = default;
Text::~Text() = default;
CanvasGroup::~CanvasGroup() = default;
Canvas::~Canvas() = default;

float Canvas::ScaleFactor() const {
    float w = std::max(1.0f, static_cast<float>(Screen::width));
    float h = std::max(1.0f, static_cast<float>(Screen::height));
    // Mixing in log2 space makes doubling and halving cancel: twice the reference width (1) and
    // half its height (-1) at match 0.5 give 0, a scale of 1.
    float lw = std::log2(w / referenceResolution.x);
    float lh = std::log2(h / referenceResolution.y);
    float scale = std::exp2(Lerp(lw, lh, Clamp01(match)));
    // Caps the scale at fitLimit times the one at which the whole reference area fits. In the
    // example above the fit is 0.5, so a limit of 1.5 brings the scale down to 0.75.
    if (fitLimit > 0.0f) scale = std::min(scale, std::exp2(std::min(lw, lh)) * fitLimit);
    return scale;
}

// Overwrites the node's rect, so values set on a root canvas by hand do not outlast a Step. The
// size is in scene units: 1600 pixels at scale 2 are 800 units. The rect's scale stays 1 because
// SceneToScreen applies the factor.
void Canvas::Refresh() {
    float s = ScaleFactor();
    Node& n = node();
    n.rect.anchorMin = n.rect.anchorMax = n.rect.pivot = {0.5f, 0.5f};
    n.rect.anchoredPosition = {0, 0};
    n.rect.scale = {1, 1};
    n.rect.rotation = 0;
    n.rect.sizeDelta = {Screen::width / s, Screen::height / s};
}

void Destroy(Node& node) { World::Get().QueueDestroy(node); }
void Destroy(const NodePtr& node) {
    if (node) Destroy(*node);
}
void DestroyImmediate(Node& node) { World::Get().DestroyNow(node); }

// --- Screen ---

void Screen::Resize(int w, int h) {
    windowWidth = std::max(1, w);
    windowHeight = std::max(1, h);
    FitArea();
}

void Screen::SetFixedOrientation(std::optional<ScreenOrientation> orientation) {
    fixed_ = orientation;
    FitArea();
}

void Screen::FitArea() {
    width = windowWidth;
    height = windowHeight;
    origin = {};
    if (fixed_ && *fixed_ != WindowOrientation() && windowWidth != windowHeight) {
        // The turned window's shape, as large as fits: a 1280x800 window shows a 500x800 portrait area.
        double aspect = static_cast<double>(windowHeight) / windowWidth; // width over height of the area
        // For 1280x800 the aspect is 0.625: portrait gets a width of 800 * 0.625 = 500, with 390
        // pixels left on each side. A fixed landscape in an 800x1280 window has aspect 1.6 and a
        // height of 800 / 1.6 = 500.
        if (*fixed_ == ScreenOrientation::Portrait) {
            height = windowHeight;
            width = std::max(1, static_cast<int>(std::lround(windowHeight * aspect)));
        } else {
            width = windowWidth;
            height = std::max(1, static_cast<int>(std::lround(windowWidth / aspect)));
        }
        origin = {static_cast<float>((windowWidth - width) / 2), static_cast<float>((windowHeight - height) / 2)};
    }
    // A custom safe area is kept across resizes, while the full-screen one follows the new size.
    // SetSafeArea with exactly the full area turns the following back on.
    if (safeAreaIsFullScreen) safeArea = {0, 0, static_cast<float>(width), static_cast<float>(height)};
}

bool Screen::InArea(Vec2 p) {
    return p.x >= origin.x && p.y >= origin.y && p.x < origin.x + width && p.y < origin.y + height;
}

void Screen::SetSafeArea(Rect area) {
    safeArea = area;
    safeAreaIsFullScreen = area == Rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
}

// --- World ---

namespace {
std::unique_ptr<World>& TheWorld() {
    static std::unique_ptr<World> world;
    return world;
}
} // namespace

World::World() {
    persistentRoot_ = std::make_shared<Node>("[persistent]");
    sceneRoot_ = std::make_shared<Node>("[scene]");
    persistentRoot_->rect.sizeDelta = sceneRoot_->rect.sizeDelta = {static_cast<float>(Screen::width),
                                                                    static_cast<float>(Screen::height)};
}

World& World::Get() {
    auto& world = TheWorld();
    if (!world) world.reset(new World());
    return *world;
}

// Old nodes are destroyed while Get still returns the old world, so their OnDestroy does not act
// on the new one. Routines and tweens are cleared after that, which also drops those a callback
// started.
void World::Reset() {
    auto& world = TheWorld();
    if (world) {
        auto roots = world->Roots();
        for (auto& root : roots) world->DestroyNow(*root);
    }
    routines::Clear();
    Tweens::Clear();
    Input::Clear();
    Time::deltaTime = Time::unscaledDeltaTime = 0.0f;
    Time::time = Time::realtime = 0.0;
    Time::timeScale = 1.0f;
    Time::frameCount = 0;
    world.reset(new World());
}

Node& World::CreateRoot(const std::string& name) { return sceneRoot_->AddChild(name); }

// Scene loading clears the children of the scene root alone, so the topmost ancestor below the
// root moves, taking the node's whole tree with it.
void World::DontDestroyOnLoad(Node& node) {
    Node* top = &node;
    while (top->parent() && top->parent() != sceneRoot_.get() && top->parent() != persistentRoot_.get())
        top = top->parent();
    top->SetParent(persistentRoot_.get());
}

// Returns a copy, so callers can destroy or move roots while walking it. Persistent roots come
// first and so win in name and tag searches.
std::vector<NodePtr> World::Roots() const {
    std::vector<NodePtr> roots = persistentRoot_->children();
    roots.insert(roots.end(), sceneRoot_->children().begin(), sceneRoot_->children().end());
    return roots;
}

Node* World::FindByName(const std::string& name) const {
    for (const auto& root : Roots()) {
        if (root->name == name) return root.get();
        if (Node* found = root->FindDescendant(name)) return found;
    }
    return nullptr;
}

Node* World::FindWithTag(const std::string& tag) const {
    std::function<Node*(Node&)> walk = [&](Node& n) -> Node* {
        if (n.tag == tag && n.activeSelf()) return &n;
        for (const auto& child : n.children())
            if (Node* found = walk(*child)) return found;
        return nullptr;
    };
    for (const auto& root : Roots())
        if (Node* found = walk(*root)) return found;
    return nullptr;
}

void World::RegisterScene(const std::string& name, SceneBuilder builder) { SceneTable()[name] = std::move(builder); }

bool World::HasScene(const std::string& name) { return SceneTable().count(name) != 0; }

// An unknown name is logged and the current scene stays. During a frame the load waits for
// FlushDestroyed, and a later call in that frame replaces the earlier name.
void World::LoadScene(const std::string& name) {
    if (!SceneTable().count(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it is not registered");
        return;
    }
    if (inFrame_) pendingScene_ = name;
    else DoLoadScene(name);
}

void World::DoLoadScene(const std::string& name) {
    auto children = sceneRoot_->children();
    for (auto& child : children) DestroyNow(*child);
    sceneName_ = name;
    auto builder = SceneTable()[name];
    Contained([&] { builder(*this); });
}

void World::Track(const std::shared_ptr<Behaviour>& behaviour, bool update, bool fixed, bool late) {
    behaviour->order_ = NextBehaviourOrder();
    if (update) behaviours_.push_back(behaviour);
    unstarted_.push_back(behaviour);
    if (fixed) fixedBehaviours_.push_back(behaviour);
    if (late) lateBehaviours_.push_back(behaviour);
}

void World::QueueDestroy(Node& node) {
    if (node.destroyed_) return;
    toDestroy_.push_back(node.Ref());
    if (!inFrame_) FlushDestroyed();
}

void World::DestroyNow(Node& node) {
    if (node.destroyed_) return;
    // Erasing the node from its siblings may drop the last reference, and node is still used after
    // that.
    NodePtr keep = node.shared_from_this();
    // Children first, so a parent's OnDestroy still finds nothing half-gone below it.
    auto children = node.children_;
    for (auto& child : children) DestroyNow(*child);
    for (const auto& c : node.components_) {
        if (!c->alive_) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            Contained([&] { b->OnDestroy(); });
            StopAllRoutines(b);
        }
        c->alive_ = false;
    }
    behavioursGone_ = true;
    node.destroyed_ = true;
    Tweens::CancelAll(node);
    if (node.parent_) {
        auto& siblings = node.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
        node.parent_ = nullptr;
    }
}

void World::QueuePrune(Node& node) { toPrune_.push_back(node.Ref()); }

void World::FlushDestroyed() {
    // Nothing walks a node's components at the end of the frame, so the removed ones can go now.
    auto prune = std::move(toPrune_);
    toPrune_.clear();
    for (auto& ref : prune)
        if (auto node = ref.lock())
            std::erase_if(node->components_, [](const std::shared_ptr<Component>& c) { return !c->Alive(); });
    while (!toDestroy_.empty()) {
        // Taken into a local list because an OnDestroy may queue more nodes, which would change
        // the list being walked.
        auto pending = std::move(toDestroy_);
        toDestroy_.clear();
        for (auto& ref : pending)
            if (auto node = ref.lock()) DestroyNow(*node);
    }
    if (!pendingScene_.empty()) {
        std::string name = std::move(pendingScene_);
        // Cleared before loading: the builder may destroy nodes, which flushes again and would
        // otherwise load the scene a second time.
        pendingScene_.clear();
        DoLoadScene(name);
    }
    // Forget behaviours that have gone: after a destroy, and now and then for nodes simply let go of (the
    // loops pass over those meanwhile).
    if (!behavioursGone_ && ++flushesSincePrune_ < 256) return;
    behavioursGone_ = false;
    flushesSincePrune_ = 0;
    auto gone = [](const std::weak_ptr<Behaviour>& w) {
        auto b = w.lock();
        return !b || !b->Alive();
    };
    std::erase_if(behaviours_, gone);
    std::erase_if(fixedBehaviours_, gone);
    std::erase_if(lateBehaviours_, gone);
    std::erase_if(unstarted_, gone);
}

void World::RunStarts() {
    if (unstarted_.empty()) return;
    // Behaviours a Start adds start next frame, as they would have before.
    size_t count = unstarted_.size();
    bool started = false;
    for (size_t i = 0; i < count; ++i) {
        auto b = unstarted_[i].lock();
        if (!b || b->started_ || !b->IsActiveAndEnabled()) continue;
        // Set before the call, so a Start that throws is not run again. Inactive behaviours stay
        // in the list until they are active.
        b->started_ = true;
        started = true;
        Contained([&] { b->Start(); });
    }
    if (started)
        std::erase_if(unstarted_, [](const std::weak_ptr<Behaviour>& w) {
            auto b = w.lock();
            return !b || b->started_;
        });
}

void World::RunUpdates(float dt) {
    RunStarts();
    size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        auto b = behaviours_[i].lock();
        if (!b || !b->started_ || !b->IsActiveAndEnabled()) continue;
        Contained([&] { b->Update(dt); });
    }
}

void World::RunFixedUpdates(float scaledDt) {
    fixedAccumulator_ += scaledDt;
    // Bounded, so a long stall does not turn into a burst of hundreds of steps.
    int steps = 0;
    // With a step of 0.02 and 0.05 gathered, two steps run and about 0.01 is carried over to the
    // next frame.
    while (fixedAccumulator_ >= Time::fixedDeltaTime && steps < 10) {
        fixedAccumulator_ -= Time::fixedDeltaTime;
        ++steps;
        size_t count = fixedBehaviours_.size();
        for (size_t i = 0; i < count; ++i) {
            auto b = fixedBehaviours_[i].lock();
            if (!b || !b->started_ || !b->IsActiveAndEnabled()) continue;
            Contained([&] { b->FixedUpdate(Time::fixedDeltaTime); });
        }
    }
    // At the cap the backlog is dropped: 1 s gathered at 0.02 runs ten steps, and the remaining
    // 0.8 is not caught up later.
    if (steps == 10) fixedAccumulator_ = 0.0f;
}

void World::RunLateUpdates(float dt) {
    size_t count = lateBehaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        auto b = lateBehaviours_[i].lock();
        if (!b || !b->started_ || !b->IsActiveAndEnabled()) continue;
        Contained([&] { b->LateUpdate(dt); });
    }
}

void World::Step(float unscaledDt) {
    inFrame_ = true;
    Time::unscaledDeltaTime = unscaledDt;
    Time::deltaTime = unscaledDt * Time::timeScale;
    Time::time += Time::deltaTime;
    Time::realtime += unscaledDt;
    // Raised before the routines tick, so a NextFrame wait from frame 5 resumes in frame 6, while
    // one made in frame 6's Update waits for 7.
    ++Time::frameCount;
    persistentRoot_->rect.sizeDelta = sceneRoot_->rect.sizeDelta = {static_cast<float>(Screen::width),
                                                                    static_cast<float>(Screen::height)};
    for (const auto& root : Roots())
        if (root->canvas()) root->canvas()->Refresh();

    Input::Dispatch();
    RunFixedUpdates(Time::deltaTime);
    RunUpdates(Time::deltaTime);
    routines::Tick();
    Tweens::Tick(Time::deltaTime, Time::unscaledDeltaTime);
    for (auto& hook : frameHooks_) Contained(hook);
    RunLateUpdates(Time::deltaTime);
    for (const auto& root : Roots())
        if (root->canvas()) root->canvas()->Refresh();
    inFrame_ = false;
}

// inFrame_ is set again so that nodes destroyed or scenes loaded by the resumed routines are
// queued; it drops before FlushDestroyed, which carries them out.
void World::EndOfFrame() {
    inFrame_ = true;
    routines::TickEndOfFrame();
    Input::EndFrame();
    inFrame_ = false;
    FlushDestroyed();
}

} // namespace platform
