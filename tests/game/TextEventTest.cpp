#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/framework/TextEvent.h"
#include "game/framework/TextEventLoader.h"
#include "game/framework/UI_Character.h"
#include "game/framework/UI_Text.h"
#include "platform/headless/AssetCheck.h"
#include "platform/scene/UILabel.h"
#include "support/EngineFixture.h"

using namespace platform;
using game::SelectCharacter;
using game::SelectSituation;
using game::TextEvent;
using game::TextEventError;
using game::TextEventLoader;
using game::TextParameter;
using game::TextTag;
using game::UI_Character;
using game::UI_Text;
using testing_support::EngineFixture;

namespace fs = std::filesystem;

namespace {

// A scene controller stand-in that lists text events the way stage scenes do.
class TextEventHolder : public Component {
    ESCAPE_COMPONENT(TextEventHolder)
public:
    std::vector<const TextEvent*> stage_text;
};
ESCAPE_REGISTER_COMPONENT(TextEventHolder, Component) {
    type.Field("stage_text", &TextEventHolder::stage_text);
}

const fs::path FIXTURE_ASSETS = fs::path(ESCAPE_SOURCE_DIR) / "tests/fixtures/textevents";

TextParameter Line(std::string text, std::vector<TextTag> tags = {}) {
    TextParameter p;
    p.character = SelectCharacter::Man;
    p.text = std::move(text);
    p.tags = std::move(tags);
    return p;
}

TextEvent EventOf(std::vector<TextParameter> lines) {
    lines.push_back(TextParameter{});  // End
    return TextEvent{"Test", std::move(lines)};
}

// Writes files under a fresh temporary folder and removes it afterwards.
class TempFolder {
public:
    TempFolder() {
        root_ = fs::temp_directory_path() /
                ("escape-text-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~TempFolder() { fs::remove_all(root_); }
    const fs::path& Root() const { return root_; }
    void Write(const std::string& relative, const std::string& text) const {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative, std::ios::binary) << text;
    }

private:
    fs::path root_;
};

}  // namespace

// --- Tags, sub-lines and wait codes -----------------------------------------------------------

TEST(TextRebuild, AppliesColourWaitAndGimmickTags) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<TextTag> tags;
        bool skip;
        std::string built;
        std::string gimmic;
    };
    const Case cases[] = {
        {"fragment colours every occurrence",
         "the key and the key",
         {{"key", "[ff0000]"}},
         false,
         "the [c][ff0000]key[-][/c] and the [c][ff0000]key[-][/c]",
         ""},
        {"context picks one occurrence",
         "a red box and the red key",
         {{"red/the red key", "[ff0000]"}},
         false,
         "a red box and the [c][ff0000]red[-][/c] key",
         ""},
        {"only the first slash separates",
         "x a/b y",
         {{"a/a/b", "[00ff00]"}},
         false,
         "x [c][00ff00]a[-][/c]/b y",
         ""},
        {"wait code wraps the fragment",
         "go slowly now",
         {{"slowly", "[w0.2]"}},
         false,
         "go [w0.2]slowly[/w] now",
         ""},
        {"skip drops wait codes, keeps colours",
         "go slowly, key",
         {{"slowly", "[w0.2]"}, {"key", "[ff0000]"}},
         true,
         "go slowly, [c][ff0000]key[-][/c]",
         ""},
        {"gimmick code leaves the text alone",
         "hello",
         {{"", "ff_1N0N"}},
         false,
         "hello",
         "ff_1N0N"},
        {"later gimmick overrides",
         "hello",
         {{"", "intro_01"}, {"hello", "[ff0000]"}, {"", "intro_02"}},
         true,
         "[c][ff0000]hello[-][/c]",
         "intro_02"},
        {"Japanese fragment",
         "赤い鍵と青い鍵",
         {{"鍵/青い鍵", "[0000ff]"}},
         false,
         "赤い鍵と青い[c][0000ff]鍵[-][/c]",
         ""},
        {"context absent from the text changes nothing",
         "the key",
         {{"key/a key", "[ff0000]"}},
         false,
         "the key",
         ""},
    };
    for (const Case& c : cases) {
        UI_Text ui;
        EXPECT_EQ(ui.TextRebuild(Line(c.text, c.tags), c.skip), c.built) << c.name;
        EXPECT_EQ(ui.text_gimmic, c.gimmic) << c.name;
    }
}

