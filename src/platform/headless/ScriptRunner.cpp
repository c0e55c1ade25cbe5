/*
 * Plays a text script against the engine, one command per line. RunText first has Parse turn the
 * whole text into Lines, each pointing at its entry in the command table, so a mistake on the last
 * line is reported before the first one plays. It then calls each line's play method in order and
 * stops at the first failure, returning 1, or 0 when all pass. Commands that let time pass go
 * through Step, which runs one frame of fixed length. Meanwhile a log listener gathers lines under
 * g_log_mutex for `expect log` to search.
 */
#include "platform/headless/ScriptRunner.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <mutex>
#include <ostream>
#include <sstream>
#include <tuple>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TextInput.h"
#include "platform/services/AdNetwork.h"

namespace platform {

namespace {
std::mutex g_log_mutex;  // log listeners may be called from other threads

// Larger than any screen; past it a size is a typo.
constexpr int MAX_SHOT_SIDE = 8192;
// An hour of game time is far more than any play-through needs; past it, a typo.
constexpr double MAX_RUN_SECONDS = 3600;
// The largest size_t, so the argument count can never exceed it: the command has no upper limit.
constexpr size_t ANY = static_cast<size_t>(-1);

std::string Joined(const std::vector<std::string>& words) {
    std::string out;
    // Words are joined by single spaces, so a run of spaces between unquoted words shrinks to one.
    // Text whose exact spacing matters has to be quoted in the script.
    for (size_t i = 0; i < words.size(); ++i) out += (i ? " " : "") + words[i];
    return out;
}

std::string CheckRun(const std::vector<std::string>& a) {
    auto s = ParseDouble(a[0]);
    // The finite test is needed for "nan", which ParseDouble accepts and which is neither below 0
    // nor above the limit. The message spells the limit out, so it has to change together with
    // MAX_RUN_SECONDS.
    if (!s || !std::isfinite(*s) || *s < 0 || *s > MAX_RUN_SECONDS)
        return "run takes a number of seconds from 0 to 3600, got '" + a[0] + "'";
    return {};
}

std::string CheckTapAt(const std::vector<std::string>& a) {
    auto x = ParseDouble(a[0]), y = ParseDouble(a[1]);
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) return "tap-at takes two numbers";
    return {};
}

// The size a screenshot line asks for, the reference screen's without one; an error else.
std::string ShotSize(const std::vector<std::string>& a, int& w, int& h) {
    // The defaults are set before anything can fail, so w and h hold a usable size on every
    // return, an error included.
    w = Engine::SCREEN_WIDTH;
    h = Engine::SCREEN_HEIGHT;
    if (a.size() < 2) return {};
    auto size = ParseSize(a[1]);
    auto fits = [](int side) { return side >= 1 && side <= MAX_SHOT_SIDE; };
    if (!size || !fits(size->first) || !fits(size->second))
        return "screenshot takes a size WxH of 1 to " + std::to_string(MAX_SHOT_SIDE) +
               " pixels each, got '" + a[1] + "'";
    std::tie(w, h) = *size;
    return {};
}

std::string CheckScreenshot(const std::vector<std::string>& a) {
    int w = 0, h = 0;
    return ShotSize(a, w, h);
}

std::string CheckType(const std::vector<std::string>& a) {
    return IsValidUtf8(a[0]) ? std::string() : "type takes UTF-8 text";
}

std::string CheckActive(const std::vector<std::string>& a) {
    return a[1] == "true" || a[1] == "false" ? std::string() : "expect active takes true or false";
}

std::string Point(Vec2 p) {
    return "(" + std::to_string(std::lround(p.x)) + ", " + std::to_string(std::lround(p.y)) + ")";
}

// The screen rectangle a collider covers (2D: its box; 3D: its bounds seen by the main camera).
bool ColliderScreenRect(const Engine& engine, const GameObject& o, Vec2& lo, Vec2& hi) {
    // Starts inside out, with lo at the largest float and hi at the smallest, so the first point
    // taken sets both corners.
    lo = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    hi = {-lo.x, -lo.y};
    auto take = [&](Vec2 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    };
    // A 2D collider wins when an object has both kinds. TapPoint picks in the same order when it
    // tests whether the collider is enabled, and the two must agree.
    if (auto* c2 = o.GetComponent<BoxCollider2D>()) {
        const Vec2 half = c2->EffectiveSize() * 0.5f;
        const Mat4 m = o.WorldMatrix();
        // Bit 0 of i picks the side in x and bit 1 the side in y, which gives the four corners.
        // Each is transformed by itself, so a rotated box yields the upright rectangle that
        // encloses it.
        for (int i = 0; i < 4; ++i) {
            const Vec3 corner{c2->center.x + ((i & 1) ? half.x : -half.x),
                              c2->center.y + ((i & 2) ? half.y : -half.y), 0};
            take(engine.UIToScreen(m.TransformPoint(corner)));
        }
        return true;
    }
    if (auto* c3 = o.GetComponent<BoxCollider>()) {
        Vec3 min, max;
        c3->WorldBounds(min, max);
        // Projection may swap which corner is lower or further left; take() sorts the coordinates,
        // so lo and hi still come out in order.
        take(engine.WorldToScreen(min));
        take(engine.WorldToScreen(max));
        return true;
    }
    return false;
}

}  // namespace

