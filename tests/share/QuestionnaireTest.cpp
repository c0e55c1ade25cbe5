// The questionnaire as a player meets it, with the game's own panel and page template and the
// development server's definition: when it is offered at all, the pages it builds, the way Back,
// Next and Send follow the answers, and the answers sent to the server before the key is stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/TextInput.h"
#include "platform/scene/UILabel.h"
#include "platform/scene/UIToggle.h"
#include "share/AppliQuestionnaire.h"
#include "share/QuestionnairePage.h"
#include "share/ShareFixture.h"
#include "storage/Prefs.h"

namespace {

using storage::PrefKeys;
using storage::Prefs;

// The button starts inactive, so its turning active is the sign the tests read for a questionnaire
// on offer. Its answer field points at the panel that the included fragment has to put under UI
// with the name Questionnaire, the same name Open() looks up.
constexpr const char* SCENE = R"(
node "UI Camera" layer=ui { Camera kind=ui }
node UI layer=ui {
    node BtnQuestionnaire active=false pos=(0, -640, 0) {
        UISprite width=460 height=110
        BoxCollider2D
        UIButton on_click="Test.OnAnswer"
        Test answer=@UI/Questionnaire
    }
    include "fragments/questionnaire.frag"
}
)";

// One record a line: "/" parts the fields, "," the choices of a question, and "$" breaks a
// question's text into two lines. The second line switches the questionnaire on and gives no page
// of its own, so these six lines make the title page Page00 and the questions Page02 to Page04.
constexpr const char* SAMPLE =
    "タイトル/A few questions/Would you answer?\n"
    "アンケート/オン\n"
    "チェックボックス/Which rooms$did you like?/Room 1,Room 2,Room 3\n"
    "ラジオボタン/How hard?/Easy,Fair,Hard,Very hard\n"
    "入力スペース/Anything else?\n"
    "ラスト/Thanks!/Your answers help us.\n";

// Open() has to come first in a test, since it sets q and the page helpers read through it without
// a check. StartAnswering() and AnswerAll() build on each other and expect questions in the order
// of SAMPLE: boxes, a radio group, then a text field.
class QuestionnaireTest : public share_test::ShareFixture {
protected:
    // Serves `definition` (nothing: the stock one) and loads the panel; runs until the
    // definition routine has ended.
    void Open(const std::string& definition) {
        // The content must be on the server before the scene loads, because the panel fetches it
        // once it runs. An empty string leaves the server as the test set it up, which the cases
        // with a fault rely on.
        if (!definition.empty()) {
            ASSERT_TRUE(Server().SetContent("questionnaire.txt", definition));
        }
        Load(SCENE);
        q = engine->Find("Questionnaire", false)->GetComponent<share::AppliQuestionnaire>();
        ASSERT_NE(q, nullptr);
        // A frame before the wait lets the panel begin, so that one which is idle because it has
        // not started is not taken for one that has ended.
        Frames();
        ASSERT_TRUE(RunUntil([&] { return !q->IsBusy(); }));
        Frames();
    }
    std::vector<std::string> PageNames() const {
        std::vector<std::string> names;
        for (auto* page : q->page_list) names.push_back(page->game_object()->Name());
        return names;
    }
    // Reads each page's own active flag and gives the first one that is on, or an empty string
    // when none is, so a failed comparison names the page that was wrongly shown.
    std::string Shown() const {
        for (auto* page : q->page_list)
            if (page->game_object()->ActiveSelf()) return page->game_object()->Name();
        return "";
    }
    // page_number is an index into page_list, where 0 is the title page. The first question is
    // therefore index 1, although its object is called Page02.
    std::string Data() const { return q->page_list[q->page_number]->Data(); }
    // The tap comes first so that the field is the one receiving text; the frame at the end lets
    // it take the committed text before a test looks at the buttons.
    void Type(const std::string& text) {
        Tap("Field");
        engine->Text().PushCommit(text);
        Frames();
    }
    // From the title button to the first question.
    void StartAnswering() {
        ASSERT_TRUE(Active("BtnQuestionnaire"));
        Tap("BtnQuestionnaire");
        EXPECT_TRUE(q->IsActive());
        EXPECT_FALSE(Active("BtnQuestionnaire"));
        EXPECT_EQ(Shown(), "Page00");
        Tap("BtnAnswer");
        Frames();
        ASSERT_EQ(Shown(), "Page02");
    }
    // Every question answered: box 1, the second choice, and `text`.
    void AnswerAll(const std::string& text) {
        // Only toggles that were changed are recorded, so the second radio choice gives "1" and
        // not "0,1". With the text "hello" the three pages hold "1", "1" and "hello", sent later
        // as "1&1&hello".
        StartAnswering();
        Tap("Toggle0");
        Tap("Next");
        Frames();
        Tap("Toggle1");
        Tap("Next");
        Frames();
        Type(text);
        ASSERT_TRUE(q->IsTransmissionActive());
    }

