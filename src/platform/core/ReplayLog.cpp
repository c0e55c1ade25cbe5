/*
 * Writes and reads the text form of a recording: a header, a "play" line, then event lines, each
 * group closed by an "f" line that says how many frames to run. FormatHeader() and FormatFrames()
 * write it, Parse() reads a whole recording and ParseFrames() a piece holding frames only; both
 * readers share SplitLine() and ParseFrameLines(). An "f" line names its seconds only when they
 * change, so code that handles a recording in pieces must carry last_seconds from one call to the
 * next. The readers collect into local objects and hand the frames over only after the whole text
 * has parsed.
 */
#include "platform/core/ReplayLog.h"

#include <charconv>
#include <cmath>

#include "platform/core/StringUtil.h"

namespace platform {

namespace {

constexpr std::string_view MAGIC = "escape-replay";
// A frame is never longer than an hour (the backends clamp theirs far below); past that, damage.
constexpr double MAX_FRAME_SECONDS = 3600;
// Limit for the count on a single "f" line; MAX_FRAMES limits the sum over all of them.
constexpr std::uint64_t MAX_RUN = 1'000'000'000;
constexpr std::uint64_t MAX_FRAMES = std::uint64_t{1} << 40;
constexpr float MAX_COORDINATE = 1e6f;
constexpr std::int64_t MAX_TEXT_LENGTH = 10'000'000;
constexpr std::uint32_t MAX_POSITION = 1'000'000;

// to_chars without a precision gives the shortest text that reads back as the same value, so frame
// times survive a round trip exactly. The buffer has room for any double in this form.
std::string Number(double v) {
    char buf[40];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// A separate overload keeps float text short: 0.1f prints as "0.1", but widened to double it would
// print as 0.10000000149011612.
std::string Number(float v) {
    char buf[40];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string Quoted(std::string_view text) {
    std::string out;
    ReplayLog::AppendQuoted(out, text);
    return out;
}

// Writes one event as a line: the kind's own character, then its fields. The order and number of
// fields must match the switch in ParseFrameLines(), which checks the word count of each kind.
void FormatEvent(std::string& out, const ReplayEvent& e) {
    out += static_cast<char>(e.kind);
    switch (e.kind) {
        case ReplayEvent::Kind::Scene:
        case ReplayEvent::Kind::Key:
            out += ' ' + Quoted(e.text);
            break;
        case ReplayEvent::Kind::Pause:
            out += ' ' + std::to_string(e.number);
            break;
        case ReplayEvent::Kind::Held:
            out += ' ' + Quoted(e.text) + ' ' + std::to_string(e.number);
            break;
        case ReplayEvent::Kind::Down:
        case ReplayEvent::Kind::Up:
            out += ' ' + Number(e.x) + ' ' + Number(e.y) + ' ' + Quoted(e.text);
            break;
        case ReplayEvent::Kind::Move:
            out += ' ' + Number(e.x) + ' ' + Number(e.y);
            break;
        case ReplayEvent::Kind::Text:
            // Only two numbers are written, the kind and the length; the text itself does not go
            // into the line.
            out += ' ' + std::to_string(e.number) + ' ' + std::to_string(e.number2);
            break;
        case ReplayEvent::Kind::Async:
            for (std::uint32_t p : e.positions) out += ' ' + std::to_string(p);
            break;
        case ReplayEvent::Kind::Web:
            out += ' ' + std::to_string(e.number) + ' ' + std::to_string(e.number2) + ' ' +
                   Quoted(e.text) + ' ' + Quoted(e.body);
            break;
    }
    out += '\n';
}

// A frame entry without events. Only such entries may be merged into a run, since events belong to
// one particular frame.
bool IsBlank(const ReplayFrame& f) {
    return f.events.empty();
}

// Reads frame lines from `at` on; with `allow_end`, stops at "end" (sets *closed).
bool ParseFrameLines(std::string_view text, size_t& at, int& line_no, std::vector<ReplayFrame>& out,
                     std::optional<double>& last_seconds, bool allow_end, bool* closed,
                     std::string& error) {
    // Events wait here until the next "f" line takes them, so an event line always comes before
    // the frame it belongs to.
    std::vector<ReplayEvent> pending;
    // Frames already in `out` count towards MAX_FRAMES.
    std::uint64_t total = ReplayLog::FrameCount(out);
    std::vector<std::string> w;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(line_no) + ": " + why;
        return false;
    };
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        // The last line may lack a newline; npos as the length then takes the rest of the text.
        std::string_view line = text.substr(at, nl == std::string_view::npos ? nl : nl - at);
        at = nl == std::string_view::npos ? text.size() : nl + 1;
        ++line_no;
        // Accepts files with CR LF line ends.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (!ReplayLog::SplitLine(line, w)) return fail("a quoted text is not closed or escaped");
        if (w.empty()) continue;
        const std::string& cmd = w[0];
        auto count_is = [&](size_t n) { return w.size() == n; };
        // Without allow_end the word falls through to the one-letter check below and is refused as
        // an unknown item.
        if (cmd == "end" && allow_end) {
            if (!count_is(1)) return fail("end takes nothing");
            // Events with no "f" line after them have no frame to run in.
            if (!pending.empty()) return fail("events after the last frame");
            if (closed) *closed = true;
            // Nothing may follow the end.
            while (at < text.size()) {
                size_t e = text.find('\n', at);
                std::string_view rest = text.substr(at, e == std::string_view::npos ? e : e - at);
                at = e == std::string_view::npos ? text.size() : e + 1;
                ++line_no;
                // Blank lines after "end" are accepted, other text is not.
                if (!Trim(rest).empty()) return fail("text after the end");
            }
            return true;
        }
        if (cmd == "f") {
            if (w.size() != 2 && w.size() != 3) return fail("usage: f COUNT [SECONDS]");
            auto n = ParseExact<std::uint64_t>(w[1]);
            if (!n || *n < 1 || *n > MAX_RUN) return fail("a frame count of 1 to 10^9");
            if (w.size() == 3) {
                auto s = ParseExact<double>(w[2]);
                if (!s || !std::isfinite(*s) || *s < 0 || *s > MAX_FRAME_SECONDS)
                    return fail("frame seconds from 0 to 3600");
                // Stays in force for the lines that follow: "f 1 0.02" and then "f 5" makes six
                // frames of 0.02 seconds.
                last_seconds = *s;
            }
            // Happens when neither this text nor the caller's last_seconds has given a value yet.
            if (!last_seconds) return fail("the first frames name their seconds");
            total += *n;
            // The sum cannot wrap: before the addition it is at most 2^40, and one line adds at
            // most 10^9.
            if (total > MAX_FRAMES) return fail("too many frames");
            // For example "p 1" followed by "f 3 0.02" becomes one frame holding the pause event
            // and a blank run of two frames.
            if (!pending.empty() && *n != 1) {
                // Events belong to the first frame; the rest of the line are blank frames.
                ReplayLog::Append(out, ReplayFrame{*last_seconds, 1, std::move(pending)});
                ReplayLog::Append(out, ReplayFrame{*last_seconds, *n - 1, {}});
            } else {
                // Here there are either no events, and the run stays one entry, or the count is 1.
                ReplayLog::Append(out, ReplayFrame{*last_seconds, *n, std::move(pending)});
            }
            // A vector that was moved from has no promised content, so it is cleared before the
            // next events go in.
            pending.clear();
            continue;
        }
        if (cmd.size() != 1) return fail("unknown item '" + cmd + "'");
        ReplayEvent e;
        // The letter is cast without a check; one that matches no kind ends in the default case
        // below.
        e.kind = static_cast<ReplayEvent::Kind>(cmd[0]);
        // Refuses infinities, NaN and values beyond MAX_COORDINATE, and sets v only on success.
        auto coordinate = [&](const std::string& s, float& v) {
            auto r = ParseExact<float>(s);
            if (!r || !std::isfinite(*r) || std::fabs(*r) > MAX_COORDINATE) return false;
            v = *r;
            return true;
        };
        switch (e.kind) {
            case ReplayEvent::Kind::Scene:
            case ReplayEvent::Kind::Key:
                if (!count_is(2) || w[1].empty()) return fail("usage: " + cmd + " \"NAME\"");
                e.text = w[1];
                break;
            case ReplayEvent::Kind::Pause: {
                // A wrong word count gives nullopt, so w[1] is read only when it exists and one
                // test covers both mistakes. The other numeric kinds use the same pattern.
                auto v = count_is(2) ? ParseExact<std::int64_t>(w[1]) : std::nullopt;
                if (!v || (*v != 0 && *v != 1)) return fail("usage: p 1|0");
                e.number = *v;
                break;
            }
            case ReplayEvent::Kind::Held: {
                auto v = count_is(3) ? ParseExact<std::int64_t>(w[2]) : std::nullopt;
                if (!v || (*v != 0 && *v != 1) || w[1].empty()) return fail("usage: h \"KEY\" 1|0");
                e.text = w[1];
                e.number = *v;
                break;
            }
            case ReplayEvent::Kind::Down:
            case ReplayEvent::Kind::Up:
                if (!count_is(4) || !coordinate(w[1], e.x) || !coordinate(w[2], e.y))
                    return fail("usage: " + cmd + " X Y \"OBJECT\"");
                // The object name may be empty here, unlike the name of a scene or key.
                e.text = w[3];
                break;
            case ReplayEvent::Kind::Move:
                if (!count_is(3) || !coordinate(w[1], e.x) || !coordinate(w[2], e.y))
                    return fail("usage: m X Y");
                break;
            case ReplayEvent::Kind::Text: {
                auto kind = count_is(3) ? ParseExact<std::int64_t>(w[1]) : std::nullopt;
                auto length = count_is(3) ? ParseExact<std::int64_t>(w[2]) : std::nullopt;
                // The kind is 0 to 3, and a length of 0 is valid.
                if (!kind || *kind < 0 || *kind > 3 || !length || *length < 0 ||
                    *length > MAX_TEXT_LENGTH)
                    return fail("usage: t KIND LENGTH");
                e.number = *kind;
                e.number2 = *length;
                break;
            }
            case ReplayEvent::Kind::Async: {
                if (w.size() < 2) return fail("usage: a POSITION...");
                for (size_t i = 1; i < w.size(); ++i) {
                    auto p = ParseExact<std::uint32_t>(w[i]);
                    // Each position must be greater than the one before, which also rules out
                    // repeats: "a 0 2 5" is read, "a 2 2" is refused.
                    if (!p || *p > MAX_POSITION ||
                        (!e.positions.empty() && *p <= e.positions.back()))
                        return fail("async positions rise from 0");
                    e.positions.push_back(*p);
                }
                break;
            }
            case ReplayEvent::Kind::Web: {
                auto seq = count_is(5) ? ParseExact<std::int64_t>(w[1]) : std::nullopt;
                auto status = count_is(5) ? ParseExact<std::int64_t>(w[2]) : std::nullopt;
                // Status 0 is allowed, and so are an empty error and an empty body.
                if (!seq || *seq < 0 || !status || *status < 0 || *status > 999)
                    return fail("usage: w REQUEST STATUS \"ERROR\" \"BODY\"");
                e.number = *seq;
                e.number2 = *status;
                e.text = w[3];
                e.body = w[4];
                break;
            }
            default:
                return fail("unknown item '" + cmd + "'");
        }
        pending.push_back(std::move(e));
    }
    // The text ended after event lines that no "f" line closed.
    if (!pending.empty()) return fail("events after the last frame");
    return true;
}

}  // namespace

// Wraps the text in quotes and escapes what would break a line. Line breaks have to be escaped
// because the readers cut the text at '\n' before they look at quotes. SplitLine() undoes each
// escape written here, so the two must change together.
void ReplayLog::AppendQuoted(std::string& out, std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    // Decided once for the whole text: valid UTF-8 keeps its non-ASCII bytes readable, while in
    // other text each byte from 0x80 up is written as \xNN. The output is valid UTF-8 in both
    // cases.
    const bool utf8 = IsValidUtf8(text);
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                // Goes on with the next byte of the loop, past the hex test below.
                continue;
            case '"':
                out += "\\\"";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            default:
                break;
        }
        // Covers the remaining control characters and DEL; byte 0x1F is written as \x1f.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && !utf8)) {
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

// Cuts a line into words at spaces and tabs. A quoted word may hold blanks or be empty, and its
// escapes are resolved. The result does not say which words were quoted. On false, `words` may
// hold the words read before the mistake.
bool ReplayLog::SplitLine(std::string_view line, std::vector<std::string>& words) {
    words.clear();
    size_t i = 0;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    word += c;
                    continue;
                }
                // A backslash at the very end of the line has nothing to escape.
                if (i >= line.size()) return false;
                char e = line[i++];
                switch (e) {
                    case '\\':
                    case '"':
                        word += e;
                        break;
                    case 'n':
                        word += '\n';
                        break;
                    case 'r':
                        word += '\r';
                        break;
                    case 't':
                        word += '\t';
                        break;
                    case 'x': {
                        // Both digits must lie inside the line before they are read.
                        if (i + 2 > line.size()) return false;
                        int hi = hex(line[i]), lo = hex(line[i + 1]);
                        if (hi < 0 || lo < 0) return false;
                        // For \x1f this is 1 * 16 + 15 = 31.
                        word += static_cast<char>(hi * 16 + lo);
                        i += 2;
                        break;
                    }
                    default:
                        return false;
                }
            }
            if (!closed) return false;
            // A quoted word ends at a space or the line's end.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t') return false;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                // A quote may only open a word, so ab"c" is refused.
                if (line[i] == '"') return false;
                word += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return true;
}

