// The platform's web view panel: loading through the app's web client with its notifications,
// the page title, the panel's visibility, and opening addresses in the browser without a shell.
#include <gtest/gtest.h>

#include "ads/MyWebview.h"
#include "ads/ServerFixture.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/UIButton.h"
#include "platform/scene/UILabel.h"
#include "platform/scene/UIPanel.h"
#include "platform/scene/UISprite.h"
#include "platform/services/WebView.h"
#include "support/RecordingProgram.h"

namespace {

using namespace adcfg_test;
using platform::WebView;

// The parent is offset and scaled by 2 so that the frame test can tell whether both are applied to
// the web view's widget.
constexpr const char* SCENE = R"SCN(
node "Holder" layer=ui pos=(100, 50, 0) scale=(2, 2, 1) {
    node "Web" pos=(10, -20, 0) {
        WebView
        UISprite width=300 height=400
    }
}
)SCN";

class WebViewTest : public SuiteServerFixture<false> {
protected:
    void SetUp() override {
        SuiteServerFixture::SetUp();
        // A fatal failure in the base SetUp does not stop this function, so it is checked before
        // the scene is loaded.
        if (HasFatalFailure()) return;
        Load(SCENE);
        view = Obj("Web")->GetComponent<WebView>();
        // All three listeners write to one list, so the tests can check the order of notifications
        // as well as their content.
        view->OnPageStarted.Add(
            [this](WebView&, const std::string& url) { events.push_back("started " + url); });
        view->OnPageFinished.Add([this](WebView&, int code, const std::string&) {
            events.push_back("finished " + std::to_string(code));
        });
        view->OnPageErrorReceived.Add([this](WebView&, int code, const std::string&) {
            events.push_back("error " + std::to_string(code));
        });
    }
    std::string Page() const { return server_->HttpRoot() + "privacy.html"; }
    // Waits for the load to end, then runs two more frames so that the labels and events are up to
    // date. If the load never ends, the frames are skipped and the result is false.
    bool Settle() {
        return RunUntil([this] { return !view->IsLoading(); }) && (Frames(2), true);
    }
    std::string Label(const char* name) {
        return view->Panel()
            ->FindPath(std::string("Page/") + name)
            ->GetComponent<platform::UILabel>()
            ->text;
    }

    WebView* view = nullptr;
    std::vector<std::string> events;
};

TEST_F(WebViewTest, LoadReportsStartedThenFinishedAndShowsTitleAndAddress) {
    view->Load(Page());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(events, (std::vector<std::string>{"started " + Page(), "finished 200"}));
    EXPECT_EQ(view->Title(), "Privacy policy (development copy)");
    EXPECT_EQ(Label("Title"), "Privacy policy (development copy)");
    EXPECT_EQ(Label("Address"), Page());
    EXPECT_EQ(server_->Requests("privacy").size(), 1u);
}

// Addresses with other schemes are refused before a load starts, so they give an error without
// "started". A closed port gives "started" and then -1, while a server's refusal gives its HTTP
// status.
TEST_F(WebViewTest, FailuresReportErrorsWithTheirCode) {
    struct Case {
        std::string url;
        std::vector<std::string> events;
    } cases[] = {
        {server_->HttpRoot() + "no/such/page",
         {"started " + server_->HttpRoot() + "no/such/page", "error 404"}},
        {"http://127.0.0.1:1/", {"started http://127.0.0.1:1/", "error -1"}},
        {"file:///etc/passwd", {"error -1"}},
        {"javascript:alert(1)", {"error -1"}},
    };
    for (const auto& c : cases) {
        // The list is shared by the whole test, so each case starts with it empty.
        events.clear();
        view->Load(c.url);
        ASSERT_TRUE(Settle()) << c.url;
        EXPECT_EQ(events, c.events) << c.url;
        EXPECT_EQ(view->Title(), "") << c.url;
    }
}

// Stopping is neither a finish nor an error: after "started" nothing more is reported, though the
// load is over.
TEST_F(WebViewTest, StopEndsTheLoadWithoutANotification) {
    ASSERT_TRUE(server_->SetFault("privacy", "slow", "&value=3000"));
    view->Load(Page());
    Frames(2);
    view->Stop();
    Frames(10);
    EXPECT_EQ(events, (std::vector<std::string>{"started " + Page()}));
    EXPECT_FALSE(view->IsLoading());
    ASSERT_TRUE(server_->Reset());
}

