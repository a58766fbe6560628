/*
 * Searches the world's roots in order for the first living StageScene; the pointer lasts only
 * while that component does.
 */
#include "session/stage_context.h"

#include "platform/world.h"

namespace session {

StageContext* StageScene::Find(platform::World& world) {
    for (const auto& root : world.Roots())
        if (auto* scene = root->Get<StageScene>(); scene && scene->Alive()) return &scene->context;
    return nullptr;
}

} // namespace session
