// Engine figures on the headless backend: the frame of a stage-sized scene with tweens and
// routines running, the load of such a scene from its text, and one tap's hit tests.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/core/Paths.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Tween.h"

namespace {

using namespace platform;

// A routine owner that keeps a few routines waiting, as a stage's timed sequences do.
class BenchTicker : public Component {
    // Registered under its own name further down, since the stage-sized scene text places it as `{
    // BenchTicker }`.
    ESCAPE_COMPONENT(BenchTicker)
public:
    int ticks = 0;
    // Two loops of different period per owner: the short one wakes about every sixth frame at 60
    // frames a second, the long one about every sixtieth, so most frames resume only some of the
    // waiting routines.
    void Start() override {
        StartRoutine(Loop(0.1));
        StartRoutine(Loop(1.0));
    }
    // Never returns, so the number of waiting routines holds steady for the whole measurement; 50
    // owners give 100 of these loops.
    Routine Loop(double period) {
        while (true) {
            co_await WaitSeconds(period);
            ++ticks;
        }
    }
};
ESCAPE_REGISTER_COMPONENT(BenchTicker, Component) {}

// About 500 objects: 8 locations of 30 objects with colliders, 80 close-up objects, a UI of 120
// widgets with buttons, 40 looping tweens and 50 routine owners.
std::string StageSizedScene() {
    std::ostringstream s;
    s << "node \"Main Camera\" pos=(0, 0, -10) { Camera kind=main }\n";
    s << "node Stage {\n";
    // Locations stand 20 units apart (x = 0 to 140) and their backgrounds are 10.8 wide, so they
    // don't overlap.
    for (int l = 0; l < 8; ++l) {
        s << "  node Location" << l << " pos=(" << l * 20 << ", 0, 0) {\n";
        s << "    SpriteRenderer sprite=\"bg_" << l << "\" size=(10.8, 19.2)\n";
        for (int i = 0; i < 30; ++i) {
            // A grid of six columns and five rows, x from -3 to 2 and y from -5 to 3: object 29
            // lands at (2, 3). The small negative z puts it nearer the camera than the background.
            s << "    node Sc0" << l << "_Obj" << i << " pos=(" << (i % 6) - 3 << ", "
              << (i / 6) * 2 - 5 << ", -0.1) {"
              << " SpriteRenderer sprite=\"obj\" size=(1, 1)  BoxCollider size=(1, 1, 0.1)";
            // The first column only: 5 objects in each location, 40 in all.
            if (i % 6 == 0)
                s << "  TweenPosition from=(0, 0, 0) to=(0.5, 0, 0) duration=2 style=pingpong "
                     "play_on_start=true";
            s << " }\n";
        }
        s << "  }\n";
    }
    s << "}\n";
    s << "node Upscreen pos=(0, 0, -1) {\n";
    for (int i = 0; i < 80; ++i)
        s << "  node Up_" << i << " pos=(100, " << i
          << ", 0) { SpriteRenderer sprite=\"up\" size=(8, 8)  BoxCollider size=(8, 8, 0.1) }\n";
    s << "}\n";
    s << "node UI layer=ui {\n";
    for (int p = 0; p < 6; ++p) {
        s << "  node Panel" << p << " { UIPanel depth=" << p << "\n";
        for (int i = 0; i < 20; ++i) {
            // Five columns by four rows at a pitch of 200, the same places in every panel, so
            // widgets of the six panels lie on top of each other and differ by panel depth.
            s << "    node Widget" << p << "_" << i << " pos=(" << (i % 5) * 200 - 400 << ", "
              << (i / 5) * 200 - 400
              << ", 0) { UISprite sprite=\"btn\" width=180 height=180  BoxCollider2D  UIButton";
            if (i == 0) s << "  TweenAlpha from=0 to=1 duration=1 style=loop play_on_start=true";
            s << " }\n";
        }
        s << "  }\n";
    }
    s << "}\n";
    s << "node Tickers {\n";
    for (int i = 0; i < 50; ++i) s << "  node Ticker" << i << " { BenchTicker }\n";
    s << "}\n";
    return s.str();
}

// Aborts on a scene that doesn't load, so no benchmark can report the time of an empty or partial
// one.
void LoadInto(Engine& engine, const std::string& text) {
    std::vector<SceneError> errors;
    if (!engine.LoadSceneFromText("Bench", text, false, &errors)) {
        for (auto& e : errors) fprintf(stderr, "%s\n", e.Format().c_str());
        std::abort();
    }
}

void BM_FrameOfAStageSizedScene(benchmark::State& state) {
    Engine engine;
    LoadInto(engine, StageSizedScene());
    // Two simulated seconds, which also takes both ticker loops past their first waits.
    for (int i = 0; i < 120; ++i) engine.Frame(1.0 / 60);  // past every Start()
    for (auto _ : state) engine.Frame(1.0 / 60);
    state.counters["objects"] = 0;
    size_t objects = 0;
    // Counted after the timed loop, so the walk over the objects costs the figure nothing.
    engine.ForEachObject([&](GameObject&) { ++objects; });
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["routines"] = static_cast<double>(engine.Routines().Count());
}
BENCHMARK(BM_FrameOfAStageSizedScene)->Unit(benchmark::kMicrosecond);

void BM_LoadAStageSizedScene(benchmark::State& state) {
    Engine engine;
    std::string text = StageSizedScene();
    // The text is built once outside the loop; from the second pass on, the engine already holds a
    // scene when it loads.
    for (auto _ : state) LoadInto(engine, text);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadAStageSizedScene)->Unit(benchmark::kMillisecond);

void BM_TapDispatch(benchmark::State& state) {
    Engine engine;
    LoadInto(engine, StageSizedScene());
    engine.Frame(1.0 / 60);
    Vec2 world_point{540, 1500};  // misses the UI, hits the world
    for (auto _ : state) {
        // The raycast runs only when the 2D test finds nothing, so the point has to miss the UI
        // for both tests to be timed. Moving the widgets can change what this measures.
        GameObject* hit = engine.HitTest2D(world_point);
        if (!hit) hit = engine.Raycast3D(world_point);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_TapDispatch)->Unit(benchmark::kMicrosecond);

}  // namespace
