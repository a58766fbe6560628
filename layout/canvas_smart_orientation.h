#pragma once

#include "platform/scene.h"

#include <vector>

namespace layout {

class DeviceOrientationHandler;

// A component that follows the orientation handler: when started it subscribes to the vertical-change event
// and is told the current orientation once; it unsubscribes when destroyed. The layout components derive
// from it.
class OrientationFollower : public platform::Behaviour {
public:
    void Start() override;
    void OnDestroy() override;
    ~OrientationFollower() override;

protected:
    // Called on start and on every change with whether the layout is vertical.
    virtual void OnVerticalChanged(bool isVertical) = 0;
    // The handler's current answer (true before any handler exists).
    static bool HandlerIsVertical();

private:
    void Unsubscribe();
    DeviceOrientationHandler* handler_ = nullptr;
    int token_ = 0;
};

// How a canvas scales in landscape: by width, by height, or as the handler's vertical state says.
enum class LandscapeMatching { WIDTH = 0, HEIGHT = 1, AS_PORTRAIT = 3 };

// Switches objects between a portrait and a landscape set and changes how its canvas scales.
class CanvasSmartOrientation : public OrientationFollower {
public:
    std::vector<platform::NodeRef> portraitOnlyObjects;
    std::vector<platform::NodeRef> landscapeOnlyObjects;
    LandscapeMatching landscapeMatching = LandscapeMatching::HEIGHT;
    // The canvas whose width/height match is set; none leaves the canvas's scaling alone.
    platform::Canvas* _scaler = nullptr;

    // Shows and hides the two object sets for the handler's current orientation.
    void Refresh();

    // Match 0 (by width) when vertical; in landscape as `landscapeMatching` says. Then UpdateObjects and
    // OnDeviceOrientationChanged.
    virtual void ChangeCanvasMatching(bool isVertical);
    virtual void UpdateObjects(bool isVertical);
    virtual void OnDeviceOrientationChanged(bool isVertical) = 0;

protected:
    void OnVerticalChanged(bool isVertical) override { ChangeCanvasMatching(isVertical); }
};

// A canvas whose match is 0 (by width) when vertical and 1 (by height) when not.
class SmartOrientationSimple : public CanvasSmartOrientation {
public:
    void OnDeviceOrientationChanged(bool isVertical) override;
};

} // namespace layout