// Adds a frame entry, merging it into the last one when both are blank and last equally long: 3
// blank frames of 0.02 seconds and then 2 more become one entry with a count of 5. Long idle
// stretches therefore take a single entry. An entry with a count of 0 is dropped together with its
// events.
void ReplayLog::Append(std::vector<ReplayFrame>& frames, ReplayFrame frame) {
    if (frame.count == 0) return;
    // The seconds are compared exactly, since merging times that differ slightly would change the
    // replay.
    if (!frames.empty() && IsBlank(frames.back()) && IsBlank(frame) &&
        frames.back().seconds == frame.seconds) {
        frames.back().count += frame.count;
        return;
    }
    frames.push_back(std::move(frame));
}

// Sums the counts, so a merged run counts as all its frames and not as one entry.
std::uint64_t ReplayLog::FrameCount(const std::vector<ReplayFrame>& frames) {
    std::uint64_t n = 0;
    for (const ReplayFrame& f : frames) n += f.count;
    return n;
}

// True when the frame holds a press, release, key, held-key or text event. Moves, pauses, scene
// changes, async positions and web answers do not count.
bool ReplayLog::TakesAction(const ReplayFrame& frame) {
    using K = ReplayEvent::Kind;
    for (const ReplayEvent& e : frame.events)
        if (e.kind == K::Down || e.kind == K::Up || e.kind == K::Key || e.kind == K::Held ||
            e.kind == K::Text)
            return true;
    return false;
}