ScriptRunner::ScriptRunner(Engine& engine, Hooks hooks, std::ostream& out)
    : engine_(engine), hooks_(std::move(hooks)), out_(out) {
    // The listener captures `this`, so the destructor has to remove it before the members go. The
    // line arrives as a view and is stored as a string of its own.
    log_listener_ = Log::AddListener([this](LogLevel, std::string_view line) {
        std::lock_guard lock(g_log_mutex);
        log_lines_.emplace_back(line);
    });
}

ScriptRunner::~ScriptRunner() {
    Log::RemoveListener(log_listener_);
}

void ScriptRunner::TakeEarlierLog(std::vector<std::string> lines) {
    std::lock_guard lock(g_log_mutex);
    // The earlier lines go in front of those the listener has already gathered, which keeps the
    // log in order of time. The lock spans the whole exchange, so a line logged meanwhile from
    // another thread is not lost.
    lines.insert(lines.end(), std::make_move_iterator(log_lines_.begin()),
                 std::make_move_iterator(log_lines_.end()));
    log_lines_ = std::move(lines);
}

std::vector<std::string> ScriptRunner::Tokenize(const std::string& line, std::string& error) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // A # starts a comment only where a word would begin; in "a#b" it is an ordinary
        // character.
        if (i >= line.size() || line[i] == '#') break;
        std::string tok;
        // Quotes count only at the start of a word. A quoted word may be empty, which `expect
        // dialogue ""` relies on, and it ends at its closing quote even when no space follows.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '\\' && i < line.size()) {
                    char e = line[i++];
                    tok += e == 'n' ? '\n' : e;
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    tok += c;
                }
            }
            // The unfinished word is still returned, so callers must look at `error` before they
            // use the words.
            if (!closed) error = "a quoted argument is not closed";
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                tok += line[i++];
        }
        out.push_back(tok);
    }
    return out;
}

// --- The command table ----------------------------------------------------------------------

struct ScriptRunner::Command {
    std::string_view name;  // one word, or two for an expectation ("expect dialogue")
    std::string_view usage;
    size_t min_args = 0, max_args = 0;  // words after the name
    // Checks the arguments when the script is read: empty when they are fine, else why not.
    std::string (*check)(const Args&) = nullptr;
    // Returns false to end the script. The reason goes in `failure`; if that stays empty, RunText
    // prints "failed".
    bool (ScriptRunner::*play)(const Args&, std::string& failure) = nullptr;
};

