/*
 * Builds the shared pieces of the windows: panel, labels, buttons, columns of rows and a scrolling
 * list of paragraphs. A window calls WindowPanel first and hangs its controls on the returned
 * panel. PanelLayout then checks orientation and size on each update and scales the panel to fit.
 * ScrollList keeps a top and a height for each paragraph, and adding, reflowing and scrolling all
 * end in Relayout, which moves and hides the paragraph nodes. PressTargets answers script presses
 * only while its window is on top.
 */
#include "ui/window_parts.h"

#include "platform/input.h"
#include "platform/script.h"
#include "platform/world.h"
#include "storage/sound_button.h"
#include "ui/pop_up_manager.h"
#include "ui/result_button.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

namespace ui::parts {

using platform::Node;
using platform::Vec2;

Node& WindowPanel(Node& root, Vec2 panelSize, const std::string& title) {
    kit::Stretch(root);
    Node& backdrop = root.AddChild("Backdrop");
    kit::Stretch(backdrop);
    backdrop.rect.sizeDelta = {4200, 4200}; // reaches past the screen edges while the window slides
    backdrop.Add<platform::Image2D>().color = {0, 0, 0, 0.45f};
    Node& panel = root.AddChild("Panel");
    kit::Place(panel, {0.5f, 0.5f}, {0, 0}, panelSize);
    panel.Add<platform::Image2D>().sprite = kit::PanelSprite(kPanelTop, kPanelBottom, 48);
    panel.Add<PanelLayout>();
    if (!title.empty()) {
        Node& head = kit::AddText(panel, "Title", title, 64, kGold, true);
        kit::Place(head, {0.5f, 1.0f}, {0, -40}, {panelSize.x - 80, 90});
    }
    return panel;
}

platform::Text& Label(Node& parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 position,
                      Vec2 size, float fontSize, platform::Color color, bool bold) {
    Node& node = kit::AddText(parent, name, text, fontSize, color, bold);
    kit::Place(node, anchor, position, size);
    return *node.Get<platform::Text>();
}

Node& AddButton(Node& parent, const ButtonOptions& options) {
    Node& root = parent.AddChild(options.name);
    kit::Place(root, {0.5f, 0.5f}, {0, 0}, options.size);
    auto& image = root.Add<platform::Image2D>();
    const auto& skins = ButtonSkins();
    // A skin outside the table falls back to 0, so -1 or a number past the end takes the first
    // skin.
    int skin = options.skin >= 0 && options.skin < static_cast<int>(skins.size()) ? options.skin : 0;
    image.sprite = skins.empty() ? nullptr : skins[static_cast<size_t>(skin)];
    auto& button = root.Add<Button>();
    // Tests the requested skin, not the one fallen back to: with a table of three skins, 3 uses
    // sprite 0 and is still tinted grey.
    if (options.skin == 3) {
        button.normal = {0.55f, 0.58f, 0.62f, 1.0f};
        image.color = button.normal;
    }
    button.onClick = options.onClick;
    if (options.clickSound) root.Add<storage::SoundButton>().buttonSoundType = storage::ButtonSoundType::Click;
    if (!options.caption.empty()) {
        Node& caption = kit::AddText(root, "Caption", options.caption, options.fontSize, {1, 1, 1, 1}, true);
        kit::Stretch(caption);
        // A negative sizeDelta on the stretched caption insets it: a 300 by 110 button leaves 270
        // by 94 for the text.
        caption.rect.sizeDelta = {-30, -16};
    }
    return root;
}

void PanelLayout::Start() { Update(0.0f); }

void PanelLayout::Update(float) {
    int portrait = platform::Screen::Orientation() == platform::ScreenOrientation::Portrait ? 1 : 0;
    // applied_ starts at -1, so the first pass runs apply if one is set. It runs before the fit
    // because it may resize the panel, and the size read below must be the new one.
    if (portrait != applied_) {
        applied_ = portrait;
        if (apply) apply(portrait == 1);
    }
    const Node* parent = node().parent();
    if (!parent) return;
    platform::Rect room = parent->LocalRect();
    Vec2 size = node().rect.sizeDelta;
    if (room.width == fittedRoom_.x && room.height == fittedRoom_.y && size.x == fittedSize_.x &&
        size.y == fittedSize_.y)
        return;
    fittedRoom_ = {room.width, room.height};
    fittedSize_ = size;
    if (size.x <= 0 || size.y <= 0 || room.width <= 0 || room.height <= 0) return;
    float keep = 1.0f - 2.0f * margin;
    // With the margin of 0.04, 0.92 of the room is used: a 900 by 1120 panel in a 1080 by 1000
    // room gets min(1, 1.104, 0.821), so 0.821.
    float scale = std::min({1.0f, room.width * keep / size.x, room.height * keep / size.y});
    node().rect.scale = {scale, scale};
}

void LayOutColumns(Node& panel, const ColumnsLayout& layout) {
    float tallest = 0.0f;
    for (size_t c = 0; c < layout.rows.size(); ++c) {
        float y = layout.top;
        float x = c < layout.x.size() ? layout.x[c] : 0.0f;
        bool first = true;
        for (Node* row : layout.rows[c]) {
            if (!first) y += layout.gap;
            first = false;
            row->rect.anchorMin = row->rect.anchorMax = {0.5f, 1.0f};
            row->rect.pivot = {0.5f, 1.0f};
            // Here y counts down from the panel's top edge while positions grow upwards, hence the
            // minus. With top 150, gap 12, bottom 50 and two rows of 110, the rows sit at -150 and
            // -272 and the panel becomes 150 + 232 + 50 = 432 high.
            row->rect.anchoredPosition = {x, -y};
            y += row->rect.sizeDelta.y;
        }
        tallest = std::max(tallest, y - layout.top);
    }
    panel.rect.sizeDelta = {layout.width, layout.top + tallest + layout.bottom};
    if (Node* title = panel.Find("Title")) title->rect.sizeDelta.x = layout.width - 80;
}

void PressTargets::Start() {
    if (owner.empty()) return;
    platform::NodeRef window = node().Ref();
    platform::ScriptPressTargets::Add(owner, [window](const std::string& name) -> Node* {
        auto root = window.lock();
        PopUpManager* manager = PopUpManager::Instance();
        // Compared with the window's root, so this component has to sit on the root node itself. A
        // covered or destroyed window answers null.
        if (!root || root->IsDestroyed() || !manager || manager->TopWindow() != root.get()) return nullptr;
        Node* found = root->FindDescendant(name);
        return found && found->ActiveInHierarchy() ? found : nullptr;
    });
    registered_ = true;
}

void PressTargets::OnDestroy() {
    if (registered_) platform::ScriptPressTargets::Remove(owner);
    // Cleared so that the destructor's call after a normal OnDestroy does not remove the owner a
    // second time; by then another window of the same kind may have registered under it.
    registered_ = false;
}

PressTargets::~PressTargets() { OnDestroy(); }

void CloseTop() {
    if (PopUpManager* manager = PopUpManager::Instance()) manager->Close();
}

// --- ScrollList ---

int EstimateLines(const std::string& text, float fontSize, float width, bool bold) {
    // DejaVu Sans advances about 0.55 em a character on running text (0.6 in bold); a word is never broken,
    // so every line may lose up to one long word at its end.
    float advance = fontSize * (bold ? 0.62f : 0.57f);
    // At size 40 in regular weight a character takes 22.8, so a width of 700 holds 30, and less 2
    // that is 28; 57 characters then need 3 lines. The floor of 1 keeps a tiny or zero width from
    // causing a division by zero below.
    int perLine = std::max(1, static_cast<int>(width / advance) - 2);
    int lines = 0;
    size_t start = 0;
    // The test is <= so that empty text counts as one line and a closing newline adds a last empty
    // one.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Count characters, not bytes (UTF-8 continuation bytes do not advance).
        int chars = 0;
        for (size_t i = start; i < end; ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++chars;
        lines += std::max(1, (chars + perLine - 1) / perLine);
        start = end + 1;
    }
    return lines;
}

platform::Text& ScrollList::AddParagraph(const std::string& text, float fontSize, platform::Color color, bool bold) {
    Node& host = viewport ? *viewport : node();
    Node& paragraph = kit::AddText(host, "Paragraph" + std::to_string(items_.size()), text, fontSize, color, bold);
    auto& label = *paragraph.Get<platform::Text>();
    label.wrap = true;
    label.align = platform::TextAlign::Left;
    label.valign = platform::TextVAlign::Top;
    // The height is measured only here and in Reflow, so a text changed later through the returned
    // label needs a Reflow.
    float height = Measure(paragraph, fontSize, bold);
    paragraph.rect.anchorMin = {0.0f, 1.0f};
    paragraph.rect.anchorMax = {1.0f, 1.0f};
    paragraph.rect.pivot = {0.5f, 1.0f};
    paragraph.rect.sizeDelta = {0.0f, height};
    float top = items_.empty() ? 0.0f : items_.back().top + items_.back().height + spacing;
    items_.push_back({&paragraph, top, height, fontSize, bold});
    contentHeight_ = top + height;
    Relayout();
    return label;
}

float ScrollList::Measure(const Node& paragraph, float fontSize, bool bold) const {
    const Node& host = viewport ? *viewport : node();
    const platform::Text* label = paragraph.Get<platform::Text>();
    float width = host.rect.sizeDelta.x;
    return static_cast<float>(EstimateLines(label ? label->text : "", fontSize, width, bold)) * fontSize * 1.22f + 6.0f;
}

void ScrollList::Reflow() {
    float top = 0.0f;
    for (Item& item : items_) {
        item.top = top;
        item.height = Measure(*item.node, item.fontSize, item.bold);
        item.node->rect.sizeDelta = {0.0f, item.height};
        top += item.height + spacing;
    }
    // Each paragraph added spacing after itself, so the last one's is taken off again.
    contentHeight_ = items_.empty() ? 0.0f : top - spacing;
    ScrollTo(offset_);
}

float ScrollList::MaxOffset() const {
    float view = viewport ? viewport->rect.sizeDelta.y : 0.0f;
    return std::max(0.0f, contentHeight_ - view);
}

void ScrollList::ScrollTo(float offset) {
    offset_ = std::clamp(offset, 0.0f, MaxOffset());
    Relayout();
}

void ScrollList::Relayout() {
    float view = viewport ? viewport->rect.sizeDelta.y : 0.0f;
    std::vector<bool> shown(items_.size());
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        float top = item.top - offset_;
        item.node->rect.anchoredPosition = {0.0f, -top};
        // Shown only while the whole paragraph lies inside the viewport; a paragraph taller than the viewport
        // shows while its top is inside.
        shown[i] = top >= -0.5f && (top + item.height <= view + 0.5f || (item.height > view && top < view));
    }
    // A heading (bold) stays with the paragraph under it: alone at the bottom it would announce nothing.
    for (size_t i = 0; i + 1 < items_.size(); ++i)
        if (items_[i].bold && !items_[i + 1].bold && !shown[i + 1]) shown[i] = false;
    // Applied only after both rules have settled, since a heading's state depends on the paragraph
    // after it.
    for (size_t i = 0; i < items_.size(); ++i) items_[i].node->SetActive(shown[i]);
}