// Being shown and being visible are separate. The view remembers that it is shown while its owner
// is inactive, so the panel returns without another call to Show.
TEST_F(WebViewTest, PanelIsDrawnOnlyWhileShownAndItsOwnerIsActive) {
    view->Show();
    Frames();
    ASSERT_NE(view->Panel(), nullptr);
    EXPECT_TRUE(view->Panel()->ActiveSelf());
    Obj("Holder")->SetActive(false);
    Frames();
    EXPECT_FALSE(view->Panel()->ActiveSelf()) << "an inactive owner hides the page";
    Obj("Holder")->SetActive(true);
    Frames();
    EXPECT_TRUE(view->Panel()->ActiveSelf());
    view->Hide();
    Frames();
    EXPECT_FALSE(view->Panel()->ActiveSelf());

    // The fade lasts 0.4 seconds, so 12 frames, or 0.2 seconds, bring the alpha to half. One frame
    // changes it by about 0.04, so the 0.03 tolerance does not allow a whole frame of error.
    view->Show(true, 0.4f);
    Frames(12);  // 0.2 s
    EXPECT_NEAR(view->Panel()->GetComponent<platform::UIPanel>()->alpha, 0.5f, 0.03f);
    // The total is now 0.5 seconds, past the end of the fade, and the alpha must stay at exactly
    // 1.
    Seconds(0.3);
    EXPECT_FLOAT_EQ(view->Panel()->GetComponent<platform::UIPanel>()->alpha, 1.0f);
}

TEST_F(WebViewTest, FrameFollowsTheReferenceWidgetWithItsParents) {
    view->SetFrame(*Obj("Web")->GetComponent<platform::UISprite>());
    // Centre (100 + 2 * 10, 50 + 2 * -20), size 2 * (300, 400).
    platform::Rect f = view->Frame();
    // The frame is held by its corner, so half the size is taken from the centre: 120 - 300 and 10
    // - 400.
    EXPECT_FLOAT_EQ(f.x, 120 - 300);
    EXPECT_FLOAT_EQ(f.y, 10 - 400);
    EXPECT_FLOAT_EQ(f.w, 600);
    EXPECT_FLOAT_EQ(f.h, 800);
    view->Show();
    Frames();
    auto* page = view->Panel()->FindChild("Page");
    // The drawn page is placed by its centre again, so these are 120 and 10, not the frame's
    // corner.
    EXPECT_FLOAT_EQ(page->LocalPosition().x, 120);
    EXPECT_FLOAT_EQ(page->LocalPosition().y, 10);
    EXPECT_FLOAT_EQ(page->GetComponent<platform::UISprite>()->width, 600);
}

TEST_F(WebViewTest, ListenerMayRemoveItselfWhileCalled) {
    int calls = 0, id = 0;
    // The id is captured by reference and set when Add returns, well before the first call reads
    // it.
    id = view->OnPageFinished.Add([&](WebView& v, int, const std::string&) {
        ++calls;
        v.OnPageFinished.Remove(id);
    });
    // The second load would raise the count to 2 if the removal during the call had not taken
    // effect.
    for (int i = 0; i < 2; ++i) {
        view->Load(Page());
        ASSERT_TRUE(Settle());
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(view->OnPageFinished.Count(), 1u);  // the fixture's own listener
}

TEST_F(WebViewTest, DestroyingTheViewRemovesThePanel) {
    // The page answers late, so the view goes while its load is still under way.
    ASSERT_TRUE(server_->SetFault("privacy", "slow", "&value=3000"));
    view->Load(Page());
    Frames();
    platform::GameObject::Destroy(Obj("Web"));
    Frames(5);
    // The panel is an object of its own, apart from the view's node, so it has to be removed along
    // with the view.
    EXPECT_EQ(engine->Find("WebView:Web", false), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"started " + Page()}));
    ASSERT_TRUE(server_->Reset());
}

// The address holds characters that a shell would expand or split. It must arrive as one argument
// with not a character changed.
TEST_F(WebViewTest, BrowserGetsTheAddressAsItsOnlyArgumentNeverThroughAShell) {
    testing_support::RecordingProgram browser;
    platform::Config::App().Set("webview.browser", browser.Path().string());
    const std::string url = "https://example.test/a?b=1;touch${IFS}/tmp/x&c='$(id)'|`id`";
    ASSERT_TRUE(WebView::OpenInBrowser(url));
    EXPECT_EQ(browser.Arguments(), std::vector<std::string>{url});
}