TEST(TextLineSplit, CutsAtEveryLineBreakKeepingEmptyPieces) {
    using V = std::vector<std::string>;
    const std::pair<std::string, V> cases[] = {
        {"A\nB", {"A", "B"}},     {"A", {"A"}}, {"", {""}}, {"A\n", {"A", ""}},
        {"\n\nB", {"", "", "B"}},
    };
    for (auto& [text, pieces] : cases) EXPECT_EQ(UI_Text::TextLineSplit(text), pieces) << text;
}

TEST(TextWaitCode, ReadsTheNumberOrZero) {
    const std::pair<const char*, float> cases[] = {
        {"[w0.2]", 0.2f}, {"[w1]", 1.f},    {"[w 0.05 ]", 0.05f},
        {"[w]", 0.f},     {"[wslow]", 0.f}, {"[w1.2.3]", 0.f},
    };
    for (auto& [code, seconds] : cases)
        EXPECT_FLOAT_EQ(UI_Text::WaitCodeSeconds(code), seconds) << code;
}

TEST(TextColor, SameColorAllowsOnlyRoundingNoise) {
    EXPECT_TRUE(game::SameColor({1, 1, 1, 1}, {1, 1, 1, 1.000001f}));
    EXPECT_FALSE(game::SameColor({1, 1, 1, 1}, {1, 1, 0.999f, 1}));
    EXPECT_FALSE(game::SameColor({1, 1, 1, 1}, {1, 1, 1, 0}));
}

// --- Writing on the headless engine -----------------------------------------------------------

class TextWriting : public EngineFixture {
protected:
    struct Shot {
        double t;
        std::string text;
    };

    void SetUp() override {
        EngineFixture::SetUp();
        Load(R"SCN(
node UI layer=ui { node Dialogue { UILabel  UI_Text text_labels=@. } }
)SCN");
        ui = Obj("Dialogue")->GetComponent<UI_Text>();
        label = Obj("Dialogue")->GetComponent<UILabel>();
    }

    // Starts writing line `num` and records every change of the label in frames of 1 ms until
    // the line is complete.
    std::vector<Shot> Write(const TextEvent& event, int num) {
        std::vector<Shot> shots;
        ui->StartRoutine(ui->TextScrollShow(label, &event, num));
        shots.push_back({engine->Time().time, label->text});
        for (int i = 0; i < 5000 && !ui->text_completed; ++i) Step(shots);
        return shots;
    }
    void Step(std::vector<Shot>& shots) {
        engine->Frame(0.001);
        if (label->text != shots.back().text) shots.push_back({engine->Time().time, label->text});
    }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 1000); ++i) engine->Frame(0.001);
    }

    UI_Text* ui = nullptr;
    UILabel* label = nullptr;
};

TEST_F(TextWriting, WritesAHundredthOfASecondPerCharacterAndAFifthInsideAWaitCode) {
    TextEvent event = EventOf({Line("abcdef", {{"cd", "[w0.2]"}})});
    std::vector<Shot> shots = Write(event, 0);
    ASSERT_TRUE(ui->text_completed);
    ASSERT_EQ(shots.size(), 6u);
    const std::vector<std::string> texts = {"a", "ab", "abc", "abcd", "abcde", "abcdef"};
    const double gaps[] = {0.01, 0.01, 0.2, 0.2,
                           0.01};  // the wait after a character is the one it was written with
    for (size_t i = 0; i < shots.size(); ++i) {
        EXPECT_EQ(shots[i].text, texts[i]);
        if (i > 0) {
            EXPECT_NEAR(shots[i].t - shots[i - 1].t, gaps[i - 1], 0.0015) << i;
        }
    }
}