std::span<const ScriptRunner::Command> ScriptRunner::Commands() {
    // Parsed lines keep pointers into this table, so it is static and outlives them. A null check
    // means that any arguments of the right number are accepted at parse time.
    static const Command commands[] = {
        {"scene", "scene NAME", 1, 1, nullptr, &ScriptRunner::Scene},
        {"run", "run SECONDS", 1, 1, CheckRun, &ScriptRunner::Run},
        {"tap", "tap NAME", 1, 1, nullptr, &ScriptRunner::TapName},
        {"tap-at", "tap-at X Y", 2, 2, CheckTapAt, &ScriptRunner::TapAt},
        {"key", "key NAME", 1, 1, nullptr, &ScriptRunner::Key},
        {"type", "type TEXT", 1, 1, CheckType, &ScriptRunner::Type},
        {"screenshot", "screenshot FILE [WxH]", 1, 2, CheckScreenshot, &ScriptRunner::Screenshot},
        {"kill", "kill", 0, 0, nullptr, &ScriptRunner::Kill},
        {"expect setting", "expect setting KEY VALUE", 2, 2, nullptr, &ScriptRunner::ExpectSetting},
        {"expect no-setting", "expect no-setting KEY", 1, 1, nullptr,
         &ScriptRunner::ExpectNoSetting},
        {"expect scene", "expect scene NAME", 1, 1, nullptr, &ScriptRunner::ExpectScene},
        {"expect active", "expect active NAME true|false", 2, 2, CheckActive,
         &ScriptRunner::ExpectActive},
        {"expect dialogue", "expect dialogue TEXT", 1, ANY, nullptr, &ScriptRunner::ExpectDialogue},
        {"expect log", "expect log TEXT", 1, ANY, nullptr, &ScriptRunner::ExpectLog},
    };
    return commands;
}

const ScriptRunner::Command* ScriptRunner::Lookup(const std::vector<std::string>& words,
                                                  size_t& first_arg, std::string& error) {
    // Needs at least one word; Parse skips blank and comment lines before it calls this.
    const std::string& word = words[0];
    std::string group;  // the second words of the two-word commands that start with `word`
    for (const Command& c : Commands()) {
        if (c.name == word) {
            first_arg = 1;
            return &c;
        }
        // Matches the first word of a two-word name. The test for a space keeps "tap" from being
        // taken as the start of "tap-at". For `expect active Door true` the second word is
        // "active", first_arg becomes 2, and the arguments are "Door" and "true".
        if (c.name.size() > word.size() && c.name.starts_with(word) && c.name[word.size()] == ' ') {
            const std::string_view second = c.name.substr(word.size() + 1);
            if (words.size() > 1 && words[1] == second) {
                first_arg = 2;
                return &c;
            }
            // No match yet: the second word is remembered so that the error can list the choices,
            // as in "setting|no-setting|scene".
            group += (group.empty() ? "" : "|") + std::string(second);
        }
    }
    if (group.empty()) {
        error = "unknown command '" + word + "'";
    } else if (words.size() < 2) {
        error = "usage: " + word + " " + group + " ...";
    } else {
        error = "unknown " + word + " '" + words[1] + "' (" + word + " takes " + group + ")";
    }
    return nullptr;
}

bool ScriptRunner::Parse(const std::string& text, const std::string& name, std::vector<Line>& out,
                         std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines are counted too, so the number in a message is the one an editor
        // shows.
        ++number;
        std::string why;
        std::vector<std::string> words = Tokenize(raw, why);
        if (why.empty() && words.empty()) continue;
        Line line{number, Trim(raw), nullptr, {}};
        size_t first = 0;
        // Lookup either finds a command or fills `why`, so a line that reaches `out` has a command
        // and RunText can call it without a null test.
        if (why.empty()) line.command = Lookup(words, first, why);
        if (line.command) {
            line.args.assign(words.begin() + static_cast<std::ptrdiff_t>(first), words.end());
            const Command& c = *line.command;
            // The count is tested before the check function runs; the check functions index their
            // arguments without looking at the size.
            if (line.args.size() < c.min_args || line.args.size() > c.max_args)
                why = "usage: " + std::string(c.usage);
            else if (c.check)
                why = c.check(line.args);
        }
        if (!why.empty()) {
            error = name + ":" + std::to_string(number) + ": " + line.text + "\n    " + why;
            return false;
        }
        out.push_back(std::move(line));
    }
    return true;
}

