/*
 * Loads scene text into a test engine and checks what comes out: reflected fields of many kinds,
 * references between nodes, event bindings, error messages, and the moment at which scenes and
 * objects go away. Slot and Probe are there to be filled by the loader through the names they
 * register, and Probe also logs the bound calls it receives, so a test can invoke an event and
 * read who was called with what. Changes that wait for the end of the frame show only after
 * Frames().
 */
#include <gtest/gtest.h>

#include "platform/scene/BoxCollider.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/UIButton.h"
#include "platform/scene/UILabel.h"
#include "support/EngineFixture.h"

using namespace platform;
using testing_support::EngineFixture;

namespace {

enum class Mood { Calm, Angry };
// The parameter only selects the overload for this enum. The table is static because the returned
// span points into it after the call has ended.
std::span<const std::pair<Mood, const char*>> EnumNames(Mood) {
    static constexpr std::pair<Mood, const char*> names[] = {{Mood::Calm, "calm"},
                                                             {Mood::Angry, "angry"}};
    return names;
}

struct Slot {
    GameObject* obj = nullptr;
    std::string name;
    // A plain struct describes itself here instead of being registered as a component. The strings
    // are the keys that an entry such as {obj = none name = "second"} uses.
    static void Reflect(StructBuilder<Slot>& s) {
        s.Field("obj", &Slot::obj);
        s.Field("name", &Slot::name);
    }
};

// Every kind of field, and methods to bind events to.
class Probe : public Component {
    ESCAPE_COMPONENT(Probe)
public:
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    Vec3 where{};
    Color tint{};
    Mood mood = Mood::Calm;
    GameObject* other = nullptr;
    UILabel* text = nullptr;
    std::vector<Slot> slots;
    std::vector<int> numbers;
    Event on_poke;

    // Bound calls with their arguments, in the order they arrive. Neither this nor awake_calls is
    // registered as a field, so only the methods below change them.
    std::vector<std::string> calls;
    int awake_calls = 0;
    void Awake() override { ++awake_calls; }
    void Hit() { calls.push_back("Hit"); }
    void Add(int n) { calls.push_back("Add " + std::to_string(n)); }
    void Say(std::string s) { calls.push_back("Say " + s); }
};

ESCAPE_REGISTER_COMPONENT(Probe, Component) {
    // These strings are what scene text writes, and they come back in errors such as
    // 'Probe.count', so renaming one breaks both the scenes and the expected messages.
    type.Field("count", &Probe::count)
        .Field("speed", &Probe::speed)
        .Field("flag", &Probe::flag)
        .Field("label", &Probe::label)
        .Field("where", &Probe::where)
        .Field("tint", &Probe::tint)
        .Field("mood", &Probe::mood)
        .Field("other", &Probe::other)
        .Field("text", &Probe::text)
        .Field("slots", &Probe::slots)
        .Field("numbers", &Probe::numbers)
        .Field("on_poke", &Probe::on_poke);
    // The three cover a binding without an argument, with an integer and with a text.
    type.Method("Hit", &Probe::Hit).Method("Add", &Probe::Add).Method("Say", &Probe::Say);
}

}  // namespace

class SceneLoad : public EngineFixture {};

