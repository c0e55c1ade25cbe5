// escape-tool: the command-line companion of the game for players, testers and content writers
// (stored settings, hint texts, the install-cookie cipher).
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "platform/core/Bootstrap.h"

namespace tool {

namespace {
// The list lives inside a function because ToolCommand objects are static and register before
// main, in an order between source files that C++ leaves open. The first call builds the vector,
// whichever command comes first.
std::vector<const ToolCommand*>& Registry() {
    static std::vector<const ToolCommand*> commands;
    return commands;
}
}  // namespace

ToolCommand::ToolCommand(const char* n, const char* d, const char* u, DefineFn f)
    : name(n), description(d), usage(u), define(f) {
    // Just the address is kept, so a ToolCommand has to outlive every use of the list, as a static
    // object does.
    Registry().push_back(this);
}

const std::vector<const ToolCommand*>& Commands() {
    return Registry();
}

int UsageError(const ToolCommand& command, const std::string& message) {
    std::cerr << "escape-tool " << command.name << ": " << message << "\n"
              << "usage: escape-tool " << command.usage << "\n";
    return 2;
}

int RefuseExtra(const ToolCommand& command, const std::vector<std::string>& extra) {
    if (extra.empty()) return 0;
    const std::string& word = extra.front();
    if (!word.empty() && word[0] == '-')
        return UsageError(
            command, "unknown option '" + word + "' (put -- before a value that starts with -)");
    return UsageError(command, "unexpected argument '" + word + "'");
}

}  // namespace tool

namespace {

std::string Synopsis() {
    std::string text =
        "usage: escape-tool [--data-dir DIR] [--set NAME=VALUE]... COMMAND ARGS...\n";
    for (const auto* c : tool::Commands()) text += std::string("  ") + c->usage + "\n";
    return text;
}

int Usage(const std::string& error) {
    if (!error.empty()) std::cerr << "escape-tool: " << error << "\n";
    std::cerr << Synopsis();
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli("The escape game's companion: stored settings, hint texts, the cookie cipher.",
                 "escape-tool");
    cli.footer(Synopsis());
    platform::BootOptions options;
    platform::AddBootOptions(cli, options);
    // Words no option or positional takes reach the command, which names what is wrong.
    cli.allow_extras();
    // Entry i belongs to tool::Commands()[i]; selected() and the final loop rely on that pairing.
    // The stored functions also keep alive the values that the parser writes into.
    std::vector<std::pair<CLI::App*, tool::RunFn>> commands;
    for (const auto* c : tool::Commands()) {
        // CLI11 copies settings such as allow_extras from the parent when a sub-command is added,
        // so they have to be set before this loop.
        CLI::App* sub = cli.add_subcommand(c->name, c->description);
        sub->fallthrough();  // --data-dir and --set may also follow the command
        commands.emplace_back(sub, c->define(*sub));
    }
    auto selected = [&]() -> const tool::ToolCommand* {
        for (size_t i = 0; i < commands.size(); ++i)
            if (commands[i].first->parsed()) return tool::Commands()[i];
        return nullptr;
    };
    // CallForHelp derives from ParseError, so its handler comes first; otherwise a request for
    // help would end as a usage error.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        // Parsing can fail after a command was recognised; then that command's own usage is shown
        // instead of the whole synopsis.
        if (const auto* c = selected()) return tool::UsageError(*c, e.what());
        return Usage(e.what());
    }
    const std::vector<std::string> extra = cli.remaining();
    const tool::ToolCommand* command = selected();
    if (!command) {
        // A bare call prints just the synopsis, still with exit code 2.
        if (extra.empty()) return Usage("");
        if (!extra[0].empty() && extra[0][0] == '-')
            return Usage("unknown option '" + extra[0] + "'");
        return Usage("unknown command '" + extra[0] + "'");
    }
    std::string error;
    // Boot needs the options that parsing filled in, and the command's function runs only once it
    // has succeeded.
    if (!platform::Boot(options, error, /*quiet_log=*/true)) {
        std::cerr << "escape-tool: " << error << "\n";
        return 1;
    }
    for (size_t i = 0; i < commands.size(); ++i)
        if (tool::Commands()[i] == command) return commands[i].second(extra);
    return 1;
}
