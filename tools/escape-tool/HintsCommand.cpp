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

extern const ToolCommand HINTS_COMMAND;

int Hints(int stage, const std::vector<std::string>* tags) {
    platform::Engine engine;
    engine.AddFrameHook([](double) { platform::WebClient::App().Poll(); });
    platform::GameObject* holder = engine.CreateObject("HintText");
    auto* dl = holder->AddComponent<net::HintTextDL>();
    dl->splittags = tags ? *tags : net::HintTextDL::STAGE_SPLITTAGS;

    net::HintTextDL::StageTexts texts;
    platform::RoutineHandle run = dl->StartRoutine(dl->LoadStage(stage, texts), "HintTextInit");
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
