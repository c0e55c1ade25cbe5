// escape-tool: the command-line companion of the game for players, testers and content writers
// (stored settings, hint texts, the install-cookie cipher).
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "app/Bootstrap.h"

namespace tool {

namespace {
std::vector<const ToolCommand*>& Registry() {
    static std::vector<const ToolCommand*> commands;
    return commands;
}
}  // namespace

ToolCommand::ToolCommand(const char* n, const char* u, CommandFn f) : name(n), usage(u), fn(f) {
    Registry().push_back(this);
}

const std::vector<const ToolCommand*>& Commands() {
    return Registry();
}

}  // namespace tool

static int Usage() {
    std::cerr << "usage: escape-tool [--data-dir DIR] [--set NAME=VALUE]... COMMAND ARGS...\n";
    for (const auto* c : tool::Commands()) std::cerr << "  " << c->usage << "\n";
    return 2;
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::BootOptions options;
    std::vector<std::string> rest;
    std::string error;
    if (!app::ParseCommonOptions(args, options, rest, error)) {
        std::cerr << "escape-tool: " << error << "\n";
        return 2;
    }
    if (rest.empty()) return Usage();
    if (!app::Boot(options, error, /*quiet_log=*/true)) {
        std::cerr << "escape-tool: " << error << "\n";
        return 1;
    }
    for (const auto* c : tool::Commands()) {
        if (rest[0] == c->name)
            return c->fn(std::vector<std::string>(rest.begin() + 1, rest.end()));
    }
    std::cerr << "escape-tool: unknown command '" << rest[0] << "'\n";
    return Usage();
}
