// A recording of the frame loop as text: what each frame took in, so that the same frames can be
// run again and come out the same (platform/scene/Replay.h records and plays it back).
//
// A frame is deterministic given its frame time, the input it saw and the answers of the
// services that complete on their own (a network answer, a notification posted to the
// main-thread queue from another thread); everything else (routines, tweens, the audio kit's
// sound ends, packed-file reads, the random numbers) follows from those on the frame clock. So a
// recording is a list of frames, each with its time and the events it took in, and blank frames
// of the same length are kept as one line.
//
// The text form, one item a line, texts in double quotes (\\ \" \n \r \t \xHH escapes):
//
//   escape-replay 1                 the format and its version
//   game "1.0.0"                    the game's VERSION when it was recorded
//   seed 123456789                  the engine's random seed at the start
//   config "ads.fill_rate" "1"      a setting of the run that changes play
//   store text "ClearStage1" "Clear"  a stored setting at the start (int, float or text)
//   play                            the frames follow
//   s "Title"                       a scene loaded between frames
//   p 1                             the app paused (1) or resumed (0) between frames
//   k "Space"                       a key pressed between frames
//   h "Ctrl" 1                      ... a key held down (1) or let go (0) from this frame on
//   d 540 960 "BtnStart"            the frame saw a press at (540, 960), reaching that object
//   u 540 960 "BtnStart"            ... a release, reaching that object ("" for none)
//   m 545 970                       ... the pointer at (545, 970) while pressed
//   t 0 5                           ... typed text of kind 0 (commit), 5 code points long: the
//                                   text itself is never kept (kinds: 0 commit, 1 composition,
//                                   2 editing key, 3 paste; for a key the number is the key)
//   a 0 2                           ... main-thread actions 0 and 2 of the frame came from other
//                                   threads (and are run there on playback)
//   w 3 200 "" "body"               ... its poll delivered network request 3 (in start order):
//                                   status, error, body
//   f 120 0.016666666666666666      120 frames of that many seconds; the events above belong to
//                                   the first of them; the seconds are left out when unchanged
//   end                             the recording was closed (missing after a crash)
//
// Reading is strict: a line that does not parse, a count or number out of range or an event
// after the last frame is an error naming the line, and nothing of the text is used.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Settings.h"

namespace platform {

struct ReplayEvent {
    enum class Kind : char {
        Scene = 's',
        Pause = 'p',
        Key = 'k',
        Held = 'h',
        Down = 'd',
        Up = 'u',
        Move = 'm',
        Text = 't',
        Async = 'a',
        Web = 'w',
    };
    Kind kind = Kind::Down;
    float x = 0, y = 0;  // Down, Up, Move
    // Scene: its name. Key, Held: the key's name. Down, Up: the object reached. Web: the error.
    std::string text;
    std::string body;          // Web: the answer's body
    std::int64_t number = 0;   // Pause, Held: 1 or 0. Text: the kind. Web: the request number
    std::int64_t number2 = 0;  // Text: the length (or the editing key). Web: the status
    std::vector<std::uint32_t> positions;  // Async

    static ReplayEvent Of(Kind kind, std::string text = {}, std::int64_t number = 0) {
        ReplayEvent e;
        e.kind = kind;
        e.text = std::move(text);
        e.number = number;
        return e;
    }
    static ReplayEvent At(Kind kind, float x, float y, std::string reached = {}) {
        ReplayEvent e = Of(kind, std::move(reached));
        e.x = x;
        e.y = y;
        return e;
    }

    friend bool operator==(const ReplayEvent&, const ReplayEvent&) = default;
};

// `count` frames of `seconds` each; `events` belong to the first of them.
struct ReplayFrame {
    double seconds = 0;
    std::uint64_t count = 1;
    std::vector<ReplayEvent> events;

    friend bool operator==(const ReplayFrame&, const ReplayFrame&) = default;
};

struct ReplayRecording {
    static constexpr int FORMAT = 1;

    std::string game_version;
    std::uint32_t seed = 0;
    std::vector<std::pair<std::string, std::string>> config;
    std::vector<Settings::Entry> store;
    std::vector<ReplayFrame> frames;
    bool closed = false;  // the "end" line was there
};

class ReplayLog {
public:
    // Largest text a reader takes whole (a recording of many hours, answers included).
    static constexpr std::size_t MAX_TEXT_BYTES = 256u << 20;

    // The header lines of a recording, up to and including "play".
    static std::string FormatHeader(const ReplayRecording& recording);
    // The lines of `frames`, merging blank frames of one length. `last_seconds` carries the frame
    // time of the line before (nullopt: none, so the first line names it) and is updated.
    static std::string FormatFrames(const std::vector<ReplayFrame>& frames,
                                    std::optional<double>* last_seconds = nullptr);
    // Appends `frame` to `frames`, merging it into the last item when both are blank frames of
    // one length.
    static void Append(std::vector<ReplayFrame>& frames, ReplayFrame frame);

    // A whole recording (header, frames, optional end). False with `error` ("line N: ...").
    static bool Parse(std::string_view text, ReplayRecording& out, std::string& error);
    // Frame lines only (as FormatFrames writes them), appended to `out`; `last_seconds` as above.
    static bool ParseFrames(std::string_view text, std::vector<ReplayFrame>& out,
                            std::string& error, std::optional<double>* last_seconds = nullptr);

    // The total number of frames.
    static std::uint64_t FrameCount(const std::vector<ReplayFrame>& frames);
    // True when the frame took in something of the player's: a press or release, a key pressed,
    // held or let go, typed text (the frames worth writing down at once).
    static bool TakesAction(const ReplayFrame& frame);

    // A text in double quotes with escapes, and its reading back.
    static void AppendQuoted(std::string& out, std::string_view text);
    // Splits a line into words; quoted words are unescaped. False on a quote left open or a bad
    // escape.
    static bool SplitLine(std::string_view line, std::vector<std::string>& words);
};

}  // namespace platform
