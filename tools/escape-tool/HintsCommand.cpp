// escape-tool hints: the three hint-screen texts of a stage, loaded by the game's own loader from
// the packed hint files in the order the stage does it, so a writer sees exactly what a player
// would be shown.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "net/HintTextDL.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/services/WebClient.h"

namespace tool {

namespace {

struct StageTexts {
    std::string hint, answer, hint2;
};

// The stage's hint set-up: each file loaded into the one loader, its text taken right after it.
platform::Routine LoadStage(net::HintTextDL& dl, int stage, StageTexts& out) {
    // (Named lists: GCC 12 rejects a braced list as a coroutine's argument here.)
    const std::vector<std::string> hint01{"hint01"}, answer{"answer"}, hint02{"hint02"};
    co_await dl.Init(stage, hint01);
    out.hint = dl.GetData("hint");
    co_await dl.Init(stage, answer);
    out.answer = dl.GetData("answer");
    co_await dl.Init(stage, hint02);
    out.hint2 = dl.GetData("hint");
}

int Usage() {
    std::cerr << "usage: escape-tool hints --stage N [--splittag TAG]...\n";
    return 2;
}

int HintsMain(const std::vector<std::string>& args) {
    std::optional<int> stage;
    std::vector<std::string> tags;
    bool tags_given = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i + 1 >= args.size()) return Usage();
        if (args[i] == "--stage" && !stage) {
            stage = platform::ParseInt(args[++i]);
            if (!stage) return Usage();
        } else if (args[i] == "--splittag") {
            tags.push_back(args[++i]);
            tags_given = true;
        } else {
            return Usage();
        }
    }
    if (!stage) return Usage();

    platform::Engine engine;
    engine.AddFrameHook([](double) { platform::WebClient::App().Poll(); });
    platform::GameObject* holder = engine.CreateObject("HintText");
    auto* dl = holder->AddComponent<net::HintTextDL>();
    dl->splittags = tags_given ? tags : net::HintTextDL::STAGE_SPLITTAGS;

    StageTexts texts;
    platform::RoutineHandle run = dl->StartRoutine(LoadStage(*dl, *stage, texts), "HintTextInit");
    // Each packed read ends on the next frame; the cap only guards against a loader that hangs.
    for (int frame = 0; run.IsRunning() && frame < 600; ++frame) engine.Frame(1.0 / 60.0);
    if (run.IsRunning()) {
        std::cerr << "escape-tool: hints: the loader did not finish\n";
        return 1;
    }
    std::cout << "[hint 1]\n"
              << texts.hint << "\n[hint 2]\n"
              << texts.hint2 << "\n[answer]\n"
              << texts.answer << "\n";
    return 0;
}

const ToolCommand HINTS_COMMAND("hints", "hints --stage N [--splittag TAG]...", HintsMain);

}  // namespace

}  // namespace tool
