#include "platform/headless/ScriptRunner.h"

#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <mutex>
#include <ostream>
#include <sstream>
#include <tuple>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TextInput.h"
#include "platform/services/AdNetwork.h"

namespace platform {

namespace {
std::mutex g_log_mutex;  // log listeners may be called from other threads

// Larger than any screen; past it a size is a typo.
constexpr int MAX_SHOT_SIDE = 8192;

}  // namespace

ScriptRunner::ScriptRunner(Engine& engine, Hooks hooks, std::ostream& out)
    : engine_(engine), hooks_(std::move(hooks)), out_(out) {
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
    lines.insert(lines.end(), std::make_move_iterator(log_lines_.begin()),
                 std::make_move_iterator(log_lines_.end()));
    log_lines_ = std::move(lines);
}

std::vector<std::string> ScriptRunner::Tokenize(const std::string& line, std::string& error) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::string tok;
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
            if (!closed) error = "a quoted argument is not closed";
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                tok += line[i++];
        }
        out.push_back(tok);
    }
    return out;
}

void ScriptRunner::Step() {
    engine_.Frame(FRAME_SECONDS);
    // The demo ad network answers from its own thread; waiting for it each frame makes a
    // script's run the same every time.
    if (AdNetwork::Exists()) AdNetwork::Instance()->Settle();
    if (hooks_.after_frame) hooks_.after_frame(engine_);
}

void ScriptRunner::Advance(double seconds) {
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
    std::istringstream in(text);
    std::string line;
    int line_no = 0;
    while (std::getline(in, line)) {
        ++line_no;
        std::string error;
        auto args = Tokenize(line, error);
        std::string failure = error;
        if (failure.empty() && !args.empty()) RunLine(args, failure);
        if (!failure.empty()) {
            out_ << name << ":" << line_no << ": " << Trim(line) << "\n    " << failure << "\n";
            return 1;
        }
    }
    return 0;
}

