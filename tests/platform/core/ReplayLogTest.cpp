// platform::ReplayLog: a recording written and read back is the same recording, texts of any
// bytes included; blank frames of one length are one line; a text that is not a recording is
// refused with the line that is wrong.
#include "platform/core/ReplayLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ReplayEvent;
using platform::ReplayFrame;
using platform::ReplayLog;
using platform::ReplayRecording;
using platform::Settings;
using K = ReplayEvent::Kind;

// Short form for a frame; count is the number of equal frames in a row that one entry stands for.
ReplayFrame Frame(double seconds, std::vector<ReplayEvent> events = {}, std::uint64_t count = 1) {
    return ReplayFrame{seconds, count, std::move(events)};
}

// A recording that uses the awkward values of each field: the largest 32-bit seed, an empty
// setting, a negative integer, a float, quotes and a line break in a stored text, and a key
// outside ASCII.
ReplayRecording EveryKind() {
    ReplayRecording r;
    r.game_version = "1.0.0";
    r.seed = 4294967295u;
    r.config = {{"ads.fill_rate", "0.5"}, {"device.language", ""}};
    // The index picks the alternative of the value explicitly: 0 the integer, 1 the float, 2 the
    // text. The type has to survive the round trip along with the value.
    r.store = {Settings::Entry{"INSTALL", Settings::Value(std::in_place_index<0>, -7)},
               Settings::Entry{"DpiRatio", Settings::Value(std::in_place_index<1>, 0.1f)},
               Settings::Entry{"アンケート", Settings::Value(std::in_place_index<2>, "a \"b\"\n")}};
    // In a web event number2 is the HTTP status, text the status line and body the answer, here
    // with control characters and a backslash that must be escaped to stay on one line.
    ReplayEvent web = ReplayEvent::Of(K::Web, "HTTP/1.1 500 Oops", 3);
    web.number2 = 500;
    web.body = "line\r\n\t\"quoted\" \\ \x01\x7f end";
    ReplayEvent bytes = ReplayEvent::Of(K::Web, "", 4);
    // The length of 16 is given because the literal contains a zero byte, where a plain conversion
    // would stop. It ends in two bytes of a three-byte UTF-8 character, which the format has to
    // carry without writing broken UTF-8.
    bytes.body = std::string("\xff\xfe\x00 not UTF-8 \xe3\x81", 16);
    ReplayEvent async = ReplayEvent::Of(K::Async);
    // Positions must ascend; the parser refuses "a 2 1".
    async.positions = {0, 2, 7};
    ReplayEvent text = ReplayEvent::Of(K::Text, {}, 0);
    text.number2 = 12;
    // Blank and eventful frames are arranged so that no two neighbours could be merged, which lets
    // the list read back equal. 1.0 / 60 has no finite decimal form, so it also tries the digits
    // written for a length.
    r.frames = {
        Frame(1.0 / 60, {ReplayEvent::Of(K::Scene, "Title"), ReplayEvent::Of(K::Pause, {}, 1),
                         ReplayEvent::Of(K::Key, "Space")}),
        Frame(1.0 / 60, {}, 119),
        Frame(0.0171234, {ReplayEvent::At(K::Down, 540.25f, 960, "BtnTap")}),
        Frame(0.0171234, {ReplayEvent::At(K::Move, 541, 961)}),
        Frame(0.0171234,
              {ReplayEvent::At(K::Up, 541, 961, ""), ReplayEvent::Of(K::Held, "Ctrl", 1)}),
        Frame(0.0171234, {ReplayEvent::Of(K::Held, "Ctrl", 0)}),
        Frame(0.02, {text, async, web, bytes})};
    r.closed = true;
    return r;
}

TEST(ReplayLog, EveryKindOfEventReadsBackAsWritten) {
    const ReplayRecording r = EveryKind();
    const std::string text =
        ReplayLog::FormatHeader(r) + ReplayLog::FormatFrames(r.frames) + "end\n";
    ReplayRecording back;
    std::string error;
    ASSERT_TRUE(ReplayLog::Parse(text, back, error)) << error << "\n" << text;
    EXPECT_EQ(back.game_version, r.game_version);
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.config, r.config);
    ASSERT_EQ(back.store.size(), r.store.size());
    for (size_t i = 0; i < r.store.size(); ++i) {
        EXPECT_EQ(back.store[i].key, r.store[i].key);
        EXPECT_EQ(back.store[i].value, r.store[i].value);
    }
    EXPECT_EQ(back.frames, r.frames);
    EXPECT_TRUE(back.closed);
    // FrameCount adds up the counts and not the entries: 119 from the blank run and one from each
    // of the six others make 125.
    EXPECT_EQ(ReplayLog::FrameCount(back.frames), 125u);
    // The text is text: no raw control byte or broken UTF-8 gets into it.
    for (unsigned char c : text) EXPECT_TRUE(c == '\n' || c >= 0x20) << int(c);
}

