#pragma once

#include "platform/scene.h"

namespace ManagerUtils {
class CommandListUpdater;
}

namespace platform {
class World;
}

namespace session {

class DebugGame;
class GameFlowDispatcher;
class IHintTapCatcher;
class IStageBoard;
class IStageHud;
class StageManager;

// The collaborators of one game scene. The scene's builder makes one (inside a StageScene component on the
// scene's manager node, so it goes when the scene goes), fills in what it builds and hands it to the
// components it creates; the layer that builds the HUD adds the HUD when it does. A component handed the
// context reaches the others through it. The class-wide `instance` views name the same objects for code
// that is not one of the scene's components (script commands, the start-up code, tests).
struct StageContext {
    StageManager* stage = nullptr;
    IStageBoard* board = nullptr;
    IStageHud* hud = nullptr;                                   // the real HUD or the stand-in; null without one
    IHintTapCatcher* hints = nullptr;                           // the HUD's tap catcher while a hint plays
    ManagerUtils::CommandListUpdater* commandUpdater = nullptr; // the scene's command list runner
    GameFlowDispatcher* flow = nullptr;
    DebugGame* debug = nullptr; // the view/model cross-check, when asked for
};

// Holds the scene's context for as long as the scene lives.
class StageScene : public platform::Behaviour {
public:
    StageContext context;

    // The context of the game scene in the world, or null when no game scene is loaded.
    static StageContext* Find(platform::World& world);
};

} // namespace session