bool ScriptRunner::RunLine(const std::vector<std::string>& a, std::string& failure) {
    const std::string& cmd = a[0];
    auto need = [&](size_t n, const char* usage) {
        if (a.size() != n) failure = std::string("usage: ") + usage;
        return a.size() == n;
    };
    if (cmd == "scene") {
        if (!need(2, "scene NAME")) return false;
        std::vector<SceneError> errors;
        if (!engine_.LoadSceneNow(a[1], false, &errors)) {
            failure = "scene " + a[1] + " did not load:";
            for (auto& e : errors) failure += "\n    " + e.Format();
            return false;
        }
        return true;
    }
    if (cmd == "run") {
        if (!need(2, "run SECONDS")) return false;
        auto s = ParseDouble(a[1]);
        // An hour of game time is far more than any play-through needs; past it, a typo.
        if (!s || !std::isfinite(*s) || *s < 0 || *s > 3600) {
            failure = "run takes a number of seconds from 0 to 3600, got '" + a[1] + "'";
            return false;
        }
        Advance(*s);
        return true;
    }
    if (cmd == "tap") {
        if (!need(2, "tap NAME")) return false;
        // The first active object of that name that has a collider to aim at.
        GameObject* target = nullptr;
        bool named = false;
        Vec2 point;
        engine_.ForEachObject([&](GameObject& o) {
            if (target || o.Name() != a[1] || !o.ActiveInHierarchy()) return;
            named = true;
            if (engine_.ColliderScreenPoint(o, point)) target = &o;
        });
        if (!target) {
            failure = named ? "the active object '" + a[1] + "' has no collider to tap"
                            : "no active object named '" + a[1] + "'";
            return false;
        }
        Tap(point.x, point.y);
        return true;
    }
    if (cmd == "tap-at") {
        if (!need(3, "tap-at X Y")) return false;
        auto x = ParseDouble(a[1]), y = ParseDouble(a[2]);
        if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) {
            failure = "tap-at takes two numbers";
            return false;
        }
        Tap(static_cast<float>(*x), static_cast<float>(*y));
        return true;
    }
    if (cmd == "key") {
        if (!need(2, "key NAME")) return false;
        engine_.GetInput().PushKey(a[1]);
        if (hooks_.key) hooks_.key(engine_, a[1]);
        Step();
        return true;
    }
    if (cmd == "type") {
        if (!need(2, "type TEXT")) return false;
        if (!engine_.Text().Active()) {
            failure = "no text field has the focus (tap one first)";
            return false;
        }
        if (!IsValidUtf8(a[1])) {
            failure = "type takes UTF-8 text";
            return false;
        }
        engine_.Text().PushCommit(a[1]);
        Step();
        return true;
    }
    if (cmd == "kill") {
        if (!need(1, "kill")) return false;
        out_.flush();
        ::kill(::getpid(), SIGKILL);
        return false;  // not reached
    }
    if (cmd == "screenshot") {
        if (a.size() != 2 && a.size() != 3) {
            failure = "usage: screenshot FILE [WxH]";
            return false;
        }
        int w = Engine::SCREEN_WIDTH, h = Engine::SCREEN_HEIGHT;
        if (a.size() == 3) {
            auto size = ParseSize(a[2]);
            auto fits = [](int side) { return side >= 1 && side <= MAX_SHOT_SIDE; };
            if (!size || !fits(size->first) || !fits(size->second)) {
                failure = "screenshot takes a size WxH of 1 to " + std::to_string(MAX_SHOT_SIDE) +
                          " pixels each, got '" + a[2] + "'";
                return false;
            }
            std::tie(w, h) = *size;
        }
        if (!hooks_.screenshot) {
            failure = "screenshots are not available in this build";
            return false;
        }
        std::string error;
        if (!hooks_.screenshot(engine_, a[1], w, h, error)) {
            failure = "screenshot failed: " + error;
            return false;
        }
        return true;
    }
    if (cmd == "expect") {
        if (a.size() < 2) {
            failure = "usage: expect setting|no-setting|scene|active|dialogue|log ...";
            return false;
        }
        const std::string& what = a[1];
        if (what == "setting") {
            if (!need(4, "expect setting KEY VALUE")) return false;
            auto entry = Settings::App().Find(a[2]);
            if (!entry) {
                failure = "expected setting " + a[2] + " = \"" + a[3] + "\", found it absent";
                return false;
            }
            std::string found = Settings::FormatValue(entry->value);
            bool same = found == a[3];
            if (!same && entry->Type() == SettingType::Float) {
                auto want = ParseDouble(a[3]);
                same = want &&
                       std::fabs(static_cast<float>(*want) - std::get<float>(entry->value)) < 1e-6f;
            }
            if (!same)
                failure =
                    "expected setting " + a[2] + " = \"" + a[3] + "\", found \"" + found + "\"";
            return same;
        }
        if (what == "no-setting") {
            if (!need(3, "expect no-setting KEY")) return false;
            if (auto entry = Settings::App().Find(a[2])) {
                failure = "expected no setting " + a[2] + ", found \"" +
                          Settings::FormatValue(entry->value) + "\"";
                return false;
            }
            return true;
        }
        if (what == "scene") {
            if (!need(3, "expect scene NAME")) return false;
            std::string loaded;
            for (auto& s : engine_.Scenes()) {
                if (s->Name() == a[2]) return true;
                loaded += (loaded.empty() ? "" : ", ") + s->Name();
            }
            failure = "expected scene " + a[2] + ", loaded: " + (loaded.empty() ? "none" : loaded);
            return false;
        }
        if (what == "active") {
            if (!need(4, "expect active NAME true|false")) return false;
            if (a[3] != "true" && a[3] != "false") {
                failure = "expect active takes true or false";
                return false;
            }
            bool exists = false, active = false;
            engine_.ForEachObject([&](GameObject& o) {
                if (o.Name() != a[2]) return;
                exists = true;
                active = active || o.ActiveInHierarchy();
            });
            if (!exists) {
                failure = "no object named '" + a[2] + "'";
                return false;
            }
            if (active != (a[3] == "true")) {
                failure = "expected '" + a[2] + "' " + (a[3] == "true" ? "active" : "inactive") +
                          ", found it " + (active ? "active" : "inactive");
                return false;
            }
            return true;
        }
        if (what == "dialogue") {
            if (a.size() < 3) {
                failure = "usage: expect dialogue TEXT";
                return false;
            }
            std::string want;
            for (size_t i = 2; i < a.size(); ++i) want += (i > 2 ? " " : "") + a[i];
            std::string shown = hooks_.dialogue ? hooks_.dialogue(engine_) : std::string();
            if (!Contains(shown, want)) {
                failure = "expected dialogue \"" + want + "\", shown \"" + shown + "\"";
                return false;
            }
            return true;
        }
        if (what == "log") {
            if (a.size() < 3) {
                failure = "usage: expect log TEXT";
                return false;
            }
            std::string want;
            for (size_t i = 2; i < a.size(); ++i) want += (i > 2 ? " " : "") + a[i];
            std::lock_guard lock(g_log_mutex);
            for (auto& l : log_lines_)
                if (Contains(l, want)) return true;
            failure = "expected a log line containing \"" + want + "\", found none among " +
                      std::to_string(log_lines_.size()) + " lines";
            return false;
        }
        failure = "unknown expectation '" + what + "'";
        return false;
    }
    failure = "unknown command '" + cmd + "'";
    return false;
}

}  // namespace platform
