// Text layout cost: a UI label and a wrapped paragraph, glyphs already in the
// atlas (the steady state of a screen whose texts change).
#include <benchmark/benchmark.h>

#include "engine/text/Font.h"
#include "engine/text/TextGenerator.h"

using namespace kubrin;

namespace {

TextSettings Settings(float width) {
    TextSettings s;
    s.font = Font::TryLoad("Font/Default");
    s.fontSize = 40;
    s.extents = Vector2(width, 2000);
    s.alignment = TextAnchor::MiddleCenter;
    return s;
}

void Run(benchmark::State& state, const std::string& text, float width) {
    const TextSettings s = Settings(width);
    if (!s.font) {
        state.SkipWithError("fonts not installed (fonts-noto-core, fonts-noto-cjk)");
        return;
    }
    TextGenerator::Generate(text, s);   // rasterise once
    for (auto _ : state) benchmark::DoNotOptimize(TextGenerator::Generate(text, s));
}

void BM_Label(benchmark::State& state) { Run(state, "Coins: <color=#FFD700FF>1500</color>", 600); }
void BM_Paragraph(benchmark::State& state) {
    Run(state,
        "Next will be available in <color=#FF1D44FF>60 minutes</color>. Colour every voxel of a number to finish "
        "its palette; hints show where the last ones hide. 設定 ヒント コイン 설정 힌트 코인",
        700);
}

}  // namespace

BENCHMARK(BM_Label);
BENCHMARK(BM_Paragraph);
