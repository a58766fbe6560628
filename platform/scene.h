#pragma once

#include "platform/image.h"
#include "platform/math.h"
#include "platform/sprite.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

class Node;
class Component;
class Behaviour;
class Image2D;
class Text;
class CanvasGroup;
class Canvas;

using NodePtr = std::shared_ptr<Node>;
// A handle to a node that fails its lookup (lock() gives null) once the node is destroyed.
using NodeRef = std::weak_ptr<Node>;

// Rectangle of a node relative to its parent's rectangle. With both anchors at one point the node's size is
// `sizeDelta` and its pivot sits `anchoredPosition` away from that point; with stretched anchors the size
// grows with the parent. Scene units, y grows upwards.
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100.0f, 100.0f};
    Vec2 scale{1.0f, 1.0f};
    float rotation = 0.0f; // about z, degrees, counter-clockwise
};

// Anything attached to a node. Components are owned by their node and die with it.
class Component {
public:
    virtual ~Component() = default;
    Node& node() const { return *node_; }
    // True until the node or the component is destroyed.
    bool Alive() const { return alive_; }

private:
    friend class Node;
    friend class World;
    Node* node_ = nullptr;
    bool alive_ = true;
};

// A component with a life cycle driven by the frame loop: Awake when added, Start before its first
// Update, Update each frame, FixedUpdate at the fixed 0.02 s step, LateUpdate after routines and tweens,
// OnDestroy when it or its node is destroyed. Behaviours run in the order they were created.
class Behaviour : public Component, public std::enable_shared_from_this<Behaviour> {
public:
    bool enabled = true;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update(float /*dt seconds*/) {}
    virtual void FixedUpdate(float /*dt seconds*/) {}
    virtual void LateUpdate(float /*dt seconds*/) {}
    virtual void OnDestroy() {}
    // Called when the node becomes active in the hierarchy again / inactive.
    virtual void OnEnable() {}
    virtual void OnDisable() {}

    bool IsActiveAndEnabled() const;

private:
    friend class World;
    bool started_ = false;
    uint64_t order_ = 0; // creation order
};

// Receives presses on a raycast target at or below its node (the nearest handler up the tree wins).
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(Vec2 /*scene position*/) {}
    // Delivered to the object that took the press, wherever the pointer is released.
    virtual void OnPointerUp(Vec2 /*scene position*/) {}
    // After OnPointerUp, when the release happened over the same object.
    virtual void OnPointerClick(Vec2 /*scene position*/) {}
    // While the press is held, each time the pointer moves (delivered to the object that took the press).
    virtual void OnPointerDrag(Vec2 /*scene position*/) {}
};

class Node : public std::enable_shared_from_this<Node> {
public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::string name;
    std::string tag;
    RectTransform rect;

    // --- tree ---
    Node* parent() const { return parent_; }
    const std::vector<NodePtr>& children() const { return children_; }
    // Creates a child, last in draw order.
    Node& AddChild(const std::string& childName);
    NodePtr AddChildNode(NodePtr child);
    // Moves this node under another parent (last among its children). With keepWorld the node keeps its
    // place on screen as far as anchored position and scale allow.
    void SetParent(Node* newParent, bool keepWorld = false);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    Node* Find(const std::string& path); // "a/b/c", names of descendants
    Node* FindDescendant(const std::string& childName);
    NodeRef Ref() { return weak_from_this(); }
    NodePtr Shared() { return shared_from_this(); }

