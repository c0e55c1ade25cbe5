// Sub-commands of escape-tool. Each command's file registers itself with a static ToolCommand,
// so adding a command never touches the dispatcher.
#pragma once

#include <string>
#include <vector>

namespace tool {

// Arguments after the command name; global options (--data-dir, --set) are already applied.
using CommandFn = int (*)(const std::vector<std::string>& args);

struct ToolCommand {
    ToolCommand(const char* name, const char* usage, CommandFn fn);
    const char* name;
    const char* usage;
    CommandFn fn;
};

const std::vector<const ToolCommand*>& Commands();

}  // namespace tool