std::string ReplayLog::FormatHeader(const ReplayRecording& r) {
    // Has to come first, as Parse() refuses a text whose first non-blank line is anything else.
    std::string out = std::string(MAGIC) + ' ' + std::to_string(ReplayRecording::FORMAT) + '\n';
    out += "game " + Quoted(r.game_version) + '\n';
    out += "seed " + std::to_string(r.seed) + '\n';
    for (const auto& [name, value] : r.config)
        out += "config " + Quoted(name) + ' ' + Quoted(value) + '\n';
    for (const Settings::Entry& e : r.store) {
        out += std::string("store ") + SettingTypeName(e.Type()) + ' ' + Quoted(e.key) + ' ';
        // Text is quoted because it may hold blanks or line breaks; the numeric types are written
        // bare. Index 2 is the text alternative, as in Parse().
        if (e.Type() == SettingType::Text)
            out += Quoted(std::get<2>(e.value));
        else
            out += Settings::FormatValue(e.value);
        out += '\n';
    }
    // Ends the header; Parse() hands everything after this line to the frame reader.
    out += "play\n";
    return out;
}

std::string ReplayLog::FormatFrames(const std::vector<ReplayFrame>& frames,
                                    std::optional<double>* last_seconds) {
    std::optional<double> local;
    // Binds to the caller's variable if there is one. Pieces formatted with the same variable can
    // be joined into one text; without it, the first "f" line of each call names its seconds
    // again.
    std::optional<double>& last = last_seconds ? *last_seconds : local;
    std::string out;
    for (const ReplayFrame& f : frames) {
        // Skips the events as well, in line with Append().
        if (f.count == 0) continue;
        for (const ReplayEvent& e : f.events) FormatEvent(out, e);
        out += "f " + std::to_string(f.count);
        // Frames of 0.02, 0.02 and 0.03 seconds, each with events, end in "f 1 0.02", "f 1" and "f
        // 1 0.03".
        if (!last || *last != f.seconds) out += ' ' + Number(f.seconds);
        out += '\n';
        last = f.seconds;
    }
    return out;
}

