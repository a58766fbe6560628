// Cost of one frame of game logic (updates, routines, tweens, layout) and of drawing one portrait phone
// frame offscreen.
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/routine.h"
#include "platform/tween.h"
#include "platform/world.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace platform;

struct Spinner : Behaviour {
    void Update(float dt) override { node().rect.rotation += 30.0f * dt; }
};

Routine Ticker(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await Wait(0.05);
    }
}

SpritePtr CardSprite() {
    return Sprite::Make("card", [](int w, int h) {
        Image image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = image.At(x, y);
                p[0] = p[1] = p[2] = (x + y) % 7 == 0 ? 200 : 250;
                p[3] = 255;
            }
        return image;
    });
}

// 300 nodes in a few groups, like a dealt board with its HUD: 60 of them gliding on tweens, 30 routines.
void BuildBoard(int* ticks) {
    Screen::Resize(1080, 1920);
    World::Reset();
    Node& canvas = World::Get().CreateRoot("Canvas");
    canvas.Add<Canvas>().referenceResolution = {1080, 1920};
    SpritePtr sprite = CardSprite();
    int made = 1;
    for (int g = 0; g < 10; ++g) {
        Node& group = canvas.AddChild("group");
        ++made;
        for (int i = 0; i < 29 && made < 300; ++i, ++made) {
            Node& card = group.AddChild("card");
            card.rect.sizeDelta = {120, 170};
            card.rect.anchoredPosition = {-450.0f + i * 30.0f, -800.0f + g * 160.0f};
            Image2D& image = card.Add<Image2D>();
            image.sprite = sprite;
            if (made % 5 == 0) {
                Tweens::Start(
                    card,
                    {.property = TweenProperty::AnchoredY, .to = 900.0f, .duration = 2.0f, .loop = TweenLoop::Repeat});
            }
            if (made % 10 == 0) {
                Spinner& spinner = card.Add<Spinner>();
                StartRoutine(&spinner, Ticker(ticks));
            }
        }
    }
}

void BM_FrameLogic300Nodes60Tweens(benchmark::State& state) {
    int ticks = 0;
    BuildBoard(&ticks);
    for (auto _ : state) {
        World::Get().Step(1.0f / 60.0f);
        // Layout: every drawn node's placement on screen, as drawing and hit testing need it.
        float sum = 0;
        ForEachDrawnNode([&](Node& n) { sum += n.WorldMatrix().tx; });
        benchmark::DoNotOptimize(sum);
        World::Get().EndOfFrame();
    }
    state.counters["tweens"] = static_cast<double>(Tweens::Count());
    World::Reset();
}
BENCHMARK(BM_FrameLogic300Nodes60Tweens)->Unit(benchmark::kMicrosecond);

void BM_RenderPortraitFrameOffscreen(benchmark::State& state) {
    int ticks = 0;
    Loop loop;
    LoopOptions options;
    options.headless = true;
    options.width = 1080;
    options.height = 1920;
    if (loop.Open(options)) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    BuildBoard(&ticks);
    loop.Capture(); // paint the sprites once; the frames after that draw from the cache
    for (auto _ : state) {
        World::Get().Step(1.0f / 60.0f);
        loop.renderer()->Render(loop.ClearColor());
        World::Get().EndOfFrame();
    }
    World::Reset();
}
BENCHMARK(BM_RenderPortraitFrameOffscreen)->Unit(benchmark::kMillisecond);

} // namespace
