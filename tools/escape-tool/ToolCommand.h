// Sub-commands of escape-tool. Each command's file registers itself with a static ToolCommand,
// so adding a command never touches the dispatcher.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tool {

// Runs the command once the command line is parsed and the configuration is up. `extra` holds
// the words the command line could not place (surplus positionals, unknown options); the
// command says what is wrong with them.
using RunFn = std::function<int(const std::vector<std::string>& extra)>;
// Declares the command's options, positionals and sub-commands on `cli`, its own sub-command of
// escape-tool, and returns what runs it (the values it fills live in the returned function).
using DefineFn = RunFn (*)(CLI::App& cli);

struct ToolCommand {
    ToolCommand(const char* name, const char* description, const char* usage, DefineFn define);
    const char* name;
    const char* description;
    const char* usage;  // the command's synopsis without "escape-tool "
    DefineFn define;
};

const std::vector<const ToolCommand*>& Commands();

// "escape-tool NAME: message" and the command's usage on stderr; returns 2.
int UsageError(const ToolCommand& command, const std::string& message);
// The usual complaint about words that `extra` holds: 0 when there are none, else 2.
int RefuseExtra(const ToolCommand& command, const std::vector<std::string>& extra);

}  // namespace tool
