/*
 * Builds the "Test" scene out of code alone, with no picture files. RegisterTestScene hands Build
 * to the World under that name, and main loads it for --test-scene or when no "Stage" scene is
 * registered. Build lays out one canvas; its cards and button get their pictures from RoundedCard,
 * and a ColourButton on the button node answers the pointer. The button's starting colour and
 * caption are set in Build and repeated in ColourButton, so they have to match.
 */
#include "app/test_scene.h"

#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/world.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

using namespace platform;

// A rounded rectangle with a border, anti-aliased by its signed distance, painted at the asked size.
SpritePtr RoundedCard(uint32_t fill, uint32_t border, float cornerFraction) {
    // The painter captures its colours and corner by copy, so it does not depend on this call's
    // arguments still existing when it runs.
    return Sprite::Make("test-card", [=](int w, int h) {
        Image image(w, h);
        float r = std::min(w, h) * cornerFraction;
        // The rim is 3% of the shorter side but at least one pixel, so it does not vanish on small
        // pictures. A 140 x 196 card gets a rim of 4.2 and, at 0.08, a corner radius of 11.2.
        float bw = std::max(1.0f, std::min(w, h) * 0.03f);
        Color f = Color::Rgb(fill), b = Color::Rgb(border);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float px = x + 0.5f, py = y + 0.5f;
                // How far the pixel's centre lies outside the rectangle left after taking r off
                // each side; zero within it. In a 140 x 196 card, the leftmost pixel at mid-height
                // has qx = 69.5 - 58.8 = 10.7 and qy = 0, so d = -0.5 and it is fully covered.
                float qx = std::max(std::fabs(px - w * 0.5f) - (w * 0.5f - r), 0.0f);
                float qy = std::max(std::fabs(py - h * 0.5f) - (h * 0.5f - r), 0.0f);
                float d = std::sqrt(qx * qx + qy * qy) - r; // < 0 inside
                float cover = Clamp01(0.5f - d);
                // The same edge moved inwards by bw: 0 on the rim, 1 on the fill. As d goes no
                // lower than -r, the radius must exceed the rim by at least half a pixel for the
                // fill to show in full.
                float inner = Clamp01(0.5f - (d + bw));
                uint8_t* p = image.At(x, y);
                Color c{Lerp(b.r, f.r, inner), Lerp(b.g, f.g, inner), Lerp(b.b, f.b, inner), 1};
                p[0] = static_cast<uint8_t>(c.r * 255);
                p[1] = static_cast<uint8_t>(c.g * 255);
                p[2] = static_cast<uint8_t>(c.b * 255);
                p[3] = static_cast<uint8_t>(cover * 255);
            }
        return image;
    });
}

// A toggle: each click flips pressed_ and swaps colour and caption, while down and up only shrink
// and restore the node. The node needs an Image2D, which is used unchecked; the "Label" child may
// be absent.
class ColourButton : public Behaviour, public PointerHandler {
public:
    void OnPointerDown(Vec2) override { node().rect.scale = {0.95f, 0.95f}; }
    void OnPointerUp(Vec2) override { node().rect.scale = {1, 1}; }
    void OnPointerClick(Vec2) override {
        pressed_ = !pressed_;
        node().image()->color = pressed_ ? Color::Rgb(0xe0493a) : Color::Rgb(0x2f80ed);
        if (Node* label = node().Find("Label")) label->text()->text = pressed_ ? "Pressed!" : "Press me";
    }

private:
    bool pressed_ = false;
};

Node& AddCard(Node& parent, const char* name, Vec2 at, float rotation, uint32_t fill) {
    Node& card = parent.AddChild(name);
    card.rect.sizeDelta = {140, 196};
    card.rect.anchoredPosition = at;
    card.rect.rotation = rotation;
    card.Add<Image2D>().sprite = RoundedCard(fill, 0x9aa3ad, 0.08f);
    card.image()->raycastTarget = false;
    return card;
}

void Build(World& world) {
    Node& canvasNode = world.CreateRoot("TestCanvas");
    Canvas& canvas = canvasNode.Add<Canvas>();
    canvas.referenceResolution = {1280, 800};
    canvas.match = 0.5f;

    // Anchors on opposite corners with a zero sizeDelta stretch the table over the whole canvas,
    // whatever its size.
    Node& table = canvasNode.AddChild("Table");
    table.rect.anchorMin = {0, 0};
    table.rect.anchorMax = {1, 1};
    table.rect.sizeDelta = {0, 0};
    table.Add<Image2D>().color = Color::Rgb(0x1f6b45);
    table.image()->raycastTarget = false;

    Node& title = canvasNode.AddChild("Title");
    title.rect.anchorMin = title.rect.anchorMax = {0.5f, 1.0f};
    title.rect.pivot = {0.5f, 1.0f};
    title.rect.anchoredPosition = {0, -40};
    title.rect.sizeDelta = {900, 80};
    Text& text = title.Add<Text>();
    text.text = "Cardelia Pyramid";
    text.fontSize = 60;
    text.bold = true;
    text.color = Color::Rgb(0xfff4d6);

    AddCard(canvasNode, "CardLeft", {-260, 20}, 8, 0xffffff);
    AddCard(canvasNode, "CardMiddle", {0, 40}, 0, 0xfdf6e3);
    Node& spinner = AddCard(canvasNode, "CardSpinning", {260, 20}, 0, 0xffffff);
    // A full turn in 4 seconds, 90 degrees a second. It ends at the angle where it began, so the
    // repeat shows no jump.
    Tweens::Start(spinner, {.property = TweenProperty::RotationZ,
                            .from = 0.0f,
                            .to = -360.0f,
                            .duration = 4.0f,
                            .loop = TweenLoop::Repeat});

    Node& button = canvasNode.AddChild("Button");
    button.rect.anchoredPosition = {0, -250};
    button.rect.sizeDelta = {320, 90};
    // Fill and border are the same white, so no rim shows and the colour is left to the image's
    // color, which ColourButton changes.
    button.Add<Image2D>().sprite = RoundedCard(0xffffff, 0xffffff, 0.3f);
    button.image()->color = Color::Rgb(0x2f80ed);
    button.Add<ColourButton>();
    // ColourButton finds this node by its name, so renaming it would stop the caption from
    // changing.
    Node& label = button.AddChild("Label");
    label.rect.anchorMin = {0, 0};
    label.rect.anchorMax = {1, 1};
    label.rect.sizeDelta = {0, 0};
    Text& caption = label.Add<Text>();
    caption.text = "Press me";
    caption.fontSize = 38;
    caption.bold = true;
    caption.color = Color::Rgb(0xffffff);
}

} // namespace

void RegisterTestScene() { World::RegisterScene("Test", Build); }

} // namespace app