TEST_F(TextWriting, AppendsMarkupWholeAndWritesJapaneseByCharacter) {
    TextEvent event = EventOf({Line("赤い鍵", {{"鍵", "[ff0000]"}})});
    std::vector<Shot> shots = Write(event, 0);
    std::vector<std::string> texts;
    for (auto& s : shots) texts.push_back(s.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"赤", "赤い", "赤い[c][ff0000]鍵",
                                               "赤い[c][ff0000]鍵[-][/c]"}));
}

TEST_F(TextWriting, SubLinesAreWrittenOneAfterAnother) {
    TextEvent event = EventOf({Line("AB\nCD")});
    std::vector<Shot> shots = Write(event, 0);
    std::vector<std::string> texts;
    for (auto& s : shots) texts.push_back(s.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "AB", "AB\nC", "AB\nCD"}));
    EXPECT_TRUE(ui->text_completed);
}

TEST_F(TextWriting, SkipShowsTheWholeLineAndNothingIsAddedAfterIt) {
    TextEvent event =
        EventOf({Line("first\nsecond slowly", {{"slowly", "[w0.2]"}, {"", "ff_0N0N"}})});
    ui->StartRoutine(ui->TextScrollShow(label, &event, 0));
    Run(0.025);
    EXPECT_EQ(label->text, "fir");
    EXPECT_FALSE(ui->text_completed);

    ui->TextSkipShow(label, &event, 0);
    EXPECT_EQ(label->text, "first\nsecond slowly");
    EXPECT_TRUE(ui->text_completed);
    EXPECT_EQ(ui->text_gimmic, "ff_0N0N");
    Run(1);
    EXPECT_EQ(label->text, "first\nsecond slowly");
    EXPECT_TRUE(ui->text_completed);
}

TEST_F(TextWriting, ANewerLineTakesOverTheLabel) {
    TextEvent event = EventOf({Line("aaaaaaaaaa\nzzz"), Line("bbbbbbbbbb")});
    ui->StartRoutine(ui->TextScrollShow(label, &event, 0));
    Run(0.03);
    ui->StartRoutine(ui->TextScrollShow(label, &event, 1));
    Run(0.02);
    // The overtaken writer must neither finish the new line's flag nor write its own rest.
    EXPECT_FALSE(ui->text_completed);
    EXPECT_EQ(label->text, "bbb");
    Run(0.5);
    EXPECT_EQ(label->text, "bbbbbbbbbb");
    EXPECT_TRUE(ui->text_completed);
}

TEST_F(TextWriting, GimmickCodeBelongsToTheLineNowShown) {
    TextEvent event = EventOf({Line("one", {{"", "intro_01"}}), Line("two")});
    Write(event, 0);
    EXPECT_EQ(ui->text_gimmic, "intro_01");
    Write(event, 1);
    EXPECT_EQ(ui->text_gimmic, "");
}

TEST_F(TextWriting, ALineOutsideTheEventWritesNothing) {
    TextEvent event = EventOf({Line("one")});
    label->SetText("kept");
    ui->StartRoutine(ui->TextScrollShow(label, &event, 7));
    ui->TextSkipShow(label, nullptr, 0);
    Run(0.1);
    EXPECT_EQ(label->text, "kept");
}

// --- Speaker pictures -------------------------------------------------------------------------

