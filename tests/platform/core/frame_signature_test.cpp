/*
 * Checks that the frame signature, a 64-bit number taken from the scene and the clear colour,
 * changes when the picture would and stays equal when it would not. The first test builds one
 * scene and compares the signature before and after each of a list of changes. The second lets a
 * particle burst play out and watches the signature come to rest. Both read it straight from the
 * world that the fixture steps at 60 fps, without opening a loop or drawing.
 */
#include "tests/platform/core/fixture.h"

#include "platform/particles.h"
#include "platform/render.h"

#include <functional>

namespace platform::testing {
namespace {

using FrameSignatureTest = WorldTest;

TEST_F(FrameSignatureTest, EveryVisibleChangeAndNothingElseChangesTheSignature) {
    Node& canvas = MakeCanvas();
    Node& card = canvas.AddChild("card");
    card.rect.sizeDelta = {100, 140};
    card.Add<Image2D>().color = Color::Rgb(0xffffff);
    Node& label = canvas.AddChild("label");
    label.Add<Text>().text = "Time:00:01";
    Node& hidden = canvas.AddChild("hidden");
    hidden.Add<Image2D>();
    // Kept inactive so that one case can recolour it without effect and a later one can show it.
    hidden.SetActive(false);
    Node& empty = canvas.AddChild("empty"); // draws nothing
    // A card inside a pile, which draws nothing itself: the pile's changes move, size or fade its card.
    Node& pile = canvas.AddChild("pile");
    Node& inner = pile.AddChild("inner");
    Node& pileCard = inner.AddChild("pileCard");
    // Anchors on opposite corners stretch the card over its parent, so widening inner by 10 widens
    // the card by 10 although the card's own fields stay untouched.
    pileCard.rect.anchorMin = {0, 0};
    pileCard.rect.anchorMax = {1, 1};
    pileCard.Add<Image2D>();
    Node& marker = inner.AddChild("marker"); // draws nothing either
    Frames(1);
    const Color clear = Color::Rgb(0x102030);
    struct Case {
        const char* change;
        std::function<void()> apply;
        bool visible;
    };
    // The cases run in this order on one shared scene and nothing is undone between them. The
    // hidden node has to be recoloured before it is shown, and the label and the pile have to be
    // changed before they are switched off, or those changes would no longer be visible.
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a node that draws nothing moves", [&] { empty.rect.anchoredPosition.x += 50; }, false},
        {"an inactive node changes colour", [&] { hidden.image()->color = Color::Rgb(0xff0000); }, false},
        {"a frame passes", [&] { Frames(1); }, false},
        {"a card moves one unit", [&] { card.rect.anchoredPosition.x += 1; }, true},
        {"a card turns", [&] { card.rect.rotation = 5; }, true},
        {"a card grows", [&] { card.rect.sizeDelta.x = 101; }, true},
        {"a card is tinted", [&] { card.image()->color = Color::Rgb(0xfffff0); }, true},
        {"a card gets a picture", [&] { card.image()->sprite = Sprite::FromImage("one", Image(2, 2)); }, true},
        {"a card fades", [&] { card.Add<CanvasGroup>().alpha = 0.5f; }, true},
        {"the clock's text ticks", [&] { label.text()->text = "Time:00:02"; }, true},
        {"a text changes colour", [&] { label.text()->color = Color::Rgb(0x00ff00); }, true},
        {"a hidden node shows", [&] { hidden.SetActive(true); }, true},
        {"a node goes", [&] { label.SetActive(false); }, true},
        {"a pile moves its card", [&] { pile.rect.anchoredPosition.y -= 3; }, true},
        {"a pile's inner part turns its card", [&] { inner.rect.rotation = 90; }, true},
        {"a pile grows its stretched card", [&] { inner.rect.sizeDelta.x += 10; }, true},
        {"a pile fades its card", [&] { pile.Add<CanvasGroup>().alpha = 0.5f; }, true},
        {"a node in a pile that draws nothing moves", [&] { marker.rect.anchoredPosition.x += 7; }, false},
        {"a pile is hidden", [&] { pile.SetActive(false); }, true},
        {"the window is resized", [&] { Screen::Resize(900, 600); }, true},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, so a case is compared with the state its predecessor left and
        // not with the initial scene.
        uint64_t before = FrameSignature(clear);
        c.apply();
        EXPECT_EQ(FrameSignature(clear) != before, c.visible) << c.change;
    }
    EXPECT_NE(FrameSignature(Color::Rgb(0x000000)), FrameSignature(clear)) << "the clear colour shows in the bars";
}

TEST_F(FrameSignatureTest, LiveParticlesMakeEveryFrameNewUntilTheBurstIsOver) {
    Node& canvas = MakeCanvas();
    Node& effect = canvas.AddChild("effect");
    auto& burst = effect.Add<ParticleBurst>();
    // At 60 fps 0.1 s is 6 frames, so two frames fall inside the burst and the ten that follow
    // carry it past its end.
    burst.lifetime = 0.1f;
    // The second round replays the same component, which shows that a finished burst can make
    // frames differ again.
    for (int round = 0; round < 2; ++round) {
        burst.Play();
        Frames(1);
        uint64_t first = FrameSignature({});
        Frames(1);
        EXPECT_NE(FrameSignature({}), first) << "round " << round;
        // Once the burst is over the table is at rest again.
        Frames(10);
        EXPECT_FALSE(burst.IsPlaying());
        uint64_t over = FrameSignature({});
        Frames(1);
        EXPECT_EQ(FrameSignature({}), over) << "round " << round;
    }
    // A burst stopped, or gone with its node, while it plays leaves no frame thinking one still does.
    burst.Play();
    burst.Stop();
    // Asked with no frame in between: stopping has to count at once, not at the next step.
    EXPECT_FALSE(ParticleBurst::AnyPlaying());
    Node& other = canvas.AddChild("other");
    other.Add<ParticleBurst>().Play();
    EXPECT_TRUE(ParticleBurst::AnyPlaying());
    Destroy(other);
    Frames(1);
    EXPECT_FALSE(ParticleBurst::AnyPlaying());
}

} // namespace
} // namespace platform::testing