    // Belongs to the loaded scene, not to the fixture; null until Open() has run.
    share::AppliQuestionnaire* q = nullptr;
};

// The key has to be stored before Open(), as the panel decides from it at its start whether to ask
// the server.
TEST_F(QuestionnaireTest, AStoredAnswerKeepsItOffAndAsksNothing) {
    Prefs::Set(PrefKeys::QUESTIONNAIRE, 1);
    Open(SAMPLE);
    // More frames than a start needs, so that a request sent late would still be caught by the
    // last check.
    Frames(30);
    EXPECT_TRUE(q->IsFlag());
    EXPECT_FALSE(q->enabled);
    EXPECT_FALSE(Active("BtnQuestionnaire"));
    EXPECT_TRUE(Server().Requests("questionnaire").empty());
}

TEST_F(QuestionnaireTest, TheDefinitionBuildsNamedPagesInOrder) {
    Open(SAMPLE);
    EXPECT_TRUE(Logged("SuccessFull!!!"));
    ASSERT_TRUE(q->IsCreate());
    EXPECT_TRUE(Active("BtnQuestionnaire"));
    EXPECT_FALSE(q->IsActive());  // ready, hidden until the player asks
    EXPECT_EQ(PageNames(), (std::vector<std::string>{"Page00", "Page02", "Page03", "Page04",
                                                     "PageSend", "PageThanks"}));
    // Counts the questions only: six pages less the title, the sending page and the thanks page.
    EXPECT_EQ(q->max_page, 3);
    EXPECT_EQ(q->TitleLabel(), "A few questions");
    EXPECT_EQ(q->FirstWordingLabel(), "Would you answer?");
    auto* boxes = q->page_list[1];
    EXPECT_EQ(boxes->type, share::AnswerType::CheckBox);
    EXPECT_EQ(q->page_list[2]->type, share::AnswerType::RadioButton);
    EXPECT_EQ(q->page_list[3]->type, share::AnswerType::InputSpace);
    // A "$" in a question shows on two lines; the answers fill as many boxes as they need.
    EXPECT_EQ(boxes->question_label->WrapLines().size(), 2u);
    auto* page = boxes->game_object();
    // The page brings more boxes than this question needs: three answers switch on Toggle0 to
    // Toggle2, and Toggle3 is there but stays off.
    EXPECT_TRUE(page->FindPath("CheckBox/Toggle2")->ActiveSelf());
    EXPECT_FALSE(page->FindPath("CheckBox/Toggle3")->ActiveSelf());
    EXPECT_EQ(page->FindPath("CheckBox/Toggle2/Label")->GetComponent<platform::UILabel>()->text,
              "Room 3");
}

// One way for a questionnaire not to be offered. The text in logged need only be a part of some
// log line, and it tells the cases apart, since the visible outcome is the same for each.
struct OfferCase {
    const char* name;
    std::string definition;  // empty with a fault
    const char* fault;       // a fault of the definition endpoint, or nullptr
    const char* logged;
};

