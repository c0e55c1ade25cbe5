// escape-tool hints: the three hint-screen texts of a stage, loaded by the game's own loader from
// the packed hint files in the order the stage does it, so a writer sees exactly what a player
// would be shown.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "net/HintTextDL.h"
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

extern const ToolCommand HINTS_COMMAND;

int Hints(int stage, const std::vector<std::string>* tags) {
    platform::Engine engine;
    engine.AddFrameHook([](double) { platform::WebClient::App().Poll(); });
    platform::GameObject* holder = engine.CreateObject("HintText");
    auto* dl = holder->AddComponent<net::HintTextDL>();
    dl->splittags = tags ? *tags : net::HintTextDL::STAGE_SPLITTAGS;

    StageTexts texts;
    platform::RoutineHandle run = dl->StartRoutine(LoadStage(*dl, stage, texts), "HintTextInit");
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

RunFn DefineHints(CLI::App& cli) {
    struct Args {
        int stage = 0;
        std::vector<std::string> tags;
    };
    auto args = std::make_shared<Args>();
    cli.add_option("--stage", args->stage, "the stage number (0 is the test stage)")
        ->type_name("N")
        ->required()
        ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    CLI::Option* tags =
        cli.add_option("--splittag", args->tags,
                       "a separator between the entries of a hint file (repeatable; default: "
                       "the stage's own)")
            ->type_name("TAG")
            ->allow_extra_args(false);
    return [args, tags](const std::vector<std::string>& extra) {
        if (int refused = RefuseExtra(HINTS_COMMAND, extra)) return refused;
        return Hints(args->stage, tags->count() ? &args->tags : nullptr);
    };
}

const ToolCommand HINTS_COMMAND("hints", "the three hint-screen texts of a stage",
                                "hints --stage N [--splittag TAG]...", DefineHints);

}  // namespace

}  // namespace tool