bool ReplayLog::ParseFrames(std::string_view text, std::vector<ReplayFrame>& out,
                            std::string& error, std::optional<double>* last_seconds) {
    if (text.size() > MAX_TEXT_BYTES) {
        error = "the recording is larger than " + std::to_string(MAX_TEXT_BYTES) + " bytes";
        return false;
    }
    std::optional<double> local;
    // The reader updates this as it goes, so after a failed read the caller's variable may already
    // hold the seconds of a line before the bad one.
    std::optional<double>& last = last_seconds ? *last_seconds : local;
    size_t at = 0;
    int line_no = 0;
    std::vector<ReplayFrame> read;
    if (!ParseFrameLines(text, at, line_no, read, last, false, nullptr, error)) return false;
    // Goes through Append() so that a blank run at the start of this piece joins one at the end of
    // `out`.
    for (ReplayFrame& f : read) Append(out, std::move(f));
    return true;
}

// Reads a whole recording: first the header up to "play", then the frames. `out` is assigned only
// at the very end, so a failure leaves it as it was.
bool ReplayLog::Parse(std::string_view text, ReplayRecording& out, std::string& error) {
    if (text.size() > MAX_TEXT_BYTES) {
        error = "the recording is larger than " + std::to_string(MAX_TEXT_BYTES) + " bytes";
        return false;
    }
    ReplayRecording r;
    size_t at = 0;
    int line_no = 0;
    std::vector<std::string> w;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(line_no) + ": " + why;
        return false;
    };
    bool magic = false, play = false;
    // Stops right after the "play" line. `at` and line_no then pass on to ParseFrameLines(), so
    // its errors count lines from the start of the text.
    while (at < text.size() && !play) {
        size_t nl = text.find('\n', at);
        std::string_view line = text.substr(at, nl == std::string_view::npos ? nl : nl - at);
        at = nl == std::string_view::npos ? text.size() : nl + 1;
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!SplitLine(line, w)) return fail("a quoted text is not closed or escaped");
        if (w.empty()) continue;
        if (!magic) {
            if (w.size() != 2 || w[0] != MAGIC) return fail("not a replay (no escape-replay line)");
            // Compared as text, so only the exact spelling of the supported number passes.
            if (w[1] != std::to_string(ReplayRecording::FORMAT))
                return fail("replay format " + w[1] + " is not supported (this game reads " +
                            std::to_string(ReplayRecording::FORMAT) + ")");
            magic = true;
            continue;
        }
        const std::string& cmd = w[0];
        // After the first line the items may come in any order. A repeated "game" or "seed"
        // replaces the earlier one, while "config" and "store" lines add up. A known word with the
        // wrong number of fields ends in the "unknown header item" error.
        if (cmd == "game" && w.size() == 2) {
            r.game_version = w[1];
        } else if (cmd == "seed" && w.size() == 2) {
            auto s = ParseExact<std::uint32_t>(w[1]);
            if (!s) return fail("the seed is a number from 0 to 4294967295");
            r.seed = *s;
        } else if (cmd == "config" && w.size() == 3) {
            r.config.emplace_back(w[1], w[2]);
        } else if (cmd == "store" && w.size() == 4) {
            auto type = ParseSettingType(w[1]);
            if (!type || !Settings::IsStorableKey(w[2])) return fail("usage: store TYPE KEY VALUE");
            Settings::Entry e{w[2], {}};
            if (*type == SettingType::Int) {
                auto v = ParseExact<std::int32_t>(w[3]);
                if (!v) return fail("an int value");
                // Chooses the variant's alternative by position: 0 for int, 1 for float, 2 for
                // text.
                e.value = Settings::Value(std::in_place_index<0>, *v);
            } else if (*type == SettingType::Float) {
                auto v = ParseExact<float>(w[3]);
                if (!v) return fail("a float value");
                e.value = Settings::Value(std::in_place_index<1>, *v);
            } else {
                e.value = Settings::Value(std::in_place_index<2>, w[3]);
            }
            r.store.push_back(std::move(e));
        } else if (cmd == "play" && w.size() == 1) {
            play = true;
        } else {
            return fail("unknown header item '" + cmd + "'");
        }
    }
    // Reached with no first line only when the text is empty or blank.
    if (!magic) return fail("not a replay (no escape-replay line)");
    if (!play) return fail("no frames (the play line is missing)");
    std::optional<double> last;
    std::vector<ReplayFrame> frames;
    // A recording without an "end" line is still read; r.closed is set to true only when that line
    // is found.
    if (!ParseFrameLines(text, at, line_no, frames, last, true, &r.closed, error)) return false;
    for (ReplayFrame& f : frames) Append(r.frames, std::move(f));
    out = std::move(r);
    return true;
}

}  // namespace platform