class SpeakerPictures : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Load(R"SCN(
node UI layer=ui {
    node Left pos=(-300, -400, 0) { UISprite }
    node Right pos=(300, -400, 0) { UISprite }
    node Center pos=(0, -400, 0) { UISprite }
    node ManPic pos=(50, 100, 5) active=false { node Face { UISprite sprite="man_0" color=#808080 } }
    node GirlPic pos=(60, 120, 6) active=false { node Face { UISprite sprite="girl_0" color=#808080 } }
    node Cast {
        UI_Character {
            chara_left = @UI/Left
            chara_right = @UI/Right
            chara_center = @UI/Center
            setting = [{name = "Ken" tag = Man chara_obj = @UI/ManPic chara_face = @UI/ManPic/Face},
                       {name = "Mia" tag = Girl chara_obj = @UI/GirlPic chara_face = @UI/GirlPic/Face
                        chara_color = #ffc0c0}]
        }
    }
}
)SCN");
        chara = Obj("Cast")->GetComponent<UI_Character>();
        chara->Init();
    }
    GameObject* Pic(const char* name) { return Obj(std::string("UI/") + name); }

    UI_Character* chara = nullptr;
};

TEST_F(SpeakerPictures, MultiLeftAfterSingleRightKeepsTheRightSpeaker) {
    // Single_Right: everyone hidden, then shown at the right.
    chara->CharacterHide("all");
    chara->CharacterShow(SelectCharacter::Man, "Right");
    // Multi_Left: whoever stands left hidden, then shown at the left.
    chara->CharacterHide("left");
    chara->CharacterShow(SelectCharacter::Girl, "Left");

    EXPECT_TRUE(Pic("ManPic")->ActiveSelf());
    EXPECT_TRUE(Pic("GirlPic")->ActiveSelf());
    EXPECT_EQ(Pic("ManPic")->LocalPosition(), (Vec3{300, 100, 5}));  // only x moves
    EXPECT_EQ(Pic("GirlPic")->LocalPosition(), (Vec3{-300, 120, 6}));
    EXPECT_EQ(chara->setting[0].now_position, "right");
    EXPECT_EQ(chara->setting[1].now_position, "left");
    EXPECT_EQ(Pic("ManPic/Face")->GetComponent<UISprite>()->color, (Color{1, 1, 1, 1}));

    // Multi_Right for the girl: the man, standing right, gives way.
    chara->CharacterHide("right");
    chara->CharacterShow(SelectCharacter::Girl, "Right");
    EXPECT_FALSE(Pic("ManPic")->ActiveSelf());
    EXPECT_EQ(Pic("GirlPic")->LocalPosition().x, 300);

    chara->CharacterHide("all");
    EXPECT_FALSE(Pic("GirlPic")->ActiveSelf());
    EXPECT_EQ(chara->setting[1].now_position, "right");  // kept after hiding
}

TEST_F(SpeakerPictures, NoneTextOnlyAndUnknownSpeakersShowNobody) {
    for (const char* situation : {"None", "TextOnly", "Sideways"}) {
        chara->CharacterShow(SelectCharacter::Man, situation);
        EXPECT_FALSE(Pic("ManPic")->ActiveSelf()) << situation;
    }
    chara->CharacterShow(SelectCharacter::System, "Center");
    EXPECT_FALSE(Pic("ManPic")->ActiveSelf());
    EXPECT_FALSE(Pic("GirlPic")->ActiveSelf());
    EXPECT_EQ(chara->CharacterName(SelectCharacter::System), "");
    EXPECT_EQ(chara->GetCharacterColor(SelectCharacter::System), (Color{1, 1, 1, 1}));
}

TEST_F(SpeakerPictures, NamesColoursAndFacesComeFromTheCast) {
    EXPECT_EQ(chara->CharacterName(SelectCharacter::Girl), "Mia");
    EXPECT_EQ(chara->GetCharacterColor(SelectCharacter::Man), (Color{1, 1, 1, 1}));
    EXPECT_FALSE(
        game::SameColor(chara->GetCharacterColor(SelectCharacter::Girl), Color{1, 1, 1, 1}));
    chara->CharacterFace(SelectCharacter::Girl, "girl_smile");
    EXPECT_EQ(Pic("GirlPic/Face")->GetComponent<UISprite>()->sprite, "girl_smile");
    EXPECT_EQ(Pic("ManPic/Face")->GetComponent<UISprite>()->sprite, "man_0");
}

// --- Text event files -------------------------------------------------------------------------

TEST(TextEventFile, ReadsEveryPartOfARecord) {
    std::string error;
    const TextEvent* event = TextEventLoader::Find(FIXTURE_ASSETS / "text", "Sample/Talk", error);
    ASSERT_NE(event, nullptr) << error;
    EXPECT_EQ(event->event_name, "Talk");
    ASSERT_EQ(event->parameters.size(), 5u);
    const TextParameter& girl = event->parameters[0];
    EXPECT_EQ(girl.character, SelectCharacter::Girl);
    EXPECT_EQ(girl.situation, SelectSituation::Single_Left);
    EXPECT_EQ(girl.face, "girl_smile");
    EXPECT_EQ(girl.text_position, 0);
    EXPECT_EQ(girl.text_color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(girl.text, "Look, the red key.\nIt was under the red box.");
    ASSERT_EQ(girl.tags.size(), 2u);
    EXPECT_EQ(girl.tags[0].target, "red/the red key");
    EXPECT_EQ(girl.tags[0].tag_code, "[ff0000]");
    EXPECT_EQ(girl.tags[1].target, "");
    EXPECT_EQ(girl.tags[1].tag_code, "ff_1N0N");

    const TextParameter& man = event->parameters[1];
    EXPECT_EQ(man.situation, SelectSituation::Multi_Right);
    EXPECT_EQ(man.face, "");
    EXPECT_EQ(man.text_position, 1);
    EXPECT_NEAR(man.text_color.r, 128 / 255.0, 1e-6);
    EXPECT_NEAR(man.text_color.b, 1, 1e-6);
    EXPECT_EQ(man.text, "It moves slowly...\n引き出しの中に鍵がある。");
    EXPECT_EQ(event->parameters[2].character, SelectCharacter::End);

    const TextParameter& system = event->parameters[3];
    EXPECT_EQ(system.situation, SelectSituation::TextOnly);
    EXPECT_EQ(system.text_position, -1);
    EXPECT_EQ(system.text, "\"A\" quoted target");
    EXPECT_EQ(system.tags[0].target, "\"A\"");
    EXPECT_EQ(event->parameters[4].character, SelectCharacter::End);
}

TEST(TextEventFile, ErrorsNameTheFileEventAndLine) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"Man: hello\nEnd\nGirl: bye\n", 3, "the last passage has no End line after it"},
        {"", 0, "the event holds no lines"},
        {"# only a comment\n", 0, "the event holds no lines"},
        {"Bob: hi\nEnd\n", 1, "unknown speaker 'Bob' (expected one of System, Unknown, Man, Girl"},
        {"Man Sideways: hi\nEnd\n", 1, "unknown situation 'Sideways'"},
        {"Man Single_Left Multi_Left: hi\nEnd\n", 1, "a second situation 'Multi_Left'"},
        {"Man color=#12345: hi\nEnd\n", 1, "bad colour '#12345'"},
        {"Man color=#gg0000: hi\nEnd\n", 1, "bad colour '#gg0000'"},
        {"Man pos=top: hi\nEnd\n", 1, "bad pos 'top'"},
        {"Man mood=sad: hi\nEnd\n", 1, "unknown option 'mood'"},
        {"Man face=a face=b: hi\nEnd\n", 1, "option 'face' given twice"},
        {"Man hello\nEnd\n", 1, "expected 'Speaker [Situation]"},
        {"End: over\n", 1, "an End line holds nothing else"},
        {"End\n  | more\n", 2, "an indented line must follow a speaker's line"},
        {"Man: a [b\nEnd\n", 1, "a '[' in the text has no ']' after it"},
        {"Man: a ] then [\nEnd\n", 1, "a '[' in the text has no ']' after it"},
        {"Man: the red key\n  blue/the red key -> [ff0000]\nEnd\n", 2,
         "'blue' does not occur in its context 'the red key'"},
        {"Man: the red key\n\n  red/a red box -> [ff0000]\nEnd\n", 3,
         "'a red box' does not occur in the text"},
        {"Man: hi\n  hi -> [bold]\nEnd\n", 2,
         "neither a colour [rrggbb], a wait [w0.2] nor a gimmick code"},
        {"Man: hi\n  hi -> [ff0000\nEnd\n", 2, "a '[' in the code has no ']' after it"},
        {"Man: hi\n  hi -> [wfast]\nEnd\n", 2, "the wait code gives no seconds"},
        {"Man: hi\n  [ff0000]\nEnd\n", 2, "decorates text and needs a target"},
        {"Man: hi\n  two words\nEnd\n", 2, "a gimmick code of one word"},
        {"Man: hi\n  hi ->\nEnd\n", 2, "the tag has no code after '->'"},
        {"Man: hi\n  \"hi -> [ff0000]\nEnd\n", 2, "the quoted target has no closing"},
        {"@1\nMan: hi\nEnd\n", 1, "'@1' stands before line 0 of the event"},
        {"@0\nMan: hi\nEnd\n@2\nMan: there\n@4\nMan: bye\nEnd\n", 6,
         "the passage before '@4' has no End line"},
        {"Man: hi\nEnd\n@x\n", 3, "expected '@' and a line index"},
        // Each tag decorates what the ones before it made: "a" grows sevenfold with each.
        {"Man: a\n  a -> [aaaaaa]\n  a -> [aaaaaa]\n  a -> [aaaaaa]\n  a -> [aaaaaa]\n"
         "  a -> [aaaaaa]\n  a -> [aaaaaa]\n  a -> [aaaaaa]\n  a -> [aaaaaa]\nEnd\n",
         1, "its tags add more than 65536 bytes to the line"},
        {nullptr, 1, "the line has 65 tags; at most 64 are allowed"},
    };
    // The case without a text: one line of 65 tags.
    std::string many_tags = "Man: the red key\n";
    for (int i = 0; i < 65; ++i) many_tags += "  red -> [ff0000]\n";
    many_tags += "End\n";
    for (const Case& c : cases) {
        const std::string text = c.text ? c.text : many_tags;
        TextEvent event;
        std::vector<TextEventError> errors;
        EXPECT_FALSE(TextEventLoader::Parse(text, "text/G/Ev.txt", "Ev", event, errors)) << text;
        ASSERT_FALSE(errors.empty()) << text;
        EXPECT_EQ(errors[0].line, c.line) << text;
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << text << "\n"
                                                                        << errors[0].Format();
        EXPECT_EQ(errors[0].file, "text/G/Ev.txt");
        EXPECT_EQ(errors[0].event, "Ev");
    }
}

TEST(TextEventFile, FormatsOneReadableMessageAndAcceptsWindowsLineEnds) {
    TextEvent event;
    std::vector<TextEventError> errors;
    TextEventLoader::Parse("Man: hi\r\nGirl: there\r\n", "text/G/Ev.txt", "Ev", event, errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Format(),
              "text/G/Ev.txt:2: event 'Ev': the last passage has no End line after it");
    EXPECT_EQ(event.parameters[0].text, "hi");

    errors.clear();
    EXPECT_TRUE(TextEventLoader::Parse("\xEF\xBB\xBFMan: a\\\\b\\n c\n  | d\nEnd\nEnd\n", "f", "Ev",
                                       event, errors));
    EXPECT_EQ(event.parameters[0].text, "a\\b\n c\nd");
    EXPECT_EQ(event.parameters.size(), 3u);  // an empty passage between two End lines is harmless
}

TEST(TextEventFile, FindParsesEachFileOncePerRunAndRefusesBadNames) {
    TempFolder folder;
    folder.Write("G/Ev.txt", "Man: first\nEnd\n");
    folder.Write("G/Bad.txt", "Man: no end\n");
    std::string error;
    const TextEvent* first = TextEventLoader::Find(folder.Root(), "G/Ev", error);
    ASSERT_NE(first, nullptr) << error;
    folder.Write("G/Ev.txt", "Man: changed\nEnd\n");
    EXPECT_EQ(TextEventLoader::Find(folder.Root(), "G/Ev", error), first);
    EXPECT_EQ(first->parameters[0].text, "first");

    const std::pair<const char*, const char*> refused[] = {
        {"G/Missing", "text event 'G/Missing': no file "},
        {"G/Bad", "G/Bad.txt:1: event 'Bad': the last passage has no End line"},
        {"../Ev", "names a file outside the text folder"},
        {"Ev", "is not named \"Group/Event\""},
        {"G/Sub/Ev", "is not named \"Group/Event\""},
    };
    for (auto& [ref, message] : refused) {
        error.clear();
        EXPECT_EQ(TextEventLoader::Find(folder.Root(), ref, error), nullptr) << ref;
        EXPECT_NE(error.find(message), std::string::npos) << ref << ": " << error;
    }
}

class TextEventAssets : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Paths::SetAssetsDir(FIXTURE_ASSETS);
    }
    void TearDown() override {
        Paths::SetAssetsDir(fs::path(ESCAPE_SOURCE_DIR) / "assets");
        EngineFixture::TearDown();
    }
};