// --- Playing ------------------------------------------------------------------------------------

void ScriptRunner::Step() {
    engine_.Frame(FRAME_SECONDS);
    // The demo ad network answers from its own thread; waiting for it each frame makes a
    // script's run the same every time.
    if (AdNetwork::Exists()) AdNetwork::Instance()->Settle();
    if (hooks_.after_frame) hooks_.after_frame(engine_);
}

void ScriptRunner::Advance(double seconds) {
    // Rounds to the nearest whole number of frames, so a time shorter than half a frame runs none.
    long frames = std::lround(seconds / FRAME_SECONDS);
    for (long i = 0; i < frames; ++i) Step();
}

void ScriptRunner::Tap(float x, float y) {
    // Press on one frame, release on the next, like a quick finger.
    engine_.GetInput().PushPointerDown({x, y});
    Step();
    engine_.GetInput().PushPointerUp({x, y});
    Step();
}

int ScriptRunner::RunFile(const std::string& path) {
    // Read as raw bytes; with Windows line ends the leftover \r is skipped by Tokenize as white
    // space.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out_ << path << ": cannot read the script\n";
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return RunText(ss.str(), path);
}

int ScriptRunner::RunText(const std::string& text, const std::string& name) {
    std::vector<Line> lines;
    std::string error;
    if (!Parse(text, name, lines, error)) {
        out_ << error << "\n";
        return 1;
    }
    for (const Line& line : lines) {
        std::string failure;
        if (!(this->*line.command->play)(line.args, failure)) {
            if (failure.empty()) failure = "failed";
            out_ << name << ":" << line.number << ": " << line.text << "\n    " << failure << "\n";
            return 1;
        }
    }
    return 0;
}

// Finds a screen point where a tap would really hit this object. It tries the centre first, then a
// grid over the visible part of the collider, and otherwise explains in `why` what is in the way.
bool ScriptRunner::TapPoint(const GameObject& object, Vec2& point, std::string& why) const {
    const std::string name = "'" + object.Name() + "'";
    Vec2 lo, hi, centre;
    if (!ColliderScreenRect(engine_, object, lo, hi) ||
        !engine_.ColliderScreenPoint(object, centre)) {
        why = "the active object " + name + " has no collider to tap";
        return false;
    }
    const auto* c2 = object.GetComponent<BoxCollider2D>();
    const auto* c3 = c2 ? nullptr : object.GetComponent<BoxCollider>();
    if ((c2 && !c2->enabled) || (c3 && !c3->enabled)) {
        why = name + " cannot be tapped: its collider is switched off";
        return false;
    }
    // What the tap dispatch finds at a point: the UI layer first, then the world.
    auto reached = [&](Vec2 p) -> GameObject* {
        if (GameObject* ui = engine_.HitTest2D(p)) return ui;
        return engine_.Raycast3D(p);
    };
    const float w = static_cast<float>(Engine::SCREEN_WIDTH),
                h = static_cast<float>(Engine::SCREEN_HEIGHT);
    auto on_screen = [&](Vec2 p) { return p.x >= 0 && p.x < w && p.y >= 0 && p.y < h; };
    // Being hit is not enough: the hit must be this very object, since something drawn over it
    // would take the tap.
    if (on_screen(centre) && reached(centre) == &object) {
        point = centre;
        return true;
    }
    // Elsewhere on the part of it that is on the screen, as a player taps what shows of it.
    const Vec2 from{std::max(lo.x, 0.f), std::max(lo.y, 0.f)};
    // on_screen excludes w and h themselves, hence the - 1. If the clamped corners cross, nothing
    // is visible: on a screen 1080 wide, a collider from x 1100 to 1300 gives from.x 1100 and to.x
    // 1079.
    const Vec2 to{std::min(hi.x, w - 1), std::min(hi.y, h - 1)};
    if (from.x > to.x || from.y > to.y) {
        why = name + " is off screen: its collider is centred at " + Point(centre) +
              ", outside the 1080x1920 screen";
        return false;
    }
    constexpr int GRID = 6;
    for (int i = 0; i < GRID; ++i) {
        for (int j = 0; j < GRID; ++j) {
            // Adding 0.5 samples the middle of each cell and stays off the edges: for x from 0 to
            // 600 the columns are 50, 150, and so on up to 550.
            const Vec2 p{from.x + (to.x - from.x) * (j + 0.5f) / GRID,
                         from.y + (to.y - from.y) * (i + 0.5f) / GRID};
            if (reached(p) == &object) {
                point = p;
                return true;
            }
        }
    }
    // This point serves the message only: the centre if it is on the screen, else the middle of
    // the visible part.
    const Vec2 probe = on_screen(centre) ? centre : (from + to) * 0.5f;
    GameObject* other = reached(probe);
    why = name + " cannot be reached by a tap: at " + Point(probe) + " it " +
          (other ? "is covered by '" + other->Name() + "'" : "takes no tap (nothing is hit there)");
    return false;
}

