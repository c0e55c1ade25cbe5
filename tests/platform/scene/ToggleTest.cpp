// Check boxes and radio groups: what a tap changes and notifies, in which order, and the rest
// after each change that swallows a second tap, as a button group's limiter does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/UIToggle.h"
#include "platform/scene/UIToggleGroup.h"
#include "support/EngineFixture.h"

namespace {

using platform::UIToggle;

// Each test drives toggles loaded from this scene and checks them three ways: the is_on flags,
// whether the mark objects are active, and the log in changes. SetUp loads the scene and then
// hooks a listener onto all four toggles, so the log holds notifications from the box and the
// radio buttons in one sequence. Frames() between taps lets the rest run out, so that the next tap
// counts.
constexpr const char* TOGGLE_SCENE = R"(
node UI layer=ui {
    node Box pos=(0, 600, 0) {
        UISprite width=100 height=100
        BoxCollider2D
        UIToggle checkmark=@UI/Box/Tick
        node Tick { UISprite width=80 height=80 depth=1 }
    }
    node Radio {
        UIToggleGroup
        node A pos=(-300, 0, 0) { UISprite width=100 height=100  BoxCollider2D  UIToggle group=@UI/Radio checkmark=@UI/Radio/A/Dot
            node Dot { UISprite width=40 height=40 depth=1 } }
        node B pos=(0, 0, 0) { UISprite width=100 height=100  BoxCollider2D  UIToggle group=@UI/Radio checkmark=@UI/Radio/B/Dot
            node Dot { UISprite width=40 height=40 depth=1 } }
        node C pos=(300, 0, 0) { UISprite width=100 height=100  BoxCollider2D  UIToggle group=@UI/Radio checkmark=@UI/Radio/C/Dot
            node Dot { UISprite width=40 height=40 depth=1 } }
    }
}
)";

class ToggleTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Load(TOGGLE_SCENE);
        for (const char* name : {"Box", "A", "B", "C"}) {
            UIToggle* t = Get(name);
            ASSERT_NE(t, nullptr) << name;
            // The sign is read from is_on when the notification arrives, so "Box+" also shows that
            // the flag had changed before the listener ran.
            t->on_change.AddListener(
                [this, t, name] { changes.push_back(std::string(name) + (t->is_on ? "+" : "-")); });
        }
    }
    UIToggle* Get(const char* name) { return Obj(name)->GetComponent<UIToggle>(); }
    // One digit per radio button in the order A, B, C: "001" means only C is on.
    std::string States() {
        std::string s;
        for (const char* name : {"A", "B", "C"}) s += Get(name)->is_on ? '1' : '0';
        return s;
    }
    std::vector<std::string> changes;
};

TEST_F(ToggleTest, ACheckBoxFlipsOnEveryTapAndShowsItsMark) {
    // The scene does not mark Tick inactive, so finding it hidden here shows that the mark follows
    // the toggle's off state before any tap.
    EXPECT_FALSE(Obj("Tick")->ActiveSelf());
    Tap("Box");
    EXPECT_TRUE(Get("Box")->is_on);
    EXPECT_TRUE(Obj("Tick")->ActiveSelf());
    Frames();
    Tap("Box");
    EXPECT_FALSE(Get("Box")->is_on);
    EXPECT_FALSE(Obj("Tick")->ActiveSelf());
    EXPECT_EQ(changes, (std::vector<std::string>{"Box+", "Box-"}));
}

TEST_F(ToggleTest, ASecondTapInTheSameOrNextFrameIsSwallowed) {
    UIToggle* box = Get("Box");
    box->Click();
    box->Click();
    EXPECT_TRUE(box->is_on);
    Frames();
    // One Frames() after a direct Click() is still too soon; the click after the second one is
    // taken.
    box->Click();
    EXPECT_TRUE(box->is_on);
    Frames();
    box->Click();
    EXPECT_FALSE(box->is_on);
    EXPECT_EQ(changes, (std::vector<std::string>{"Box+", "Box-"}));
}

TEST_F(ToggleTest, ADisabledToggleIgnoresTaps) {
    Get("Box")->is_enabled = false;
    Tap("Box");
    EXPECT_FALSE(Get("Box")->is_on);
    EXPECT_TRUE(changes.empty());
}

TEST_F(ToggleTest, ARadioGroupKeepsOneOnAndReportsTheOneTurnedOffFirst) {
    Tap("C");
    EXPECT_EQ(States(), "001");
    Frames();
    Tap("A");
    EXPECT_EQ(States(), "100");
    // Looked up under C because all three radio marks are named Dot.
    EXPECT_FALSE(Obj("C")->FindChild("Dot")->ActiveSelf());
    // Without this wait the next tap could be swallowed by the rest, and the check would pass
    // without testing the group's rule.
    Frames();
    Tap("A");  // the one that is on stays on, and nothing is reported
    EXPECT_EQ(States(), "100");
    EXPECT_EQ(changes, (std::vector<std::string>{"C+", "C-", "A+"}));
}

TEST_F(ToggleTest, AGroupThatAllowsNoneLetsTheChosenOneGo) {
    Obj("Radio")->GetComponent<platform::UIToggleGroup>()->allow_switch_off = true;
    Tap("B");
    Frames();
    Tap("B");
    EXPECT_EQ(States(), "000");
    EXPECT_EQ(changes, (std::vector<std::string>{"B+", "B-"}));
}

}  // namespace