    // --- activity ---
    bool activeSelf() const { return active_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // --- components ---
    template <typename T, typename... Args> T& Add(Args&&... args);
    template <typename T> T* Get() const;
    template <typename T> T* GetInChildren(bool includeInactive = false) const;
    template <typename T> T* GetInParent() const;
    template <typename T> std::vector<T*> GetAllInChildren(bool includeInactive = false) const;
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    // Takes a component off the node: a behaviour gets OnDestroy and its routines end; from now on lookups
    // and drawing skip it. The object itself is freed at the end of the frame, so a component may remove
    // itself from inside its own update or callback.
    void RemoveComponent(Component& component);

    // Drawable parts, looked at by the renderer and hit testing (set by the components themselves).
    Image2D* image() const { return image_; }
    Text* text() const { return text_; }
    CanvasGroup* group() const { return group_; }
    Canvas* canvas() const { return canvas_; }

    // --- geometry ---
    Vec2 Size() const;             // the node's rectangle size in its own units
    Rect LocalRect() const;        // relative to its pivot
    Affine LocalMatrix() const;    // own space -> parent space
    Affine WorldMatrix() const;    // own space -> canvas (scene) space
    Vec2 WorldPosition() const;    // the pivot in scene space
    void SetWorldPosition(Vec2 p); // moves the anchored position so the pivot lands on p
    Vec2 WorldScale() const;       // product of scales up the tree
    // Scene point -> screen pixel of the canvas this node is in, and back.
    Vec2 SceneToScreen(Vec2 p) const;
    Vec2 ScreenToScene(Vec2 p) const;
    Canvas* RootCanvas() const;

    bool IsDestroyed() const { return destroyed_; }
    // Effective opacity from the groups up the tree.
    float GroupAlpha() const;
    bool BlocksRaycasts() const;

private:
    friend class World;
    friend class Image2D;
    friend class Text;
    friend class CanvasGroup;
    friend class Canvas;
    // Which of the frame, fixed-step and late updates a behaviour has its own of (the others are empty and not
    // called).
    struct Steps {
        bool update = false;
        bool fixed = false;
        bool late = false;
    };
    void RegisterComponent(std::shared_ptr<Component> c, Behaviour* b, Steps steps);
    void SetActiveRecursive(bool wasActive);

    Node* parent_ = nullptr;
    std::vector<NodePtr> children_;
    std::vector<std::shared_ptr<Component>> components_;
    bool active_ = true;
    bool destroyed_ = false;
    Image2D* image_ = nullptr;
    Text* text_ = nullptr;
    CanvasGroup* group_ = nullptr;
    Canvas* canvas_ = nullptr;
};

// A picture on a node's rectangle: a sprite tinted by a colour, or a plain colour rectangle when there is no
// sprite. A raycast target takes presses.
class Image2D : public Component {
public:
    SpritePtr sprite;
    Color color;
    bool raycastTarget = true;
    bool preserveAspect = false;
    // Fraction of the rectangle drawn from the left (1 = all); for progress bars.
    float fillAmount = 1.0f;
    bool enabled = true;

    ~Image2D() override;
};

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

// A text on a node's rectangle, in one of the free fonts. `fontSize` is in scene units (the renderer draws
// it at the pixel size the canvas scale gives, so it stays sharp).
class Text : public Component {
public:
    std::string text;
    float fontSize = 32.0f;
    bool bold = false;
    Color color{0, 0, 0, 1};
    TextAlign align = TextAlign::Center;
    TextVAlign valign = TextVAlign::Middle;
    bool wrap = false;       // break lines at the rectangle's width
    bool shrinkToFit = true; // scale a line down that is wider than the rectangle
    bool raycastTarget = false;
    bool enabled = true;

    ~Text() override;
};

// Opacity of a whole subtree, and whether it takes presses.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    bool interactable = true;
    ~CanvasGroup() override;
};

// Makes a top-level node a canvas: its rectangle covers the screen, scaled so that the reference resolution
// fits with the width/height match (0 by width, 1 by height, between them a blend in log space).
class Canvas : public Component {
public:
    Vec2 referenceResolution{1080.0f, 1920.0f};
    float match = 0.5f;
    int sortingOrder = 0;
    // When above 0, the scale never exceeds the one at which the reference resolution just fits the screen
    // by more than this factor, so a very wide or very tall screen cannot push the content off its edges.
    float fitLimit = 0.0f;

    float ScaleFactor() const; // screen pixels per scene unit
    void Refresh();            // resizes the canvas node to the screen
    ~Canvas() override;
};

// Destroys a node at the end of the frame (its behaviours get OnDestroy, its routines and tweens end).
void Destroy(Node& node);
void Destroy(const NodePtr& node);
// Destroys at once; for tests and tear-down outside the frame.
void DestroyImmediate(Node& node);

// --- template implementations ---

template <typename T, typename... Args> T& Node::Add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "only components attach to nodes");
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Behaviour* behaviour = nullptr;
    Steps steps;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        behaviour = &ref;
        // A class that does not override a step names Behaviour's own member.
        steps.update = !std::is_same_v<decltype(&T::Update), void (Behaviour::*)(float)>;
        steps.fixed = !std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)(float)>;
        steps.late = !std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)(float)>;
    }
    RegisterComponent(std::move(component), behaviour, steps);
    return ref;
}

template <typename T> T* Node::Get() const {
    for (const auto& c : components_)
        if (c->Alive())
            if (auto t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <typename T> T* Node::GetInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto t = Get<T>()) return t;
    for (const auto& child : children_)
        if (auto t = child->GetInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T> T* Node::GetInParent() const {
    for (const Node* n = this; n; n = n->parent_)
        if (auto t = n->Get<T>()) return t;
    return nullptr;
}

template <typename T> std::vector<T*> Node::GetAllInChildren(bool includeInactive) const {
    std::vector<T*> found;
    std::function<void(const Node&)> walk = [&](const Node& n) {
        if (!includeInactive && !n.activeSelf()) return;
        for (const auto& c : n.components_)
            if (c->Alive())
                if (auto t = dynamic_cast<T*>(c.get())) found.push_back(t);
        for (const auto& child : n.children_) walk(*child);
    };
    walk(*this);
    return found;
}

} // namespace platform