class QuestionnaireOfferTest : public QuestionnaireTest,
                               public ::testing::WithParamInterface<OfferCase> {};

TEST_P(QuestionnaireOfferTest, NothingIsOffered) {
    const OfferCase& c = GetParam();
    if (c.fault) {
        ASSERT_TRUE(Server().SetFault("questionnaire", c.fault));
    }
    Open(c.definition);
    EXPECT_FALSE(q->IsCreate());
    EXPECT_FALSE(Active("BtnQuestionnaire"));
    // Asking for the panel directly must fail as well: without pages there is nothing to show,
    // whatever the state of the button.
    q->SetIsActive(true);
    EXPECT_FALSE(q->IsActive());
    EXPECT_TRUE(Logged(c.logged)) << c.logged;
    // No page was left behind, and nothing was stored: the next run asks again.
    EXPECT_EQ(engine->Find("Page02", false), nullptr);
    EXPECT_FALSE(Prefs::Has(PrefKeys::QUESTIONNAIRE));
}

INSTANTIATE_TEST_SUITE_P(
    Definitions, QuestionnaireOfferTest,
    ::testing::Values(
        OfferCase{"SwitchedOff", "タイトル/T\nアンケート/オフ\n入力スペース/Q\nラスト/E", nullptr,
                  "switched off by the definition"},
        OfferCase{"WithoutASwitchLine", "タイトル/T\n入力スペース/Q\nラスト/E", nullptr,
                  "SuccessFull!!!"},
        OfferCase{"AQuestionWithoutAnswers",
                  "タイトル/T\nアンケート/オン\n入力スペース/Q\nチェックボックス/Which?\nラスト/E",
                  nullptr, "line 4 \"チェックボックス/Which?\""},
        OfferCase{"NoTitleFirst", "アンケート/オン\n入力スペース/Q\nラスト/E", nullptr,
                  "the first line \"入力スペース/Q\" is not the title line"},
        OfferCase{"NoQuestion", "タイトル/T\nアンケート/オン\nラスト/E", nullptr,
                  "the definition has no question"},
        OfferCase{"AnEmptyAnswer", "", "empty", "Err!!!"},
        OfferCase{"AServerError", "", "error", "Err!!!"}),
    [](const auto& info) { return std::string(info.param.name); });

// The client's limit is set before the panel asks, and has to end the request before the ten
// seconds of RunUntil() are up. A time-out is then logged like a server error.
TEST_F(QuestionnaireTest, ADefinitionThatNeverComesEndsAtTheClientsTimeOut) {
    platform::Config::App().Set("web.timeout", "1");
    ASSERT_TRUE(Server().SetFault("questionnaire", "slow", "&value=8000"));
    Open("");
    EXPECT_TRUE(Logged("Err!!!"));
    EXPECT_FALSE(q->IsCreate());
}

