#pragma once

#include "platform/scene.h"
#include "platform/sprite.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ui {

// The button model of every window.
struct ResultButtonData {
    std::string name;               // caption
    int32_t color = 0;              // index of the button skin
    std::function<void()> callback; // may be absent
};

// A window button: shows its model, tints while held, and on a click runs the HUD's advertisement hook and
// then the model's action.
class ResultButtonIniter : public platform::Component, public platform::PointerHandler {
public:
    platform::Text* text = nullptr;
    platform::Image2D* image = nullptr;
    std::vector<platform::SpritePtr> skin;
    ResultButtonData data;

    void Show();
    void OnPointerDown(platform::Vec2) override;
    void OnPointerUp(platform::Vec2) override;
    void OnPointerClick(platform::Vec2) override;
    void Click();
};

// The name of the button template the windows build their buttons from.
inline constexpr const char* kResultButtonTemplate = "ResultButton";

// Builds one button per model inside `row` from the button template (unit scale), shows it, and returns them.
std::vector<ResultButtonIniter*> BuildButtons(platform::Node& row, const std::vector<ResultButtonData>& models);
// The skins of the window buttons: 0 blue, 1 green, 2 orange.
const std::vector<platform::SpritePtr>& ButtonSkins();
// Registers the button template.
void RegisterResultButtonTemplate();

} // namespace ui
