// How long the art takes to paint at the sizes the game shows it.

#include "board/art/art_library.h"
#include "board/art/card_face.h"
#include "board/art/contact_sheet.h"

#include <benchmark/benchmark.h>

namespace {

using namespace board::art;

// All 52 faces of a set at phone card size (a 1080 x 1920 portrait window gives cards about 135 px wide).
void BM_FacesAtPhoneSize(benchmark::State& state) {
    const ImageSettings& s = ImageSettings::Instance();
    int set = static_cast<int>(state.range(0));
    for (auto _ : state)
        for (int id = 1; id <= 52; ++id) benchmark::DoNotOptimize(PaintCardFace(s, set, id, 135, 189));
}
BENCHMARK(BM_FacesAtPhoneSize)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same faces at 4K card size (about 300 px wide).
void BM_FacesAt4K(benchmark::State& state) {
    const ImageSettings& s = ImageSettings::Instance();
    for (auto _ : state)
        for (int id = 1; id <= 52; ++id) benchmark::DoNotOptimize(PaintCardFace(s, 0, id, 300, 420));
}
BENCHMARK(BM_FacesAt4K)->Unit(benchmark::kMillisecond);

// What the game itself paints for one card size: the renderer caches each picture per size, so a window
// size costs one blank face, the suits at two sizes, the court art and the rank pictures, not 52 faces.
void BM_GamePiecesForOneCardSize(benchmark::State& state) {
    const ImageSettings& s = ImageSettings::Instance();
    int cw = static_cast<int>(state.range(0)), ch = cw * 280 / 200;
    for (auto _ : state) {
        for (const auto& g : s.cardFaceGroups) {
            benchmark::DoNotOptimize(g.blankCard->paint(cw, ch));
            for (const auto& suit : g.suitLarge) {
                benchmark::DoNotOptimize(suit->paint(cw * 112 / 200, cw * 112 / 200));
                benchmark::DoNotOptimize(suit->paint(cw * 36 / 200, cw * 36 / 200));
            }
            for (const auto& court : g.courtArt) benchmark::DoNotOptimize(court->paint(cw * 132 / 200, ch * 256 / 280));
            for (const auto& rank : g.numbersBlack)
                benchmark::DoNotOptimize(rank->paint(cw * 104 / 200, ch * 94 / 280));
        }
    }
}
BENCHMARK(BM_GamePiecesForOneCardSize)->Arg(135)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_BacksAtPhoneSize(benchmark::State& state) {
    const ImageSettings& s = ImageSettings::Instance();
    for (auto _ : state)
        for (const auto& back : s.cardbackHiResolurion) benchmark::DoNotOptimize(back->paint(135, 189));
}
BENCHMARK(BM_BacksAtPhoneSize)->Unit(benchmark::kMillisecond);

void BM_Table(benchmark::State& state) {
    const ImageSettings& s = ImageSettings::Instance();
    int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(s.background[0]->paint(w, h));
}
BENCHMARK(BM_Table)->Args({1280, 800})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

void BM_ContactSheet(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(RenderContactSheet(0, 100));
}
BENCHMARK(BM_ContactSheet)->Unit(benchmark::kMillisecond);

} // namespace
