// Prints each dialogue line of a scripted run once it is shown in full ("dialogue: TEXT"), for
// a reader following the story in a terminal.
#pragma once

#include <iosfwd>
#include <string>

namespace platform {
class Engine;
}

namespace app {

class DialoguePrinter {
public:
    explicit DialoguePrinter(std::ostream& out) : out_(out) {}
    // Called after every frame.
    void AfterFrame(platform::Engine& engine);

private:
    std::ostream& out_;
    std::string candidate_;  // a complete line seen on the last frame, not printed yet
    std::string printed_;
};

}  // namespace app