bool ScriptRunner::Scene(const Args& a, std::string& failure) {
    std::vector<SceneError> errors;
    if (engine_.LoadSceneNow(a[0], false, &errors)) return true;
    failure = "scene " + a[0] + " did not load:";
    // Each error takes a line of its own, indented like the reason RunText prints under the script
    // line.
    for (auto& e : errors) failure += "\n    " + e.Format();
    return false;
}

bool ScriptRunner::Run(const Args& a, std::string&) {
    // Dereferenced without a test because CheckRun already accepted this same text when the script
    // was parsed. TapAt relies on CheckTapAt in the same way.
    Advance(*ParseDouble(a[0]));
    return true;
}

bool ScriptRunner::TapName(const Args& a, std::string& failure) {
    // Names may repeat in panels never shown together: the first active one a tap reaches.
    std::vector<GameObject*> named;
    engine_.ForEachObject([&](GameObject& o) {
        if (o.Name() == a[0] && o.ActiveInHierarchy()) named.push_back(&o);
    });
    if (named.empty()) {
        failure = "no active object named '" + a[0] + "'";
        return false;
    }
    std::string first_why;
    for (GameObject* o : named) {
        Vec2 point;
        std::string why;
        if (TapPoint(*o, point, why)) {
            // Tap runs two frames, in which game code may destroy objects, so the pointers in
            // `named` must not be used after it.
            Tap(point.x, point.y);
            return true;
        }
        // The first object's reason is the one reported; with three of the name, the message adds
        // that the 2 others cannot be tapped either.
        if (first_why.empty()) first_why = why;
    }
    failure = first_why;
    if (named.size() > 1)
        failure += " (nor can the " + std::to_string(named.size() - 1) +
                   " other active objects of that name)";
    return false;
}

bool ScriptRunner::TapAt(const Args& a, std::string&) {
    // The point is not tested for a target, so this succeeds even where the tap hits nothing.
    Tap(static_cast<float>(*ParseDouble(a[0])), static_cast<float>(*ParseDouble(a[1])));
    return true;
}

bool ScriptRunner::Key(const Args& a, std::string&) {
    engine_.GetInput().PushKey(a[0]);
    if (hooks_.key) hooks_.key(engine_, a[0]);
    // One frame runs after both the input queue and the hook have the key, so the next script line
    // sees its effect.
    Step();
    return true;
}

bool ScriptRunner::Kill(const Args&, std::string&) {
    // SIGKILL cannot be caught and runs no destructors or stream flushes, so output still in the
    // buffer would be lost. Script lines after this one are not played.
    out_.flush();
    ::kill(::getpid(), SIGKILL);
    return false;  // not reached
}

bool ScriptRunner::Type(const Args& a, std::string& failure) {
    if (!engine_.Text().Active()) {
        failure = "no text field has the focus (tap one first)";
        return false;
    }
    // The whole argument goes in as one commit, not character by character, and one frame then
    // lets the field take it.
    engine_.Text().PushCommit(a[0]);
    Step();
    return true;
}

