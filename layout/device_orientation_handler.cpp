/*
 * Chooses one orientation from the player's setting and the device, turns the screen to match and
 * notifies subscribers. Begin makes the first choice and Update polls for later ones; both hand
 * the result to ApplyOrientation, which sets the state and raises the events. Begin can be reached
 * from instance() or from Start, whichever comes first.
 */
#include "layout/device_orientation_handler.h"

#include "platform/json.h"
#include "platform/log.h"
#include "platform/script.h"
#include "platform/world.h"
#include "storage/game_settings.h"

#include <algorithm>

namespace layout {
namespace {

constexpr const char* kStateMember = "orientation";

// Any other number, face up included, counts as landscape, so Begin and Update check
// isOrientationAllowed first.
bool IsUpright(int32_t orientation) { return orientation == kPortrait || orientation == kPortraitUpsideDown; }

} // namespace

std::string OrientationName(int32_t orientation) {
    switch (orientation) {
    case kPortrait: return "Portrait";
    case kPortraitUpsideDown: return "PortraitUpsideDown";
    case kLandscapeLeft: return "LandscapeLeft";
    case kLandscapeRight: return "LandscapeRight";
    default: return "Unknown";
    }
}

DeviceOrientationHandler* DeviceOrientationHandler::instance() {
    if (_instance) return _instance;
    platform::World& world = platform::World::Get();
    platform::Node& node = world.CreateRoot(kName);
    world.DontDestroyOnLoad(node);
    auto& handler = node.Add<DeviceOrientationHandler>();
    // Components that ask for the handler read its orientation at once, before its first frame.
    handler.Begin();
    return &handler;
}

DeviceOrientationHandler::DeviceOrientationHandler() = default;

DeviceOrientationHandler::~DeviceOrientationHandler() { OnDestroy(); }

int32_t DeviceOrientationHandler::DeviceOrientation() {
    // A source may report positions such as 5, face up; the window fallback yields only 1 or 3.
    if (deviceSource) return deviceSource();
    return platform::Screen::WindowOrientation() == platform::ScreenOrientation::Portrait ? kPortrait : kLandscapeLeft;
}

int32_t DeviceOrientationHandler::deviceOrientation() const {
    switch (storage::GameSettings::Instance().orientationType) {
    case storage::OrientationType::Portrait: return kPortraitUpsideDown;
    case storage::OrientationType::LandSpace: return kLandscapeLeft;
    case storage::OrientationType::Auto: break;
    }
    return DeviceOrientation();
}

bool DeviceOrientationHandler::isOrientationAllowed(int32_t orientation) const {
    return std::find(allovedOrientations.begin(), allovedOrientations.end(), orientation) != allovedOrientations.end();
}

void DeviceOrientationHandler::Start() { Begin(); }

void DeviceOrientationHandler::Begin() {
    // instance() runs Begin early and Start calls it as well, so the flag keeps the first
    // orientation from being applied twice.
    if (begun_) return;
    begun_ = true;
    destroyed = false;
    platform::ScriptState::Add(kStateMember, [] {
        platform::Json state = platform::Json::object();
        // Looked up at each query instead of captured, so the function holds no pointer to a
        // handler that may be gone.
        DeviceOrientationHandler* handler = Existing();
        if (!handler) return state;
        state["current"] = handler->currentOrientation;
        state["vertical"] = handler->isVertical;
        state["screen"] = handler->screenOrientation;
        state["handSet"] = storage::GameSettings::Instance().isHandSet;
        return state;
    });
    int32_t wanted = deviceOrientation();
    ApplyOrientation(isOrientationAllowed(wanted) ? wanted : kPortrait);
    prevOrientation = currentOrientation;
}

void DeviceOrientationHandler::Update(float dt) {
    // ApplyOrientation restarts the timer. With frames of 0.4 s it reaches 1.2 on the third, and
    // the fourth is the first to look at the device again.
    if (localTimer < DELAY_IN_SECONDS) {
        localTimer += dt;
        return;
    }
    int32_t wanted = deviceOrientation();
    // A device lying face up reports 5, which is not in the default list, so the layout keeps its
    // last orientation.
    if (isOrientationAllowed(wanted) && wanted != currentOrientation) ApplyOrientation(wanted);
}

void DeviceOrientationHandler::ApplyOrientation(int32_t orientation) {
    localTimer = 0.0f;
    switch (storage::GameSettings::Instance().orientationType) {
    case storage::OrientationType::LandSpace:
        currentOrientation = kLandscapeLeft;
        screenOrientation = kLandscapeLeft;
        break;
    case storage::OrientationType::Portrait:
        // Equal to what deviceOrientation() returns for this setting. With kPortrait here, Update
        // would see a difference and apply the orientation again after every delay.
        currentOrientation = kPortraitUpsideDown;
        screenOrientation = kPortrait;
        break;
    case storage::OrientationType::Auto:
        currentOrientation = orientation;
        screenOrientation = orientation;
        break;
    }
    platform::Screen::SetFixedOrientation(IsUpright(screenOrientation) ? platform::ScreenOrientation::Portrait
                                                                       : platform::ScreenOrientation::Landscape);
    if (currentOrientation != prevOrientation) {
        platform::Log::Info(orientation_log::kReloadVideoAds);
        prevOrientation = currentOrientation;
    }
    platform::Log::Info(std::string(orientation_log::kCurrentOrientation) + OrientationName(currentOrientation));
    OnDeviceOrientationChanged.Raise(currentOrientation);
    OnScreenOrientationChanged.Raise(currentOrientation);
    // Set between the two pairs of events: subscribers to the first pair still read the previous
    // isVertical, subscribers to the vertical pair the new one.
    isVertical = IsUpright(currentOrientation);
    OnVerticalOrientationChanged.Raise(isVertical);
    OnVerticalOrientationWin.Raise(isVertical);
}

void DeviceOrientationHandler::OnDestroy() {
    // The destructor calls this too, so teardown goes ahead only while this object holds the
    // shared instance.
    if (!instanceView_.Holds()) return;
    instanceView_.Release();
    destroyed = true;
    platform::ScriptState::Remove(kStateMember);
    // The screen follows the window again once nobody turns it.
    platform::Screen::SetFixedOrientation(std::nullopt);
}

} // namespace layout
