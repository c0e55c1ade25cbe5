// The cost of dialogue: writing a line into the dialogue label character by character on the
// headless engine, with the draw list built every frame as the screen does, and reading a text
// event file (an ordinary one, and the worst the reader accepts). The lines are like the stages'
// own: a short one, a long two-part one with three coloured words and a slow part, and a Japanese
// one.
//
//   build/bin/escape-bench --benchmark_filter=Dialogue
//
// "per_char" is the time of one written character (its label update and the frames' drawing
// shares); "chars" the characters of the line.
#include <benchmark/benchmark.h>

#include <string>

#include "game/framework/TextEvent.h"
#include "game/framework/TextEventLoader.h"
#include "game/framework/UI_Text.h"
#include "platform/core/Paths.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/DrawList.h"
#include "platform/scene/Engine.h"
#include "platform/scene/UILabel.h"

namespace {

using namespace platform;

const char* const LINES = R"TXT(
Man TextOnly: The door is to the right.
  right -> [ffcc33]
End
Man TextOnly: The gears clatter round and stop, their red marks on the plate:\nthe big gear at 3, the middle one at 1, the small one at 4. Slowly, the drawer clicks.
  3/at 3 -> [ff4040]
  1/at 1 -> [ff4040]
  4/at 4 -> [ff4040]
  Slowly -> [w0.05]
End
Girl TextOnly: 引き出しの中に赤い鍵がある。\n鍵は青い箱の下にあった。
  鍵/赤い鍵 -> [ff0000]
End
)TXT";

const game::TextEvent& Lines() {
    static game::TextEvent event = [] {
        game::TextEvent e;
        std::vector<game::TextEventError> errors;
        if (!game::TextEventLoader::Parse(LINES, "bench", "Bench", e, errors)) {
            for (auto& err : errors) fprintf(stderr, "%s\n", err.Format().c_str());
            std::abort();
        }
        return e;
    }();
    return event;
}

// Writes line `num` over and over; with `draw` the draw list is built after every frame.
void WriteLine(benchmark::State& state, int num, bool draw) {
    Engine engine;
    std::vector<SceneError> errors;
    if (!engine.LoadSceneFromText("Bench", R"SCN(
node UI layer=ui {
    node Dialogue pos=(0, -700, 0) { UILabel width=900 font_size=40  UI_Text text_labels=@. }
}
)SCN",
                                  false, &errors)) {
        for (auto& e : errors) fprintf(stderr, "%s\n", e.Format().c_str());
        std::abort();
    }
    engine.Frame(1.0 / 60);
    auto* ui = engine.Find("UI/Dialogue")->GetComponent<game::UI_Text>();
    auto* label = engine.Find("UI/Dialogue")->GetComponent<UILabel>();
    const game::TextEvent& event = Lines();
    int64_t frames = 0;
    for (auto _ : state) {
        ui->StartRoutine(ui->TextScrollShow(label, &event, num));
        while (!ui->text_completed) {
            engine.Frame(1.0 / 60);
            ++frames;
            if (draw) benchmark::DoNotOptimize(DrawList::Build(engine));
        }
    }
    const double chars = static_cast<double>(Utf8Length(event.parameters[num].text));
    state.counters["chars"] = chars;
    state.counters["frames"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["per_char"] =
        benchmark::Counter(chars * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DialogueWriteShortLine(benchmark::State& state) {
    WriteLine(state, 0, true);
}
void BM_DialogueWriteLongLine(benchmark::State& state) {
    WriteLine(state, 2, true);
}
void BM_DialogueWriteJapaneseLine(benchmark::State& state) {
    WriteLine(state, 4, true);
}
void BM_DialogueWriteLongLineNoDraw(benchmark::State& state) {
    WriteLine(state, 2, false);
}
BENCHMARK(BM_DialogueWriteShortLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DialogueWriteLongLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DialogueWriteJapaneseLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DialogueWriteLongLineNoDraw)->Unit(benchmark::kMicrosecond);

// Reading one text event file of forty passages like the stages' own.
void BM_DialogueParseFile(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += std::string(LINES).substr(1);
    for (auto _ : state) {
        game::TextEvent event;
        std::vector<game::TextEventError> errors;
        benchmark::DoNotOptimize(
            game::TextEventLoader::Parse(text, "bench", "Bench", event, errors));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DialogueParseFile)->Unit(benchmark::kMicrosecond);

// Files made to be slow: the longest texts the reader takes, each with as many tags as it
// takes, whose targets almost match everywhere ("aaa...ab" in "aaa...a"): the time per byte
// stays that of an ordinary file. And a megabyte of random bytes, given up at its hundredth
// problem.
std::string WorstCaseFile() {
    const std::string text(game::TextEventLoader::MAX_TEXT_BYTES, 'a');
    const std::string target = std::string(1000, 'a') + "b";
    std::string file;
    while (file.size() + text.size() < game::TextEventLoader::MAX_FILE_BYTES / 2) {
        file += "Man: " + text + "\n";
        for (size_t t = 0; t < game::TextEventLoader::MAX_TAGS; ++t)
            file += "  " + std::string(t % 2 ? "a/" : "") + target + " -> [ff0000]\n";
        file += "End\n";
    }
    return file;
}

void ParseBench(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        game::TextEvent event;
        std::vector<game::TextEventError> errors;
        benchmark::DoNotOptimize(
            game::TextEventLoader::Parse(text, "bench", "Bench", event, errors));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_DialogueParseWorstCase(benchmark::State& state) {
    static const std::string text = WorstCaseFile();
    ParseBench(state, text);
}
BENCHMARK(BM_DialogueParseWorstCase)->Unit(benchmark::kMillisecond);

void BM_DialogueParseRandomBytes(benchmark::State& state) {
    static const std::string text = [] {
        std::string s(game::TextEventLoader::MAX_FILE_BYTES, '\0');
        uint32_t x = 12345;
        for (char& c : s) {
            x = x * 1664525u + 1013904223u;
            c = static_cast<char>(x >> 24);
        }
        return s;
    }();
    ParseBench(state, text);
}
BENCHMARK(BM_DialogueParseRandomBytes)->Unit(benchmark::kMillisecond);

}  // namespace