void ScrollList::Start() { Relayout(); }

void ScrollList::Update(float) {
    using platform::Input;
    // Keys and the wheel belong to the top window only.
    if (PopUpManager* manager = PopUpManager::Instance())
        if (Node* top = manager->TopWindow()) {
            const Node* n = &node();
            while (n && n != top) n = n->parent();
            if (!n) return;
        }
    float before = offset_;
    float step = 0.0f;
    if (float wheel = Input::WheelSteps(); wheel != 0.0f && viewport) {
        // Only a wheel turned over this list scrolls it.
        Vec2 at = Input::WheelPosition();
        Vec2 local = viewport->WorldMatrix().Inverse().Apply(viewport->ScreenToScene(at));
        if (viewport->LocalRect().Contains(local)) step -= wheel * kWheelStep;
    }
    float page = viewport ? viewport->rect.sizeDelta.y * 0.9f : 0.0f;
    if (Input::GetKeyDown("Down")) step += kKeyStep;
    if (Input::GetKeyDown("Up")) step -= kKeyStep;
    if (Input::GetKeyDown("PageDown")) step += page;
    if (Input::GetKeyDown("PageUp")) step -= page;
    // Home and End replace the step, and a whole content height goes past either end, so the
    // search below falls back to 0 or MaxOffset.
    if (Input::GetKeyDown("Home")) step = -contentHeight_;
    if (Input::GetKeyDown("End")) step = contentHeight_;
    if (step == 0.0f) return;
    // Wheel and keys move on to a paragraph's top, so the page starts with a whole paragraph instead of
    // the gap a paragraph hidden at the top would leave.
    float target = before + step;
    float snapped = step > 0.0f ? MaxOffset() : 0.0f;
    for (const Item& item : items_) {
        // Going down, the first top at or past the target wins; going up, the last one not past
        // it. With tops 0, 200 and 500 and enough content, Down from 0 aims at 90 and lands on
        // 200, and Up from 200 aims at 110 and lands on 0.
        if (step > 0.0f && item.top >= target - 0.5f) {
            snapped = std::min(item.top, MaxOffset());
            break;
        }
        if (step < 0.0f && item.top <= target + 0.5f) snapped = item.top;
    }
    ScrollTo(snapped);
}

void ScrollList::OnPointerDown(Vec2 scene) {
    dragFrom_ = scene.y;
    dragOffset_ = offset_;
}

void ScrollList::OnPointerDrag(Vec2 scene) {
    // Content follows the finger: dragging up (scene y grows upwards) shows what lies further down.
    Vec2 scale = node().WorldScale();
    // A shrunk panel makes scene distances cover more content: at scale 0.5 a drag of 50 scrolls
    // 100.
    float k = scale.y != 0.0f ? 1.0f / scale.y : 1.0f;
    ScrollTo(dragOffset_ + (scene.y - dragFrom_) * k);
}

} // namespace ui::parts
