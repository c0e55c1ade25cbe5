// Plays a script on the headless backend, one command a line ('#' starts a comment):
//
//   scene NAME                 load the scene NAME, replacing all
//   run SECONDS                advance game time frame by frame (fixed 1/60 s frames; 0-3600)
//   tap NAME                   tap the centre of the collider of the active object NAME, through
//                              the real tap dispatch (whatever lies in front takes the tap)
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
//                              line is enough)
//   expect log TEXT            the debug log has had a line containing TEXT
//   kill                       end the program at once, as `kill -9` would: nothing is closed,
//                              flushed or saved on the way out (what the game keeps as it goes
//                              is what a player gets back)
//   screenshot FILE [WxH]      write the current frame as a PNG, 1080x1920 or W by H pixels
//                              (1-8192 each), the screen letterboxed as a window of that size
//                              shows it
//
// Arguments may be quoted ("two words"). A failed expectation or command prints the script's
// file and line, the expectation and what was found; the run then stops with exit code 1.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace platform {

class Engine;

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

    ScriptRunner(Engine& engine, Hooks hooks, std::ostream& out);
    ~ScriptRunner();

    // Runs the script file; 0 when every line passed, 1 otherwise.
    int RunFile(const std::string& path);
    int RunText(const std::string& text, const std::string& name);

    // Lines logged before this runner existed (start-up), so that `expect log` sees the whole
    // run; they count as older than every line the runner heard itself.
    void TakeEarlierLog(std::vector<std::string> lines);

    // Advances the engine by whole frames covering `seconds`.
    void Advance(double seconds);
    void Tap(float x, float y);

    static std::vector<std::string> Tokenize(const std::string& line, std::string& error);

private:
    bool RunLine(const std::vector<std::string>& args, std::string& failure);
    void Step();

    Engine& engine_;
    Hooks hooks_;
    std::ostream& out_;
    std::vector<std::string> log_lines_;
    int log_listener_ = 0;
};

}  // namespace platform
