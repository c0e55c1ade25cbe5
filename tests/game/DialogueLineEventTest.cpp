// The line event that the tap button hands to the stage controller: a line's gimmick code acts
// only when the player taps on to its line, never on a passage's first line and never when a
// tap only completes a line still being written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/FrameworkFixture.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Text.h"

namespace {

using framework_test::FrameworkFixture;

class DialogueLineEvent : public FrameworkFixture {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        LoadStage();
        AddTextEvent("Codes",
                     {"First line, with a code.",
                      "The second line is long enough to be still written when tapped again.",
                      "Third, with none.", "Fourth, with its code.", "End"});
        game::TextEvent& codes = *events.back();
        codes.parameters[0].gimmic = "first_code";
        codes.parameters[1].gimmic = "second_code";
        codes.parameters[3].gimmic = "fourth_code";
        Gm()->UpscreenShow("A", "soundoff");
    }
    // Until the line being written is complete.
    void WaitLine() {
        for (int i = 0; i < 600 && !Gm()->ui->text->text_completed; ++i) Step();
        ASSERT_TRUE(Gm()->ui->text->text_completed);
        Step(2);  // past the tap button's limiter
    }
    // What reached TapBtnAction, one entry per tap: "line N: code", or "none".
    std::vector<std::string> Reached() const {
        std::vector<std::string> out;
        for (size_t i = 0; i < Gm()->started_lines.size(); ++i) {
            const game::TextLineEvent& e = Gm()->started_lines[i];
            out.push_back(e ? "line " + std::to_string(e.line) + ": " + e.gimmic : "none");
            // The label's copy of the code follows the event, as readers of it expect.
            EXPECT_EQ(Gm()->shown_gimmics[i], e.gimmic) << out.back();
        }
        return out;
    }
};

TEST_F(DialogueLineEvent, TheCodeReachesTheControllerOnlyWhenATapStartsItsLine) {
    struct Case {
        const char* name;
        int start;         // the passage's first line
        const char* taps;  // 'w': wait for the line to be complete, then tap; 't': tap at once
        std::vector<std::string> reached;
    };
    const Case cases[] = {
        {"each tap on to a line gives that line; the first line's code never acts",
         0,
         "www",
         {"line 1: second_code", "line 2: ", "line 3: fourth_code"}},
        {"a tap that completes a line being written starts none",
         0,
         "wtw",
         {"line 1: second_code", "none", "line 2: "}},
        {"completing the first line starts none either", 0, "tw", {"none", "line 1: second_code"}},
        {"a passage started on a line with a code", 1, "ww", {"line 2: ", "line 3: fourth_code"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gm()->started_lines.clear();
        Gm()->shown_gimmics.clear();
        Gm()->TextShow("Codes", c.start);
        EXPECT_FALSE(Gm()->StartedLine()) << "TextShow starts no line for the controller";
        Step();
        for (const char* tap = c.taps; *tap; ++tap) {
            if (*tap == 'w') WaitLine();
            Tap("BtnTap");
        }
        EXPECT_EQ(Reached(), c.reached);
        WaitLine();
        Gm()->TextClose();
        EXPECT_FALSE(Gm()->StartedLine()) << "a closed text leaves no line behind";
    }
}

TEST_F(DialogueLineEvent, TheEventNamesTheLineAndItsSpeaker) {
    Gm()->TextShow("Codes", 2);
    WaitLine();
    Tap("BtnTap");
    ASSERT_EQ(Gm()->started_lines.size(), 1u);
    const game::TextLineEvent& e = Gm()->started_lines[0];
    EXPECT_EQ(e.event, events.back().get());
    EXPECT_EQ(e.line, 3);
    EXPECT_EQ(e.character, game::SelectCharacter::System);
    EXPECT_EQ(e.gimmic, "fourth_code");
}

TEST_F(DialogueLineEvent, ATapWithNoTextRunningStartsNone) {
    Gm()->TextShow("Codes", 0);
    WaitLine();
    Gm()->TextClose();
    Gm()->TextChange();  // the tap button's press as it comes through a bound event
    EXPECT_FALSE(Gm()->StartedLine());
    Gm()->TapBtnAction();
    ASSERT_EQ(Gm()->started_lines.size(), 1u);
    EXPECT_FALSE(Gm()->started_lines[0]);
    EXPECT_EQ(Gm()->shown_gimmics[0], "");
}

}  // namespace
