#include "ui/result_button.h"

#include "board/art/art_library.h"
#include "platform/templates.h"
#include "storage/sound_button.h"
#include "ui/hud_controller.h"
#include "ui/ui_kit.h"

namespace ui {

void ResultButtonIniter::Show() {
    if (text) text->text = data.name;
    // A skin index outside the list falls back to the first skin rather than reading past it.
    if (image) {
        size_t index = data.color >= 0 && static_cast<size_t>(data.color) < skin.size() ? data.color : 0;
        image->sprite = skin.empty() ? nullptr : skin[index];
        image->color = {1, 1, 1, 1};
    }
    node().SetActive(true);
}

void ResultButtonIniter::OnPointerDown(platform::Vec2) {
    if (image) image->color = {0.75f, 0.75f, 0.75f, 1.0f};
    if (auto* sound = node().Get<storage::SoundButton>()) sound->OnPress();
}

void ResultButtonIniter::OnPointerUp(platform::Vec2) {
    if (image) image->color = {1, 1, 1, 1};
}

void ResultButtonIniter::OnPointerClick(platform::Vec2) { Click(); }

void ResultButtonIniter::Click() {
    HUDController::ShowAdsHook();
    if (image) image->color = {1, 1, 1, 1};
    // The action may close the window this button is on; keep our own copy of it.
    std::function<void()> action = data.callback;
    if (action) action();
}

const std::vector<platform::SpritePtr>& ButtonSkins() {
    static const std::vector<platform::SpritePtr> skins = {board::art::FindArt("button/blue"),
                                                           board::art::FindArt("button/green"),
                                                           board::art::FindArt("button/orange")};
    return skins;
}

void RegisterResultButtonTemplate() {
    platform::Templates::Register(kResultButtonTemplate, [](platform::Node& root) {
        root.rect.sizeDelta = {300, 110};
        auto& image = root.Add<platform::Image2D>();
        platform::Node& caption = kit::AddText(root, "Caption", "", 44, {1, 1, 1, 1}, true);
        kit::Stretch(caption);
        caption.rect.sizeDelta = {-30, -16};
        // The first handler on a node takes the press: the button, which plays the sound itself.
        auto& button = root.Add<ResultButtonIniter>();
        root.Add<storage::SoundButton>().buttonSoundType = storage::ButtonSoundType::Click;
        button.image = &image;
        button.text = caption.Get<platform::Text>();
        button.skin = ButtonSkins();
        root.SetActive(false);
    });
}

std::vector<ResultButtonIniter*> BuildButtons(platform::Node& row, const std::vector<ResultButtonData>& models) {
    std::vector<ResultButtonIniter*> buttons;
    // Buttons 300 wide, 320 apart; more than the row holds share its width and shrink to fit.
    float width = 320.0f;
    float scale = 1.0f;
    float room = row.rect.sizeDelta.x;
    if (!models.empty() && room > 0.0f && width * static_cast<float>(models.size()) > room) {
        width = room / static_cast<float>(models.size());
        scale = (width - 20.0f) / 300.0f;
    }
    float start = -(static_cast<float>(models.size()) - 1.0f) * width * 0.5f;
    for (size_t i = 0; i < models.size(); ++i) {
        platform::Node* node = platform::Templates::Instantiate(kResultButtonTemplate, row);
        if (!node) break;
        node->rect.scale = {scale, scale};
        node->rect.anchoredPosition = {start + width * static_cast<float>(i), 0};
        auto* button = node->Get<ResultButtonIniter>();
        button->data = models[i];
        button->Show();
        buttons.push_back(button);
    }
    return buttons;
}

} // namespace ui