TEST_F(SceneLoad, BindsEveryFieldKindAndForwardReferences) {
    Load(R"SCN(
# the probe refers to nodes defined after it
node Root pos=(1, 2, 3) rot=(0, 0, 90) scale=2 {
    Probe count=3 speed=-1.5 flag=true label="a \"b\"" where=(1, 2) tint=#ff000080 mood=angry
    Probe {
        other = @Root/Later
        text = @./Text
        slots = [{obj = @Root/Later name = "first"}, {obj = none name = "second"}]
        numbers = [1, 2, 3]
        on_poke = ["Probe.Hit", "Probe.Add(7)", "Probe.Say(\"hello\")"]
    }
    node Text layer=ui { UILabel text="hi" alignment=center }
    node Later active=false
}
)SCN");
    GameObject* root = Obj("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->LocalPosition(), (Vec3{1, 2, 3}));
    // A single number for the scale applies to all three axes.
    EXPECT_EQ(root->LocalScale(), (Vec3{2, 2, 2}));
    auto& comps = root->Components();
    // Two components of one type may share a node and keep the order they were written in, which
    // the casts by index below rely on.
    ASSERT_EQ(comps.size(), 2u);
    auto* a = static_cast<Probe*>(comps[0].get());
    auto* b = static_cast<Probe*>(comps[1].get());
    EXPECT_EQ(a->count, 3);
    EXPECT_FLOAT_EQ(a->speed, -1.5f);
    EXPECT_TRUE(a->flag);
    EXPECT_EQ(a->label, "a \"b\"");
    EXPECT_EQ(a->where, (Vec3{1, 2, 0}));
    // The last two hex digits are the alpha: 0x80 is 128, so about 0.502 of full.
    EXPECT_NEAR(a->tint.a, 128 / 255.f, 1e-6);
    EXPECT_EQ(a->mood, Mood::Angry);
    EXPECT_EQ(b->other, Obj("Later"));
    // A path starting with @. begins at the probe's own node, and the type of the field decides
    // which component of the target is taken.
    EXPECT_EQ(b->text, Obj("Text")->GetComponent<UILabel>());
    ASSERT_EQ(b->slots.size(), 2u);
    EXPECT_EQ(b->slots[0].obj, Obj("Later"));
    EXPECT_EQ(b->slots[1].name, "second");
    EXPECT_EQ(b->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Obj("Text")->GetLayer(), Layer::UI);
    EXPECT_EQ(a->awake_calls, 1);
    // Untargeted bindings go to the first component of the type in the scene.
    b->on_poke.Invoke();
    EXPECT_EQ(a->calls, (std::vector<std::string>{"Hit", "Add 7", "Say hello"}));
}

TEST_F(SceneLoad, EveryErrorNamesFileNodeAndFieldAndNothingLoads) {
    Load("node Existing { }", "Before");
    auto errors = LoadErrors(R"SCN(
node A {
    Probe count=1.5 label=3 other=@Nowhere
    Unknown
    Probe { on_poke = "Probe.Missing" }
    Probe { on_poke = "Probe.Add(x)" }
    Probe { nothing = 1 }
}
node B wobble=1
)SCN");
    std::vector<std::string> lines;
    for (auto& e : errors) lines.push_back(e.Format());
    // Looks for a part of any message, so the checks depend neither on the order of the errors nor
    // on how many there are.
    auto has = [&](const std::string& part) {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("Broken:3: node 'A' field 'Probe.count': expected a whole number, got 1.5"))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("field 'Probe.label': expected a quoted text, got 3"));
    EXPECT_TRUE(has("field 'Probe.other': no node at path 'Nowhere'"));
    EXPECT_TRUE(has("Broken:4: node 'A': unknown component type 'Unknown'"));
    EXPECT_TRUE(has("component Probe has no bindable method 'Missing'"));
    EXPECT_TRUE(has("method Add takes an integer, got 'x'"));
    EXPECT_TRUE(has("field 'Probe.nothing': unknown field"));
    EXPECT_TRUE(has("Broken:9: node 'B' field 'wobble': unknown node property"));
    // The broken scene left the loaded one alone.
    EXPECT_EQ(engine->ActiveSceneName(), "Before");
    EXPECT_EQ(Obj("A"), nullptr);
}

TEST_F(SceneLoad, SyntaxErrorsCarryTheirLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"node A {\n  Probe label=\"open\n}",
         "Broken:2: text not closed before the end of the line"},
        {"node A {\n  node B {\n}", "Broken:1: '{' of node 'A' is not closed"},
        {"}\n", "Broken:1: '}' without a matching '{'"},
        {"node A {\n  Probe where=(1, x)\n}", "Broken:2: a vector holds numbers only"},
        {"Probe count=1", "Broken:1: component 'Probe' outside a node"},
        {"include \"../etc/passwd\"", "must be a path inside the scenes folder"},
        {"include \"fragments/none.frag\"", "included file 'fragments/none.frag' does not exist"},
    };
    for (const auto& tc : cases) {
        auto errors = LoadErrors(tc.text);
        std::string all;
        for (auto& e : errors) all += e.Format() + "\n";
        EXPECT_NE(all.find(tc.message), std::string::npos) << tc.text << "\n=> " << all;
    }
}

TEST_F(SceneLoad, ReplacingDestroysOldScenesButKeepsPersistentObjects) {
    Load("node Keep { }\nnode Gone { }", "First");
    Obj("Keep")->DontDestroyOnLoad();
    Load("node Other { }", "Second");
    EXPECT_EQ(Obj("Gone"), nullptr);
    EXPECT_NE(Obj("Keep"), nullptr);
    // An additive load leaves the scenes already there in place, and the active scene stays the
    // one before it.
    Load("node Extra { }", "Third", /*additive=*/true);
    EXPECT_EQ(engine->ActiveSceneName(), "Second");
    EXPECT_NE(Obj("Other"), nullptr);
    EXPECT_NE(Obj("Extra"), nullptr);
}

TEST_F(SceneLoad, LoadSceneWaitsForTheEndOfTheFrameAndAMissingSceneKeepsTheCurrentOne) {
    Load("node Here { }", "Current");
    // Only a request: the lookup of the name and its failure come with the end of the frame.
    engine->LoadScene("DoesNotExist");
    EXPECT_NE(Obj("Here"), nullptr);  // nothing happens before the frame ends
    Frames();
    EXPECT_EQ(engine->ActiveSceneName(), "Current");
    EXPECT_NE(Obj("Here"), nullptr);
}

TEST_F(SceneLoad, DestroyTakesEffectAtTheEndOfTheFrame) {
    Load("node Parent { node Child { Probe } }");
    // Fetched before the parent is destroyed, since a lookup no longer finds it afterwards. The
    // pointer must not be used once Frames() has run.
    GameObject* child = Obj("Child");
    GameObject::Destroy(Obj("Parent"));
    // Still a valid object during this frame, but no longer found.
    EXPECT_TRUE(child->IsDestroyed());
    EXPECT_EQ(Obj("Child"), nullptr);
    Frames();
    EXPECT_EQ(Obj("Parent"), nullptr);
    EXPECT_TRUE(engine->ActiveScene()->Roots().empty());
}