bool ScriptRunner::Screenshot(const Args& a, std::string& failure) {
    int w = 0, h = 0;
    // The returned error can be dropped: CheckScreenshot ran the same function on these arguments
    // at parse time. No frame is stepped here, so the picture shows the state the previous command
    // left.
    ShotSize(a, w, h);
    if (!hooks_.screenshot) {
        failure = "screenshots are not available in this build";
        return false;
    }
    std::string error;
    if (!hooks_.screenshot(engine_, a[0], w, h, error)) {
        failure = "screenshot failed: " + error;
        return false;
    }
    return true;
}

bool ScriptRunner::ExpectSetting(const Args& a, std::string& failure) {
    auto entry = Settings::App().Find(a[0]);
    if (!entry) {
        failure = "expected setting " + a[0] + " = \"" + a[1] + "\", found it absent";
        return false;
    }
    std::string found = Settings::FormatValue(entry->value);
    bool same = found == a[1];
    // A float may be written in more than one way, so when the texts differ the numbers are
    // compared. The wanted value is narrowed to float first, to round as the stored one did; a
    // text that is no number stays unequal.
    if (!same && entry->Type() == SettingType::Float) {
        auto want = ParseDouble(a[1]);
        same = want && std::fabs(static_cast<float>(*want) - std::get<float>(entry->value)) < 1e-6f;
    }
    if (!same)
        failure = "expected setting " + a[0] + " = \"" + a[1] + "\", found \"" + found + "\"";
    return same;
}

bool ScriptRunner::ExpectNoSetting(const Args& a, std::string& failure) {
    if (auto entry = Settings::App().Find(a[0])) {
        failure = "expected no setting " + a[0] + ", found \"" +
                  Settings::FormatValue(entry->value) + "\"";
        return false;
    }
    return true;
}

bool ScriptRunner::ExpectScene(const Args& a, std::string& failure) {
    std::string loaded;
    for (auto& s : engine_.Scenes()) {
        // Several scenes can be loaded at once, and a match with any of them is enough.
        if (s->Name() == a[0]) return true;
        loaded += (loaded.empty() ? "" : ", ") + s->Name();
    }
    failure = "expected scene " + a[0] + ", loaded: " + (loaded.empty() ? "none" : loaded);
    return false;
}

bool ScriptRunner::ExpectActive(const Args& a, std::string& failure) {
    bool exists = false, active = false;
    engine_.ForEachObject([&](GameObject& o) {
        if (o.Name() != a[0]) return;
        exists = true;
        // Names may repeat, so one active object makes the name active, and `false` passes only
        // when none is.
        active = active || o.ActiveInHierarchy();
    });
    // A missing object fails for `false` as well, so a misspelt name does not pass as inactive.
    if (!exists) {
        failure = "no object named '" + a[0] + "'";
        return false;
    }
    if (active != (a[1] == "true")) {
        failure = "expected '" + a[0] + "' " + (a[1] == "true" ? "active" : "inactive") +
                  ", found it " + (active ? "active" : "inactive");
        return false;
    }
    return true;
}

bool ScriptRunner::ExpectDialogue(const Args& a, std::string& failure) {
    const std::string want = Joined(a);
    // Without the hook the shown text counts as empty: `expect dialogue ""` then passes and any
    // other text fails.
    const std::string shown = hooks_.dialogue ? hooks_.dialogue(engine_) : std::string();
    // Every text contains the empty one: "" asks for no text at all.
    if (want.empty() ? shown.empty() : Contains(shown, want)) return true;
    failure = want.empty() ? "expected no dialogue, shown \"" + shown + "\""
                           : "expected dialogue \"" + want + "\", shown \"" + shown + "\"";
    return false;
}

bool ScriptRunner::ExpectLog(const Args& a, std::string& failure) {
    const std::string want = Joined(a);
    // Held through the search and the count in the message, since other threads may append
    // meanwhile. Lines are not used up by a match, so one logged long before, or already matched,
    // still counts.
    std::lock_guard lock(g_log_mutex);
    for (auto& l : log_lines_)
        if (Contains(l, want)) return true;
    failure = "expected a log line containing \"" + want + "\", found none among " +
              std::to_string(log_lines_.size()) + " lines";
    return false;
}

}  // namespace platform