TEST_F(TextEventAssets, AssetCheckNamesEveryBrokenFile) {
    TempFolder folder;
    folder.Write("text/Common/Common_01.txt", "System: fine\nEnd\n");
    folder.Write("text/Stage01/Intro_01.txt",
                 "Girl: hi\nEnd\nMan: the key\n  key/a key -> [ff0000]\n");
    folder.Write("text/Loose.txt", "Man: hi\nEnd\n");
    Paths::SetAssetsDir(folder.Root());
    std::vector<std::string> problems;
    for (auto& p : AssetCheck::RunAll(*engine))
        if (p.rfind("text/", 0) == 0) problems.push_back(p);
    EXPECT_EQ(
        problems,
        (std::vector<std::string>{
            "text/Loose.txt: a text event file must lie in a group folder (Common, Stage01, ...)",
            "text/Stage01/Intro_01.txt:3: event 'Intro_01': the last passage has no End line after "
            "it",
            "text/Stage01/Intro_01.txt:4: event 'Intro_01': tag 'key/a key -> [ff0000]': 'a key' "
            "does "
            "not occur in the text",
        }));
}

TEST_F(TextEventAssets, SceneListsEventsByGroupAndName) {
    Load(R"SCN(
node Controller { TextEventHolder stage_text = ["Sample/Talk"] }
)SCN");
    auto* holder = Obj("Controller")->GetComponent<TextEventHolder>();
    ASSERT_EQ(holder->stage_text.size(), 1u);
    ASSERT_NE(holder->stage_text[0], nullptr);
    EXPECT_EQ(holder->stage_text[0]->event_name, "Talk");
    std::string error;
    EXPECT_EQ(holder->stage_text[0],
              TextEventLoader::Find("Sample/Talk", error));  // the same cached event
}

TEST_F(TextEventAssets, AMissingEventIsALoadErrorNamingTheNodeAndField) {
    auto errors = LoadErrors(R"SCN(
node Controller {
    TextEventHolder stage_text = ["Sample/Talk", "Sample/Nowhere", 3]
}
)SCN");
    std::vector<std::string> lines;
    for (auto& e : errors) lines.push_back(e.Format());
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind(
                  "Broken:3: node 'Controller' field 'TextEventHolder.stage_text[1]': text event "
                  "'Sample/Nowhere': no file ",
                  0),
              0u)
        << lines[0];
    EXPECT_EQ(lines[1],
              "Broken:3: node 'Controller' field 'TextEventHolder.stage_text[2]': expected a text "
              "event name "
              "\"Group/Event\", got 3");
}