// Without the "end" line the text is still accepted and every whole frame kept; closed is false,
// so a caller can tell that the recording stopped early.
TEST(ReplayLog, ARecordingCutShortReadsUpToItsLastWholeFrame) {
    const ReplayRecording r = EveryKind();
    ReplayRecording back;
    std::string error;
    ASSERT_TRUE(ReplayLog::Parse(ReplayLog::FormatHeader(r) + ReplayLog::FormatFrames(r.frames),
                                 back, error))
        << error;
    EXPECT_FALSE(back.closed);
    EXPECT_EQ(back.frames, r.frames);
}

TEST(ReplayLog, BlankFramesOfOneLengthAreOneLineAndTheLengthIsWrittenOnlyWhenItChanges) {
    std::vector<ReplayFrame> frames;
    for (int i = 0; i < 100; ++i) ReplayLog::Append(frames, Frame(0.5));
    ReplayLog::Append(frames, Frame(0.25));
    ReplayLog::Append(frames, Frame(0.25, {ReplayEvent::Of(K::Key, "M")}));
    ReplayLog::Append(frames, Frame(0.25));
    // The hundred equal frames become one line. The key event is written before the frame it
    // belongs to, whose length is left out because it is still 0.25. The blank frame after it
    // stays a line of its own, since a frame with events is not merged.
    EXPECT_EQ(ReplayLog::FormatFrames(frames), "f 100 0.5\nf 1 0.25\nk \"M\"\nf 1\nf 1\n");
    // Parts written one after the other read as one recording.
    std::optional<double> carried;
    // carried holds the last length written from one call to the next. It starts empty, so the
    // first part names 0.5; the second finds it unchanged and leaves it out. Without it each part
    // would name its length again.
    std::string parts = ReplayLog::FormatFrames({Frame(0.5, {}, 3)}, &carried);
    parts += ReplayLog::FormatFrames({Frame(0.5, {}, 2)}, &carried);
    EXPECT_EQ(parts, "f 3 0.5\nf 2\n");
    std::vector<ReplayFrame> back;
    std::string error;
    ASSERT_TRUE(ReplayLog::ParseFrames(parts, back, error)) << error;
    // Reading merges equal blank frames across lines, 3 + 2 = 5, so the split into parts leaves no
    // trace.
    EXPECT_EQ(back, std::vector<ReplayFrame>{Frame(0.5, {}, 5)});
}

TEST(ReplayLog, EventsOnALineOfManyFramesBelongToTheFirst) {
    std::vector<ReplayFrame> back;
    std::string error;
    ASSERT_TRUE(ReplayLog::ParseFrames("k \"Escape\"\nf 10 0.1\n", back, error)) << error;
    // The ten frames are split into one that carries the key and nine blank ones, so the key is
    // played once and not ten times.
    EXPECT_EQ(back, (std::vector<ReplayFrame>{Frame(0.1, {ReplayEvent::Of(K::Key, "Escape")}),
                                              Frame(0.1, {}, 9)}));
}

// The text goes to Parse as it stands, so each row brings its own header lines; error is a part of
// the message that must appear.
struct BadCase {
    const char* name;
    const char* text;  // after a good header
    const char* error;
};

class ReplayLogRefuses : public ::testing::TestWithParam<BadCase> {};