TEST_F(QuestionnaireTest, NextFollowsTheAnswersAndBackStopsAtTheFirstQuestion) {
    Open(SAMPLE);
    StartAnswering();
    EXPECT_FALSE(q->IsBackButtonActive());
    EXPECT_FALSE(q->IsNextButtonActive());

    // Box 3, then box 1: both ticked, in the order they were first changed.
    Tap("Toggle2");
    EXPECT_TRUE(q->IsNextButtonActive());
    Tap("Toggle0");
    EXPECT_EQ(Data(), "1,1");
    // Box 3 unticked: a 0 first, and Next stays since a 1 remains.
    Tap("Toggle2");
    // The list follows the order of first change, not the order of the boxes: box 3 came first and
    // keeps first place when it goes back to 0. Its position therefore does not say which box is
    // meant.
    EXPECT_EQ(Data(), "0,1");
    EXPECT_TRUE(q->IsNextButtonActive());
    Tap("Toggle0");
    EXPECT_EQ(Data(), "0,0");
    // Next needs at least one 1; a list of zeros is not empty but counts as unanswered.
    EXPECT_FALSE(q->IsNextButtonActive());
    Tap("Toggle1");
    EXPECT_EQ(Data(), "0,0,1");

    // Back from the first question stays there.
    q->OnPageButton("Back");
    EXPECT_EQ(q->page_number, 1);
    EXPECT_FALSE(q->IsBackButtonActive());
    Frames(2);

    Tap("Next");
    EXPECT_EQ(Shown(), "Page03");
    EXPECT_TRUE(q->IsBackButtonActive());
    EXPECT_FALSE(q->IsNextButtonActive());
    // A radio group keeps its choice: the one let go is kept as 0.
    Tap("Toggle1");
    EXPECT_TRUE(q->IsNextButtonActive());
    Tap("Toggle3");
    EXPECT_EQ(Data(), "0,1");

    Tap("Next");
    EXPECT_EQ(Shown(), "Page04");
    EXPECT_FALSE(q->IsNextButtonActive());
    EXPECT_FALSE(q->IsTransmissionActive());
    Type("ok");
    // On the last question Send takes the part of Next, so a filled field must bring up the one
    // and leave the other hidden.
    EXPECT_TRUE(q->IsTransmissionActive());
    EXPECT_FALSE(q->IsNextButtonActive());

    // Back again: the pages answered before offer Next at once, and only the last one Send
    // (the two share their place).
    Tap("Back");
    EXPECT_EQ(Shown(), "Page03");
    EXPECT_TRUE(q->IsNextButtonActive());
    EXPECT_FALSE(q->IsTransmissionActive());
    Frames(2);
    Tap("Next");
    EXPECT_EQ(Shown(), "Page04");
    EXPECT_EQ(Data(), "ok");
    EXPECT_TRUE(q->IsTransmissionActive());
    EXPECT_FALSE(q->IsNextButtonActive());
    // Turning pages sends nothing; the answers leave only with Send.
    EXPECT_TRUE(Server().Answers().empty());
}

TEST_F(QuestionnaireTest, ADoubleTapOnNextTurnsOnePage) {
    Open(SAMPLE);
    StartAnswering();
    Tap("Toggle0");
    q->OnPageButton("Next");
    // No frame runs between the two calls, so the second must be ignored: page_number goes from 1
    // to 2 and not to 3.
    q->OnPageButton("Next");
    EXPECT_EQ(q->page_number, 2);
    Frames();
    q->OnPageButton("Unknown");
    EXPECT_EQ(q->page_number, 2);
}

TEST_F(QuestionnaireTest, TheAnswersReachTheServerAsTypedBeforeTheKeyIsStored) {
    Open(SAMPLE);
    // Characters with a meaning of their own in a form body. Sent without encoding, the first "&"
    // would end the field early and the rest would arrive as further fields, which the check for a
    // single field would show.
    const std::string typed = "a&b=c 100% 日本語です&";
    AnswerAll(typed);
    Tap("Send");
    EXPECT_EQ(Shown(), "PageSend");
    EXPECT_FALSE(q->IsTitleLabelActive());
    EXPECT_FALSE(q->IsBackButtonActive());
    EXPECT_FALSE(q->IsNextButtonActive());
    EXPECT_FALSE(q->IsTransmissionActive());
    ASSERT_TRUE(RunUntil([&] { return Shown() == "PageThanks"; }));

    auto answers = Server().Answers();
    ASSERT_EQ(answers.size(), 1u);
    // The pages' data joined with "&" in page order: "1" for the box, "1" for the radio choice,
    // then the text unchanged.
    EXPECT_EQ(answers[0]["answer"], "1&1&" + typed);
    auto requests = Server().Requests("answer");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(requests[0]["form"].size(), 1u) << "one form field";
    EXPECT_EQ(Prefs::Get(PrefKeys::QUESTIONNAIRE), 1);
    EXPECT_EQ(q->TitleLabel(), "Thanks!");
    EXPECT_EQ(q->LastWordingLabel(), "Your answers help us.");
    EXPECT_TRUE(q->IsTitleLabelActive());

    Tap("BtnThanksClose");
    EXPECT_FALSE(q->IsActive());
    EXPECT_FALSE(Active("BtnQuestionnaire"));
    // With the key stored the panel refuses to open, even in the same run and with its pages still
    // built.
    q->SetIsActive(true);
    EXPECT_FALSE(q->IsActive());
}