// The scheme may be in any case, but a host is required, and spaces and line breaks are refused.
// "--help" would otherwise reach the browser as an option.
TEST_F(WebViewTest, OnlyHttpAndHttpsAddressesReachTheBrowser) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {{"http://example.test/", true},
                 {"HTTPS://Example.test/x?y#z", true},
                 {"https://127.0.0.1:8932/a", true},
                 {"ftp://example.test/", false},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"--help", false},
                 {"http://", false},
                 {"https:///path", false},
                 {"http://a b/", false},
                 {"http://a/\nb", false},
                 {"", false},
                 {"mailto:a@b.test", false}};
    testing_support::RecordingProgram browser;
    platform::Config::App().Set("webview.browser", browser.Path().string());
    for (const auto& c : cases) {
        EXPECT_EQ(WebView::IsOpenableUrl(c.url), c.ok) << c.url;
        // Only the refused addresses are passed on to OpenInBrowser, so the recorder must still be
        // empty at the end.
        if (!c.ok) {
            EXPECT_FALSE(WebView::OpenInBrowser(c.url)) << c.url;
        }
    }
    // A program started by mistake runs on its own, so it gets a moment to leave a trace before
    // the check.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(browser.Arguments(std::chrono::milliseconds(0)).empty());
}

// An address needs exactly one plain recipient, with text on both sides of a single "@" and no
// leading dash, comma or percent escape. Among the query fields tried, subject and body pass,
// while cc, bcc and attach do not.
TEST_F(WebViewTest, OnlyPlainMailtoAddressesReachTheMailProgram) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {{"mailto:support@quillon.example", true},
                 {"MAILTO:a@b.test?subject=%E8%84%B1verandroid_100", true},
                 {"mailto:", false},
                 {"mailto:nobody", false},
                 {"mailto:@b.test", false},
                 {"mailto:a@", false},
                 {"mailto:a@b@c", false},
                 {"mailto:-x@b.test", false},
                 {"mailto:a@b.test?subject=two words", false},
                 {"mailto:a@b.test\n", false},
                 // An address setting that carries its own query or another recipient.
                 {"mailto:a@b.test?attach=/etc/passwd?subject=report", false},
                 {"mailto:a@b.test?cc=x@y.test&subject=report", false},
                 {"mailto:a@b.test?subject=report&bcc=x@y.test", false},
                 {"mailto:a@b.test,x@y.test?subject=report", false},
                 {"mailto:a%40b.test?subject=report", false},
                 {"mailto:a@b.test?subject=report&body=details", true},
                 {"https://example.test/", false}};
    testing_support::RecordingProgram browser;
    platform::Config::App().Set("webview.browser", browser.Path().string());
    for (const auto& c : cases) {
        EXPECT_EQ(WebView::IsMailtoUrl(c.url), c.ok) << c.url;
        if (!c.ok) {
            EXPECT_FALSE(WebView::OpenMailComposer(c.url)) << c.url;
        }
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(browser.Arguments(std::chrono::milliseconds(0)).empty());
    // This has to come after the check that nothing was recorded, as the same recorder is used.
    // Mail goes through the configured browser program too, with %26 still encoded.
    const std::string mail = "mailto:a@b.test?subject=x%26y";
    ASSERT_TRUE(WebView::OpenMailComposer(mail));
    EXPECT_EQ(browser.Arguments(), std::vector<std::string>{mail});
}

// The fixture puts the configuration back after each test, so a browser set by another test does
// not count here.
TEST_F(WebViewTest, HeadlessEngineOpensNoBrowserUnlessOneIsSet) {
    EXPECT_FALSE(WebView::OpenInBrowser("https://example.test/"));
}

TEST_F(WebViewTest, TapOnThePageOpensItOnlyWithExternalLinks) {
    testing_support::RecordingProgram browser;
    platform::Config::App().Set("webview.browser", browser.Path().string());
    view->Load(Page());
    view->Show();
    ASSERT_TRUE(Settle());
    Tap("Page");
    // Gives a browser opened by mistake time to record its argument before the list is checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(browser.Arguments(std::chrono::milliseconds(0)).empty());
    view->open_links_externally = true;
    Tap("Page");
    EXPECT_EQ(browser.Arguments(), std::vector<std::string>{Page()});
}

