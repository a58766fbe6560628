#pragma once

#include "platform/scene.h"

#include <functional>
#include <string>
#include <vector>

namespace ui::parts {

// The look shared by the menu, settings, picker and help windows.
inline constexpr platform::Color kGold{1.0f, 0.847f, 0.384f, 1.0f};
inline constexpr platform::Color kSoft{0.863f, 0.91f, 0.961f, 1.0f};
inline constexpr platform::Color kPanelTop{0.184f, 0.365f, 0.541f, 1.0f};
inline constexpr platform::Color kPanelBottom{0.090f, 0.200f, 0.314f, 1.0f};

// A window root that fills the holder, its dim backdrop and the panel in the middle, with a PanelLayout
// (shrunk to fit short or narrow screens); the title sits at the top of the panel. Returns the panel.
platform::Node& WindowPanel(platform::Node& root, platform::Vec2 panelSize, const std::string& title);

// A text label placed at an anchor point of its parent.
platform::Text& Label(platform::Node& parent, const std::string& name, const std::string& text, platform::Vec2 anchor,
                      platform::Vec2 position, platform::Vec2 size, float fontSize,
                      platform::Color color = {1, 1, 1, 1}, bool bold = false);

struct ButtonOptions {
    std::string name;    // the stable name a script presses it by
    std::string caption; // may be empty
    platform::Vec2 size{300, 110};
    int skin = 0; // 0 blue, 1 green, 2 orange, 3 grey (no effect)
    float fontSize = 42;
    bool clickSound = true;
    std::function<void()> onClick;
};

// A pressable skinned button with a caption, as a child of `parent` centred on it (place it afterwards).
platform::Node& AddButton(platform::Node& parent, const ButtonOptions& options);

// Sits on a window's panel: runs `apply(portrait)` when the window starts and whenever the screen turns (it
// may resize the panel), and shrinks the panel (never grows it) to fit its parent with a margin round it.
class PanelLayout : public platform::Behaviour {
public:
    std::function<void(bool portrait)> apply;
    float margin = 0.04f; // of the parent's width and height, kept free on each side
    void Start() override;
    void Update(float dt) override;

private:
    int applied_ = -1; // -1 none yet, 0 landscape, 1 portrait
    platform::Vec2 fittedRoom_{-1, -1}, fittedSize_{-1, -1};
};

// Places rows top-down in columns on a panel: each column's rows are centred on its x, the first starting
// `top` below the panel's top edge, `gap` apart; the panel's height becomes the tallest column plus `top`
// and `bottom`, its width `width`.
struct ColumnsLayout {
    float width = 900;
    float top = 150;
    float bottom = 50;
    float gap = 12;
    std::vector<float> x;                           // column centres from the panel's centre
    std::vector<std::vector<platform::Node*>> rows; // per column, top first
};
void LayOutColumns(platform::Node& panel, const ColumnsLayout& layout);

// Lets `press NAME` reach the named controls of a window while it is the top window: registered when the
// window starts, removed when it goes.
class PressTargets : public platform::Behaviour {
public:
    std::string owner; // unique per window kind
    void Start() override;
    void OnDestroy() override;
    ~PressTargets() override;

private:
    bool registered_ = false;
};

// Closes the top window.
void CloseTop();

// A vertical list of paragraphs inside a viewport, scrolled by the mouse wheel over it, by dragging, and by
// the Up, Down, Page Up, Page Down, Home and End keys. Paragraphs that leave the viewport are hidden whole, so
// nothing is drawn past its edges; the wheel and the keys move on to the top of a paragraph (at least as far
// as their step), dragging follows the finger exactly.
class ScrollList : public platform::Behaviour, public platform::PointerHandler {
public:
    platform::Node* viewport = nullptr; // fixed size; the paragraphs are its children, top-anchored
    float spacing = 24.0f;              // between paragraphs, scene units
    static constexpr float kWheelStep = 120.0f;
    static constexpr float kKeyStep = 90.0f;

    // Adds a paragraph: its height comes from an estimate of the wrapped lines at its font size.
    platform::Text& AddParagraph(const std::string& text, float fontSize, platform::Color color, bool bold = false);
    // Scroll offset in scene units from the top (0) to ContentHeight() - viewport height.
    float Offset() const { return offset_; }
    void ScrollTo(float offset);
    float ContentHeight() const { return contentHeight_; }
    float MaxOffset() const;
    // Measures every paragraph again for the viewport's current width (after the window was laid out anew).
    void Reflow();

    void Start() override;
    void Update(float dt) override;
    void OnPointerDown(platform::Vec2 scene) override;
    void OnPointerDrag(platform::Vec2 scene) override;

private:
    void Relayout();
    struct Item {
        platform::Node* node;
        float top; // from the content's top
        float height;
        float fontSize;
        bool bold;
    };
    float Measure(const platform::Node& paragraph, float fontSize, bool bold) const;
    std::vector<Item> items_;
    float contentHeight_ = 0.0f;
    float offset_ = 0.0f;
    float dragFrom_ = 0.0f;
    float dragOffset_ = 0.0f;
};

// Lines a text takes when wrapped at `width` (scene units) in DejaVu Sans at `fontSize`: a generous estimate
// from the characters' average advance, so a paragraph's box never comes out short.
int EstimateLines(const std::string& text, float fontSize, float width, bool bold);

} // namespace ui::parts
