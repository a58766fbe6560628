#pragma once

#include "platform/scene.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Game time, fed by the frame loop. `deltaTime` and `time` are scaled by `timeScale`; the unscaled values
// follow the (real or simulated) clock.
struct Time {
    static inline float deltaTime = 0.0f;         // seconds, scaled
    static inline float unscaledDeltaTime = 0.0f; // seconds
    static inline double time = 0.0;              // seconds of scaled time since start
    static inline double realtime = 0.0;          // seconds of unscaled time since start
    static inline float timeScale = 1.0f;
    static inline uint64_t frameCount = 0;
    static constexpr float fixedDeltaTime = 0.02f;
};

enum class ScreenOrientation { Portrait, Landscape };

// The window (or the headless surface) and the area of it the game draws into: its pixel size, orientation
// and safe area. Normally the area is the whole window. With a fixed orientation set and a window of the other
// shape, the area is the largest centred rectangle of the turned window's shape (as if the device had been
// turned) and the rest of the window is left to the clear colour. Screen pixels are window pixels, y down;
// `width` and `height` are the area's size, which is what canvases lay out in.
struct Screen {
    static inline int width = 1280;
    static inline int height = 800;
    static inline int windowWidth = 1280;
    static inline int windowHeight = 800;
    // Top-left corner of the area in the window (pixels).
    static inline Vec2 origin{};
    // Part of the area not covered by notches or rounded corners (pixels, y from the bottom).
    static inline Rect safeArea{0, 0, 1280, 800};
    static inline bool safeAreaIsFullScreen = true;
    // The area's orientation: the fixed one when set (a square window keeps it too), else its shape.
    static ScreenOrientation Orientation() {
        if (fixed_) return *fixed_;
        return height > width ? ScreenOrientation::Portrait : ScreenOrientation::Landscape;
    }
    // The shape of the window itself, whatever the area shows.
    static ScreenOrientation WindowOrientation() {
        return windowHeight > windowWidth ? ScreenOrientation::Portrait : ScreenOrientation::Landscape;
    }
    // Sets the window size and fits the area into it; the safe area follows unless one was set explicitly.
    static void Resize(int w, int h);
    static void SetSafeArea(Rect area);
    // Fixes the area's orientation (letterboxed when the window has the other shape); nullopt follows the
    // window.
    static void SetFixedOrientation(std::optional<ScreenOrientation> orientation);
    static std::optional<ScreenOrientation> FixedOrientation() { return fixed_; }
    // True when the area is smaller than the window.
    static bool Letterboxed() { return width != windowWidth || height != windowHeight; }
    // Whether a window point lies inside the area.
    static bool InArea(Vec2 windowPoint);

private:
    static void FitArea();
    static inline std::optional<ScreenOrientation> fixed_;
};

// Owns the scene tree: the roots of the current scene and the persistent root kept across scene loads,
// and every behaviour in creation order. One per program (`World::Get()`); tests make their own with Reset.
class World {
public:
    static World& Get();
    // Destroys everything (persistent objects too) and starts an empty world; clears time.
    static void Reset();

    // A new top-level node of the current scene.
    Node& CreateRoot(const std::string& name);
    // Keeps a top-level node alive across scene loads.
    void DontDestroyOnLoad(Node& node);
    std::vector<NodePtr> Roots() const;              // persistent first, then the scene's, in creation order
    Node* FindByName(const std::string& name) const; // first node with that name, any depth
    Node* FindWithTag(const std::string& tag) const;

    // Scenes are built by code: a builder creates the roots of the scene.
    using SceneBuilder = std::function<void(World&)>;
    static void RegisterScene(const std::string& name, SceneBuilder builder);
    static bool HasScene(const std::string& name);
    // Loads at the end of this frame (now when called outside a frame). Unknown name: logged, nothing happens.
    void LoadScene(const std::string& name);
    const std::string& CurrentSceneName() const { return sceneName_; }

    // One frame of game logic (no rendering): input already queued is handled first. dt in seconds.
    void Step(float unscaledDt);
    // Pieces of Step, for the loop and tests.
    void RunStarts();
    void RunUpdates(float dt);
    void RunFixedUpdates(float scaledDt);
    void RunLateUpdates(float dt);
    void FlushDestroyed();

    // Frame hooks: run every frame after the updates (web completions, dispatcher queues).
    void AddFrameHook(std::function<void()> hook) { frameHooks_.push_back(std::move(hook)); }

    // Called by the loop right after rendering; resumes end-of-frame routines.
    void EndOfFrame();

    uint64_t NextBehaviourOrder() { return ++behaviourCounter_; }
    // fixed / late: the behaviour has a FixedUpdate / LateUpdate of its own to call.
    void Track(const std::shared_ptr<Behaviour>& behaviour, bool update = true, bool fixed = true, bool late = true);
    // A behaviour was destroyed or taken off its node: the lists drop it at the end of the frame.
    void BehaviourGone() { behavioursGone_ = true; }
    void QueueDestroy(Node& node);
    // A node with removed components to drop from its list at the end of the frame.
    void QueuePrune(Node& node);
    void DestroyNow(Node& node);

    bool InFrame() const { return inFrame_; }

private:
    World();
    void DoLoadScene(const std::string& name);

    NodePtr persistentRoot_;
    NodePtr sceneRoot_;
    // The behaviours with a frame update of their own, in creation order (the others have nothing to do in it).
    std::vector<std::weak_ptr<Behaviour>> behaviours_;
    // The ones with a fixed-step or late update of their own, in the same order.
    std::vector<std::weak_ptr<Behaviour>> fixedBehaviours_;
    std::vector<std::weak_ptr<Behaviour>> lateBehaviours_;
    // The ones not started yet (Start runs before a behaviour's first update, once it is active).
    std::vector<std::weak_ptr<Behaviour>> unstarted_;
    // Something was destroyed or taken off since the lists were last pruned.
    bool behavioursGone_ = false;
    unsigned flushesSincePrune_ = 0;
    std::vector<NodeRef> toDestroy_;
    std::vector<NodeRef> toPrune_;
    std::vector<std::function<void()>> frameHooks_;
    uint64_t behaviourCounter_ = 0;
    float fixedAccumulator_ = 0.0f;
    std::string sceneName_;
    std::string pendingScene_;
    bool inFrame_ = false;
};

} // namespace platform
