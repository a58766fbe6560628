/*
 * Keeps components and canvases in step with the shared orientation handler. OrientationFollower
 * subscribes in Start and passes on the current state at once, so a component need not wait for
 * the first turn. CanvasSmartOrientation answers each notice by setting the canvas match, then the
 * objects' visibility, then calling its own hook.
 */
#include "layout/canvas_smart_orientation.h"

#include "layout/device_orientation_handler.h"

namespace layout {

// --- OrientationFollower ---

bool OrientationFollower::HandlerIsVertical() {
    DeviceOrientationHandler* handler = DeviceOrientationHandler::Existing();
    return handler ? handler->isVertical : true;
}

void OrientationFollower::Start() {
    handler_ = DeviceOrientationHandler::instance();
    token_ = handler_->OnVerticalOrientationChanged.Subscribe([this](bool vertical) { OnVerticalChanged(vertical); });
    OnVerticalChanged(handler_->isVertical);
}

void OrientationFollower::Unsubscribe() {
    // The handler may have gone first (the whole world torn down); never make a new one here.
    if (handler_ && handler_ == DeviceOrientationHandler::Existing())
        handler_->OnVerticalOrientationChanged.Unsubscribe(token_);
    // Clearing the pointer makes a second call do nothing, which matters because both OnDestroy
    // and the destructor come here.
    handler_ = nullptr;
    token_ = 0;
}

void OrientationFollower::OnDestroy() { Unsubscribe(); }

OrientationFollower::~OrientationFollower() { Unsubscribe(); }

// --- CanvasSmartOrientation ---

void CanvasSmartOrientation::Refresh() { UpdateObjects(HandlerIsVertical()); }

void CanvasSmartOrientation::ChangeCanvasMatching(bool isVertical) {
    float match = 0.0f;
    if (!isVertical) {
        switch (landscapeMatching) {
        case LandscapeMatching::WIDTH: match = 0.0f; break;
        case LandscapeMatching::HEIGHT: match = 1.0f; break;
        case LandscapeMatching::AS_PORTRAIT: match = HandlerIsVertical() ? 0.0f : 1.0f; break;
        }
    }
    if (_scaler) _scaler->match = match;
    UpdateObjects(isVertical);
    OnDeviceOrientationChanged(isVertical);
}

void CanvasSmartOrientation::UpdateObjects(bool isVertical) {
    for (const platform::NodeRef& ref : portraitOnlyObjects)
        if (platform::NodePtr object = ref.lock()) object->SetActive(isVertical);
    // An object in both lists ends up as this second loop sets it.
    for (const platform::NodeRef& ref : landscapeOnlyObjects)
        if (platform::NodePtr object = ref.lock()) object->SetActive(!isVertical);
}

// --- SmartOrientationSimple ---

void SmartOrientationSimple::OnDeviceOrientationChanged(bool isVertical) {
    // Runs after ChangeCanvasMatching has set its own match, so this value wins: in landscape the
    // result is 1 even with landscapeMatching at WIDTH.
    if (_scaler) _scaler->match = isVertical ? 0.0f : 1.0f;
}

} // namespace layout