// The version is set beforehand to show that a refused text leaves the caller's recording as it
// was, even when the mistake comes after a valid header.
TEST_P(ReplayLogRefuses, TextThatIsNoRecording) {
    ReplayRecording out;
    out.game_version = "untouched";
    std::string error;
    EXPECT_FALSE(ReplayLog::Parse(GetParam().text, out, error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    EXPECT_EQ(out.game_version, "untouched");  // nothing of it is taken
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayLogRefuses,
    ::testing::Values(
        BadCase{"Empty", "", "line 0: not a replay"},
        BadCase{"OtherMagic", "escape-script 1\nplay\n", "line 1: not a replay"},
        BadCase{"LaterFormat", "escape-replay 2\nplay\n", "replay format 2 is not supported"},
        BadCase{"UnknownHeader", "escape-replay 1\ncolour red\nplay\n",
                "line 2: unknown header item 'colour'"},
        BadCase{"SeedTooLarge", "escape-replay 1\nseed 4294967296\nplay\n", "line 2: the seed"},
        BadCase{"StoreOfNoType", "escape-replay 1\nstore bool \"a\" 1\nplay\n",
                "line 2: usage: store"},
        BadCase{"NoPlay", "escape-replay 1\ngame \"1\"\n", "the play line is missing"},
        BadCase{"OpenQuote", "escape-replay 1\nplay\nk \"Space\nf 1 0.1\n",
                "line 3: a quoted text is not closed"},
        BadCase{"BadEscape", "escape-replay 1\nplay\nk \"\\q\"\nf 1 0.1\n",
                "line 3: a quoted text is not closed or escaped"},
        BadCase{"HalfAHexEscape", "escape-replay 1\nplay\nk \"\\x4\"\nf 1 0.1\n", "line 3"},
        BadCase{"FirstFramesWithoutSeconds", "escape-replay 1\nplay\nf 3\n",
                "line 3: the first frames name their seconds"},
        BadCase{"NoFrames", "escape-replay 1\nplay\nf 0 0.1\n", "line 3: a frame count"},
        BadCase{"NegativeSeconds", "escape-replay 1\nplay\nf 1 -0.1\n", "line 3: frame seconds"},
        BadCase{"NotANumber", "escape-replay 1\nplay\nf 1 nan\n", "line 3: frame seconds"},
        BadCase{"FarAway", "escape-replay 1\nplay\nd 1e9 0 \"x\"\nf 1 0.1\n", "line 3: usage: d"},
        BadCase{"PauseOfTwo", "escape-replay 1\nplay\np 2\nf 1 0.1\n", "line 3: usage: p"},
        BadCase{"HeldOfTwo", "escape-replay 1\nplay\nh \"Ctrl\" 2\nf 1 0.1\n", "line 3: usage: h"},
        BadCase{"HeldOfNoKey", "escape-replay 1\nplay\nh \"\" 1\nf 1 0.1\n", "line 3: usage: h"},
        BadCase{"TextOfAnotherKind", "escape-replay 1\nplay\nt 4 1\nf 1 0.1\n", "line 3: usage: t"},
        BadCase{"AsyncOutOfOrder", "escape-replay 1\nplay\na 2 1\nf 1 0.1\n",
                "line 3: async positions"},
        BadCase{"WebStatus", "escape-replay 1\nplay\nw 0 1000 \"\" \"\"\nf 1 0.1\n",
                "line 3: usage: w"},
        BadCase{"UnknownEvent", "escape-replay 1\nplay\nz\nf 1 0.1\n", "line 3: unknown item 'z'"},
        BadCase{"EventsAtTheEnd", "escape-replay 1\nplay\nf 1 0.1\nk \"M\"\n",
                "line 4: events after the last frame"},
        BadCase{"EventsBeforeTheEndLine", "escape-replay 1\nplay\nk \"M\"\nend\n",
                "line 4: events after the last frame"},
        BadCase{"TextAfterTheEnd", "escape-replay 1\nplay\nf 1 0.1\nend\nf 1\n",
                "line 5: text after the end"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.name; });

TEST(ReplayLog, ATextLargerThanARecordingCanBeIsRefusedBeforeItIsRead) {
    // One byte over the limit, and nothing but line breaks, so the size is what gets it refused.
    std::string huge(ReplayLog::MAX_TEXT_BYTES + 1, '\n');
    std::vector<ReplayFrame> frames;
    std::string error;
    EXPECT_FALSE(ReplayLog::ParseFrames(huge, frames, error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

// A pointer that merely moves and an answer from the web do not count as action; a release, a key,
// a text event and a held key do. The held key counts even with 0, which marks it as let go.
TEST(ReplayLog, TakesActionOnlyForWhatThePlayerDid) {
    EXPECT_FALSE(ReplayLog::TakesAction(Frame(0.1)));
    EXPECT_FALSE(ReplayLog::TakesAction(Frame(0.1, {ReplayEvent::At(K::Move, 1, 2)})));
    EXPECT_FALSE(ReplayLog::TakesAction(Frame(0.1, {ReplayEvent::Of(K::Web)})));
    EXPECT_TRUE(ReplayLog::TakesAction(Frame(0.1, {ReplayEvent::At(K::Up, 1, 2)})));
    EXPECT_TRUE(ReplayLog::TakesAction(Frame(0.1, {ReplayEvent::Of(K::Key, "Space")})));
    EXPECT_TRUE(ReplayLog::TakesAction(Frame(0.1, {ReplayEvent::Of(K::Text)})));
    // Holding fast-forward's key reads on without a tap.
    EXPECT_TRUE(ReplayLog::TakesAction(Frame(0.1, {ReplayEvent::Of(K::Held, "Ctrl", 0)})));
}

}  // namespace
