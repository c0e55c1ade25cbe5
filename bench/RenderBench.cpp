// Frames per second of drawing a stage-sized scene (StageFixture.h) on the software renderer at
// 1080x1920: the draw list built from the engine, then painted into memory.
//
//   build/bin/escape-bench --benchmark_filter=Render
//
// The "fps" counter is frames per second on one core.
#include <benchmark/benchmark.h>

#include <string>

#include "StageFixture.h"
#include "platform/scene/DrawList.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SpriteRenderer.h"
#include "platform/scene/UILabel.h"
#include "platform/scene/UISprite.h"
#include "platform/sdl/SoftwareRenderer.h"

namespace {

using bench_support::Fixture;

void RenderDrawListBuild(benchmark::State& state) {
    Fixture f;
    size_t commands = 0;
    for (auto _ : state) {
        platform::DrawList list = platform::DrawList::Build(*f.engine);
        commands = list.Commands().size();
        benchmark::DoNotOptimize(commands);
    }
    state.counters["commands"] = static_cast<double>(commands);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(RenderDrawListBuild)->Unit(benchmark::kMillisecond);

// A steady frame: everything cached after the first one.
void RenderSoftwareFrame(benchmark::State& state) {
    Fixture f;
    platform::SoftwareRenderer renderer;
    renderer.Render(*f.engine);  // pictures rasterised, glyphs cached
    size_t commands = platform::DrawList::Build(*f.engine).Commands().size();
    for (auto _ : state) {
        renderer.Render(*f.engine);
        benchmark::DoNotOptimize(renderer.At(540, 960));
    }
    state.counters["commands"] = static_cast<double>(commands);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(RenderSoftwareFrame)->Unit(benchmark::kMillisecond);

// The same with a label whose text changes every frame (a timer), so text is laid out and
// rasterised anew each frame.
void RenderSoftwareFrameChangingText(benchmark::State& state) {
    Fixture f;
    platform::SoftwareRenderer renderer;
    renderer.Render(*f.engine);
    auto* timer = f.engine->Find("L0")->GetComponent<platform::UILabel>();
    int tick = 0;
    for (auto _ : state) {
        timer->SetText("Time " + std::to_string(tick++));
        renderer.Render(*f.engine);
        benchmark::DoNotOptimize(renderer.At(540, 960));
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(RenderSoftwareFrameChangingText)->Unit(benchmark::kMillisecond);

// A scene change: a cover over the whole screen and one large picture fading, their alpha
// different every frame.
void RenderSoftwareFrameFading(benchmark::State& state) {
    Fixture f;
    platform::SoftwareRenderer renderer;
    renderer.Render(*f.engine);
    platform::GameObject* cover = f.engine->CreateObject("Cover");
    cover->SetLayer(platform::Layer::UI);
    auto* sprite = cover->AddComponent<platform::UISprite>();
    sprite->width = 1080;
    sprite->height = 1920;
    sprite->color = {0, 0, 0, 0.5f};
    auto* bg = f.engine->Find("Bg")->GetComponent<platform::SpriteRenderer>();
    int tick = 0;
    for (auto _ : state) {
        float a = static_cast<float>(tick++ % 60) / 60.f;
        sprite->color.a = a;
        bg->color.a = 1 - a * 0.5f;
        renderer.Render(*f.engine);
        benchmark::DoNotOptimize(renderer.At(540, 960));
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(RenderSoftwareFrameFading)->Unit(benchmark::kMillisecond);

// The first frame of a scene: every picture rasterised and every text rendered.
void RenderSoftwareFirstFrame(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        platform::SoftwareRenderer renderer;
        renderer.Render(*f.engine);
        benchmark::DoNotOptimize(renderer.At(540, 960));
    }
}
BENCHMARK(RenderSoftwareFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