TEST_F(WebViewTest, MyWebviewLoadsItsAddressAndMayAlwaysClose) {
    Load(R"SCN(
node "Other" layer=ui { WebView  UISprite width=300 height=300 }
node "Holder" { MyWebview webview=@Other }
)SCN",
         "Plain");
    auto* my = Obj("Holder")->GetComponent<ads::MyWebview>();
    auto* other = Obj("Other")->GetComponent<WebView>();
    bool vetoed = false;
    Frames();  // the component subscribes when it starts
    my->setUrl(Page());
    my->CreateWebview();
    other->Show();
    // The fixture's Settle watches the view of the first scene, so this wait has to name the other
    // view itself.
    ASSERT_TRUE(RunUntil([&] { return !other->IsLoading(); }));
    EXPECT_EQ(other->Title(), "Privacy policy (development copy)");
    // Subscribed after MyWebview, so it sees the answer MyWebview left behind. Here that must
    // still be true.
    other->OnShouldClose.Add([&](WebView&, bool& close) { vetoed = !close; });
    EXPECT_TRUE(other->RequestClose());
    EXPECT_FALSE(vetoed);
    EXPECT_FALSE(other->IsShown());
}

// ExtractTitle needs no view or engine, so this is a plain TEST. Entities are decoded, an unknown
// one stays as written, and runs of whitespace shrink to one space. A longer tag name or a missing
// end tag gives no title.
TEST(WebViewTitle, FirstTitleDecodedAndCollapsed) {
    struct Case {
        const char* html;
        const char* title;
    } cases[] = {
        {"<html><head><title>More escapes</title></head>", "More escapes"},
        {"<TITLE lang=\"en\">\n  Rock &amp; Roll\t&lt;3  </TITLE>", "Rock & Roll <3"},
        {"<title>&#x41;&#66;&middot;&bogus;</title>", "AB\xC2\xB7&bogus;"},
        {"<title>\xE8\x84\xB1\xE5\x87\xBA</title><title>second</title>",
         "\xE8\x84\xB1\xE5\x87\xBA"},
        {"<titles>no</titles>", ""},
        {"<title>never closed", ""},
        {"no title at all", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WebView::ExtractTitle(c.html), c.title) << c.html;
    // A title is cut to 200 characters, so 500 become 200.
    EXPECT_EQ(
        platform::Utf8Length(WebView::ExtractTitle("<title>" + std::string(500, 'x') + "</title>")),
        200u);
}

}  // namespace

TEST_F(WebViewTest, ACardPageShowsItsCardsAndEachTapOpensItsOwnLink) {
    testing_support::RecordingProgram browser;
    platform::Config::App().Set("webview.browser", browser.Path().string());
    view->open_links_externally = true;
    view->Load(Page());
    view->Show();
    ASSERT_TRUE(Settle());
    // The second card's link is not a web address. The card must still appear with its title but
    // must not react to taps.
    view->ShowCards("Our games", {{"One", "first", "jisha_game_clock", "https://games.example/1"},
                                  {"Two", "", "jisha_game_train", "javascript:alert(1)"}});
    Frames();
    EXPECT_EQ(Label("Title"), "Our games");
    EXPECT_EQ(Label("Address"), "") << "a page of cards, not an address";
    std::vector<std::string> titles;
    for (auto& card : view->Panel()->FindPath("Page/Cards")->Children())
        titles.push_back(card->FindChild("CardTitle")->GetComponent<platform::UILabel>()->text);
    EXPECT_EQ(titles, (std::vector<std::string>{"One", "Two"}));
    Tap("Card");  // the first: its link, not the page's address
    EXPECT_EQ(browser.Arguments(), std::vector<std::string>{"https://games.example/1"});
    const auto& cards = view->Panel()->FindPath("Page/Cards")->Children();
    ASSERT_EQ(cards.size(), 2u);
    // Taps are found through the collider, so a card without one cannot open anything.
    EXPECT_EQ(cards[1]->GetComponent<platform::BoxCollider2D>(), nullptr)
        << "a link that is no web address leaves its card inert";
    view->Load(Page());
    EXPECT_TRUE(view->Cards().empty()) << "a new load drops the cards";
}
