// Plays a script on the headless backend, one command a line ('#' starts a comment):
//
//   scene NAME                 load the scene NAME, replacing all
//   run SECONDS                advance game time frame by frame (fixed 1/60 s frames; 0-3600)
//   tap NAME                   tap the active object NAME where it is on the screen, through the
//                              real tap dispatch: at the centre of its collider, or else at the
//                              first point of it that a tap there would reach. Fails, naming
//                              what is in the way, when no such point exists: the object is off
//                              screen, its collider is off, or something lies in front of it
//   tap-at X Y                 tap a point of the 1080x1920 reference screen
//   key NAME                   press a keyboard shortcut ("Space", "Escape", "M", ...)
//   type TEXT                  type TEXT into the text field that has the focus (tap it first),
//                              as the committed text of a keyboard or input method
//   expect setting KEY VALUE   the stored setting KEY has the value VALUE (its text form)
//   expect no-setting KEY      KEY is not stored
//   expect scene NAME          a scene named NAME is loaded
//   expect active NAME true|false
//                              some object NAME is active in the hierarchy (true), or objects
//                              named NAME exist and none is (false)
//   expect dialogue TEXT       the dialogue label shows TEXT (markup removed; a part of the
//                              line is enough); expect dialogue "" means no text is shown
//   expect log TEXT            the debug log has had a line containing TEXT
//   kill                       end the program at once, as `kill -9` would: nothing is closed,
//                              flushed or saved on the way out (what the game keeps as it goes
//                              is what a player gets back)
//   screenshot FILE [WxH]      write the current frame as a PNG, 1080x1920 or W by H pixels
//                              (1-8192 each), the screen letterboxed as a window of that size
//                              shows it
//
// Arguments may be quoted ("two words"). The whole script is read and its arguments checked
// before anything is played, so a typo on the last line costs no play-through. A failed
// expectation or command prints the script's file and line, the expectation and what was
// found; the run then stops with exit code 1.
//
// Commands are rows of one table (ScriptRunner.cpp): a new command is one row, with its usage,
// its argument count, an optional check of its arguments and the member that plays it.
#pragma once

#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Engine;
class GameObject;

class ScriptRunner {
public:
    static constexpr double FRAME_SECONDS = 1.0 / 60.0;

    struct Hooks {
        // The text the dialogue label shows now (empty when no dialogue is shown).
        std::function<std::string(Engine&)> dialogue;
        // Writes a PNG of the current frame, width x height pixels (the reference size unless
        // the script gives one); false with a message on failure.
        std::function<bool(Engine&, const std::string& path, int width, int height,
                           std::string& error)>
            screenshot;
        // Presses a keyboard shortcut the way the desktop does.
        std::function<void(Engine&, const std::string& key)> key;
        // Called after every frame (printing dialogue lines as they appear, for example).
        std::function<void(Engine&)> after_frame;
    };

    struct Command;
    // One line of a script that holds a command: the command and its arguments (the words
    // after the command's name), checked.
    struct Line {
        int number = 0;    // from 1
        std::string text;  // as written, trimmed
        const Command* command = nullptr;
        std::vector<std::string> args;
    };

    ScriptRunner(Engine& engine, Hooks hooks, std::ostream& out);
    ~ScriptRunner();

    // Runs the script file; 0 when every line passed, 1 otherwise.
    int RunFile(const std::string& path);
    int RunText(const std::string& text, const std::string& name);

    // Reads a whole script without playing it. False at the first line that is not a command
    // with fitting arguments, with "NAME:LINE: text\n    why" in `error`.
    static bool Parse(const std::string& text, const std::string& name, std::vector<Line>& out,
                      std::string& error);

    // Lines logged before this runner existed (start-up), so that `expect log` sees the whole
    // run; they count as older than every line the runner heard itself.
    void TakeEarlierLog(std::vector<std::string> lines);

    // Advances the engine by whole frames covering `seconds`.
    void Advance(double seconds);
    void Tap(float x, float y);

    static std::vector<std::string> Tokenize(const std::string& line, std::string& error);

private:
    static std::span<const Command> Commands();
    // The command a tokenized line names and where its arguments start; nullptr with `error`.
    static const Command* Lookup(const std::vector<std::string>& words, size_t& first_arg,
                                 std::string& error);
    void Step();

    // Where on the screen a tap reaches `object` through the tap dispatch; false with the
    // reason (off screen, collider off, covered and by what) when nowhere.
    bool TapPoint(const GameObject& object, Vec2& point, std::string& why) const;

    using Args = std::vector<std::string>;
    bool Scene(const Args& a, std::string& failure);
    bool Run(const Args& a, std::string& failure);
    bool TapName(const Args& a, std::string& failure);
    bool TapAt(const Args& a, std::string& failure);
    bool Key(const Args& a, std::string& failure);
    bool Type(const Args& a, std::string& failure);
    bool Kill(const Args& a, std::string& failure);
    bool Screenshot(const Args& a, std::string& failure);
    bool ExpectSetting(const Args& a, std::string& failure);
    bool ExpectNoSetting(const Args& a, std::string& failure);
    bool ExpectScene(const Args& a, std::string& failure);
    bool ExpectActive(const Args& a, std::string& failure);
    bool ExpectDialogue(const Args& a, std::string& failure);
    bool ExpectLog(const Args& a, std::string& failure);

    Engine& engine_;
    Hooks hooks_;
    std::ostream& out_;
    std::vector<std::string> log_lines_;
    int log_listener_ = 0;
};

}  // namespace platform
