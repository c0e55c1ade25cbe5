// The game program: command-line options, start-up, and the choice between the desktop window,
// the headless script runner and the asset checker.
#pragma once

namespace app {

int RunMain(int argc, char** argv);

}  // namespace app
