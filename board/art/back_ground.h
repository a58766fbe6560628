#pragma once

#include "board/art/image_settings.h"
#include "platform/scene.h"
#include "platform/scoped_instance.h"

#include <optional>

namespace board::art {

// Shows the chosen table background on its object's picture, in the portrait or the landscape version,
// and the optional title object with the first background only. Redraws when the orientation changes (or
// every frame with `useUpdate`).
class BackGround : public platform::Behaviour {
public:
    bool useSingleton = false;           // this one is BackGround::instance
    bool useUpdate = false;              // redraw every frame
    platform::NodeRef titleInBackGround; // optional
    bool isVertical = false;             // orientation when last drawn
    // The record drawn with; the shared ImageSettings when null.
    const ImageSettings* settings = nullptr;

    static inline BackGround* instance = nullptr;

    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

    void SetBackGround(int index);

private:
    std::optional<platform::ScopedInstance<BackGround>> instanceView_; // taken at Start with useSingleton
};

} // namespace board::art
