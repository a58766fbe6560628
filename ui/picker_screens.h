#pragma once

#include "platform/scene.h"
#include "platform/sprite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

// One entry of a picker.
class PanelControl : public platform::Component {
public:
    platform::Node* checkMarkPanelObj = nullptr;
    platform::Node* checkMarkObj = nullptr;
    platform::Image2D* buttonImage = nullptr;
    float buttonAspectRatio = 1.0f; // not used
    platform::Node* button = nullptr;

    void ShowMarks(bool shown);
};

// A window of pictures to choose from; the choice takes effect in memory at once and is stored when the
// settings window is left.
class PickerScreen : public platform::Behaviour {
public:
    platform::Node* parentConteinerRT = nullptr;
    std::vector<PanelControl*> panelControl;

    // When the picker opens: the entries, with the current choice marked.
    void Start() override;
    void SpawnPanels(const std::vector<platform::SpritePtr>& pictures);
    void GeneralClick(int index);
    void OnBack();

    // The entry template every picker fills its area from.
    static constexpr const char* kEntryTemplate = "PanelContent";

protected:
    virtual const std::vector<platform::SpritePtr>& Pictures() const = 0;
    virtual int32_t& Setting() const = 0;
    virtual const char* What() const = 0;
    virtual void AfterSelection() {}
    // Size of one entry in scene units.
    virtual platform::Vec2 EntrySize() const = 0;

private:
    // The marked entry: the setting clamped to the list.
    int Current() const;
};

class CardBackScreen : public PickerScreen {
protected:
    const std::vector<platform::SpritePtr>& Pictures() const override;
    int32_t& Setting() const override;
    const char* What() const override { return "Card back"; }
    platform::Vec2 EntrySize() const override { return {200, 280}; }
};

class CardFaceScreen : public PickerScreen {
protected:
    const std::vector<platform::SpritePtr>& Pictures() const override;
    int32_t& Setting() const override;
    const char* What() const override { return "Card face"; }
    // The board redraws every card face with the new set.
    void AfterSelection() override;
    platform::Vec2 EntrySize() const override { return {250, 250}; }
};

class PlayBackgroundScreen : public PickerScreen {
protected:
    const std::vector<platform::SpritePtr>& Pictures() const override;
    int32_t& Setting() const override;
    const char* What() const override { return "Table"; }
    platform::Vec2 EntrySize() const override { return {250, 170}; }
};

// Registers the entry template and the three picker windows under the record's names.
void RegisterPickerTemplates();

} // namespace ui