TEST_F(QuestionnaireTest, AFailedSendSaysSoStoresNothingAndCanBeTriedAgain) {
    Open(SAMPLE);
    AnswerAll("hello");
    // The fault answers one request only, so the first Send fails and the second try goes through
    // without a change to the server.
    ASSERT_TRUE(Server().SetFault("answer", "error", "&value=503&times=1"));
    Tap("Send");
    ASSERT_TRUE(RunUntil([&] { return Active("Failed"); }));
    EXPECT_EQ(Shown(), "PageSend");
    EXPECT_FALSE(Active("Sending"));
    EXPECT_FALSE(Prefs::Has(PrefKeys::QUESTIONNAIRE));
    EXPECT_TRUE(Logged("the answers were not sent"));
    EXPECT_TRUE(Server().Answers().empty());

    Tap("BtnSendAgain");
    ASSERT_TRUE(RunUntil([&] { return Shown() == "PageThanks"; }));
    EXPECT_EQ(Prefs::Get(PrefKeys::QUESTIONNAIRE), 1);
    auto answers = Server().Answers();
    // One entry and not two: the failed try left nothing on the server, and the second try sent
    // the same answers again in full.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["answer"], "1&1&hello");
}

TEST_F(QuestionnaireTest, WithoutAClosingLineEveryLineIsAQuestionAndThanksArePlain) {
    Open("タイトル/T\nアンケート/オン\nラジオボタン/One?/A,B\n入力スペース/Two?\n");
    ASSERT_TRUE(q->IsCreate());
    // With no closing line the last question must not be mistaken for one, so both lines after the
    // switch count.
    EXPECT_EQ(q->max_page, 2);
    Tap("BtnQuestionnaire");
    Tap("BtnAnswer");
    Frames();
    Tap("Toggle0");
    Tap("Next");
    Frames();
    Type("x");
    Tap("Send");
    ASSERT_TRUE(RunUntil([&] { return Shown() == "PageThanks"; }));
    EXPECT_EQ(q->TitleLabel(), "Thank you!");
    EXPECT_EQ(q->LastWordingLabel(), "Your answers have been sent.");
    EXPECT_EQ(Server().Answers()[0]["answer"], "1&x");
}

TEST_F(QuestionnaireTest, LaterHidesItUntilThePlayerComesBack) {
    Open(SAMPLE);
    StartAnswering();
    Tap("Toggle0");
    // Putting it off keeps the pages and page_number and stores no key, which is why the title
    // button comes back and the tap below returns to Page02 and not to the title page.
    q->OnLaterAnswer();
    EXPECT_FALSE(q->IsActive());
    EXPECT_TRUE(Active("BtnQuestionnaire"));
    Frames(2);
    Tap("BtnQuestionnaire");
    EXPECT_EQ(Shown(), "Page02");  // where the player left it, the answer kept
    EXPECT_EQ(Data(), "1");
    EXPECT_TRUE(q->IsNextButtonActive());
    EXPECT_FALSE(Prefs::Has(PrefKeys::QUESTIONNAIRE));
}

TEST_F(QuestionnaireTest, NoThanksStoresTheKeyAndOffersItNoMore) {
    Open(SAMPLE);
    Tap("BtnQuestionnaire");
    Tap("BtnNoAnswer");
    EXPECT_FALSE(q->IsActive());
    EXPECT_FALSE(Active("BtnQuestionnaire"));
    // A refusal stores the same value as sent answers do, so a later start treats the two alike.
    EXPECT_EQ(Prefs::Get(PrefKeys::QUESTIONNAIRE), 1);
    q->SetIsActive(true);
    EXPECT_FALSE(q->IsActive());
    EXPECT_TRUE(Server().Answers().empty());
}

}  // namespace
