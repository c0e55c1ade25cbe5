// Scenes made of parts: extends of what a fragment made, instances of prefabs with overrides,
// and the collider that takes its picture's size. The fragments and prefabs are the small files
// of tests/fixtures/compose/scenes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SpriteRenderer.h"
#include "platform/scene/Tween.h"
#include "support/EngineFixture.h"

using namespace platform;
using testing_support::EngineFixture;

namespace {

// Holds node references, so a test can see which object a reference written in a scene or prefab
// ended up pointing at. The pointers start null, so one that equals a node after a load was filled
// in by that load.
class ComposeProbe : public Component {
    ESCAPE_COMPONENT(ComposeProbe)
public:
    GameObject* label = nullptr;
    GameObject* other = nullptr;
    std::vector<GameObject*> refs;
};
// The names registered here are the ones scene text uses, as in 'add ComposeProbe other=@.', so
// renaming one also means changing the scenes that write it.
ESCAPE_REGISTER_COMPONENT(ComposeProbe, Component) {
    type.Field("label", &ComposeProbe::label)
        .Field("other", &ComposeProbe::other)
        .Field("refs", &ComposeProbe::refs);
}

class SceneCompose : public EngineFixture {
protected:
    // The assets directory is set after the base SetUp, so this is the value in force when a test
    // loads. Paths such as "fragments/room.frag" are then found under the fixture's scenes
    // directory.
    void SetUp() override {
        EngineFixture::SetUp();
        Paths::SetAssetsDir(std::filesystem::path(ESCAPE_SOURCE_DIR) / "tests/fixtures/compose");
    }
    // Every message of a load that must fail, one per line.
    std::string ErrorsOf(const std::string& text) {
        // Joining the messages lets a case search for its own one wherever it comes among them. A
        // load that reports nothing gives an empty text, in which no expected message is found, so
        // a missing error fails the case too.
        std::string all;
        for (auto& e : LoadErrors(text)) all += e.Format() + "\n";
        return all;
    }
    template <class T>
    T* Comp(const std::string& path) {
        // Null stands both for a missing node and for a node without that component.
        GameObject* o = Obj(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
};

}  // namespace

// --- extend --------------------------------------------------------------------------------------

TEST_F(SceneCompose, ExtendChangesWhatAFragmentMadeAndAddsToIt) {
    // Covers both ways to change a component, the dotted 'BoxCollider.enabled' on the extend's own
    // line and a block in its body, and both ways to add, 'add' for a component and 'node' for a
    // child. A component in the body without 'add' must already be on the node.
    Load(R"SCN(
include "fragments/room.frag"
extend @Room/Door pos=(4, 0, 0) BoxCollider.enabled=false {
    SpriteRenderer sprite="door_open" color=#ffffff00
    add TweenAlpha from=0 to=1 duration=1
    add ComposeProbe other=@.
    node Knob pos=(0.5, 0, -0.1) { SpriteRenderer sprite="knob" }
}
extend @Room/Lamp active=true
extend @Room/Door/Knob scale=2
)SCN");
    GameObject* door = Obj("Room/Door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->LocalPosition(), (Vec3{4, 0, 0}));
    auto* sprite = door->GetComponent<SpriteRenderer>();
    EXPECT_EQ(sprite->sprite, "door_open");
    // The last two digits of #ffffff00 are the alpha, so it comes out as 0.
    EXPECT_EQ(sprite->color.a, 0);
    EXPECT_EQ(sprite->size, (Vec2{2, 3})) << "a field the extend does not name stays";
    auto* collider = door->GetComponent<BoxCollider>();
    EXPECT_FALSE(collider->enabled);
    // The door ends with its SpriteRenderer and BoxCollider from the fragment plus the added
    // TweenAlpha and ComposeProbe. A block that made a second SpriteRenderer instead of changing
    // the first would give 5.
    EXPECT_EQ(door->Components().size(), 4u) << "changed in place, two added";
    EXPECT_NE(door->GetComponent<TweenAlpha>(), nullptr);
    EXPECT_EQ(door->GetComponent<ComposeProbe>()->other, door) << "@. is the extended node";
    // A later extend reaches what an earlier one added.
    ASSERT_NE(Obj("Room/Door/Knob"), nullptr);
    // A single number for scale goes to all three axes.
    EXPECT_EQ(Obj("Room/Door/Knob")->LocalScale(), (Vec3{2, 2, 2}));
    EXPECT_TRUE(Obj("Room/Lamp")->ActiveSelf());
    // The fragment's own extend applies too.
    EXPECT_EQ(Obj("Room/Shelf")->LocalScale(), (Vec3{3, 3, 3}));
}

TEST_F(SceneCompose, ExtendsApplyOnceTheWholeFileIsReadInTheOrderWritten) {
    // The extends run in this order: Lamp active, Shelf scale 5, the fragment's own Shelf scale 3,
    // lamp_on, lamp_bright. The first two name nodes that do not exist yet when their lines are
    // read, so they can only work if extends wait until all nodes are known.
    Load(R"SCN(
extend @Room/Lamp active=true
extend @Room/Shelf scale=5
include "fragments/room.frag"
extend @Room/Lamp SpriteRenderer.sprite="lamp_on"
extend @Room/Lamp SpriteRenderer.sprite="lamp_bright"
)SCN");
    EXPECT_TRUE(Obj("Room/Lamp")->ActiveSelf()) << "written before the include that makes it";
    EXPECT_EQ(Comp<SpriteRenderer>("Room/Lamp")->sprite, "lamp_bright") << "the later one wins";
    // The fragment's extend stands where the include does: after this scene's first two.
    EXPECT_EQ(Obj("Room/Shelf")->LocalScale(), (Vec3{3, 3, 3}));
}

// Each bad line is loaded in a scene of its own, so one error cannot hide another. The messages
// are matched as parts of the whole output, which is why some of them stop before the sentence
// ends.
TEST_F(SceneCompose, ABadExtendNamesItsOwnFileLineAndTheNodesPath) {
    struct Case {
        const char* extend;  // written on line 3, after the include
        const char* message;
    };
    // The cases go from a wrong path, through wrong fields, values and components, to keywords
    // standing where they are not allowed. Where the node is known, the message gives its full
    // path, 'Room/Door', although the node was made in the fragment and the fault is in the
    // extend.
    const Case cases[] = {
        {"extend @Room/Nope active=false", "Broken:3: node 'Room/Nope': no node at this path"},
        {"extend @Room/Door SpriteRenderer.nothing=1",
         "Broken:3: node 'Room/Door' field 'SpriteRenderer.nothing': unknown field"},
        {"extend @Room/Door { SpriteRenderer sprite=3 }",
         "Broken:3: node 'Room/Door' field 'SpriteRenderer.sprite': expected a quoted text, got 3"},
        {"extend @Room/Door wobble=1", "Broken:3: node 'Room/Door' field 'wobble': unknown node"},
        {"extend @Room/Door active=(1, 2)",
         "Broken:3: node 'Room/Door' field 'active': expected true or false"},
        {"extend @Room/Lamp { BoxCollider enabled=false }",
         "Broken:3: node 'Room/Lamp': the node has no BoxCollider to change (write 'add "
         "BoxCollider' for a new one)"},
        {"extend @Room/Door { add Nothing }", "Broken:3: node 'Room/Door': unknown component"},
        {"extend @Room { node Door { } }",
         "Broken:3: node 'Room': the node already has a child 'Door'"},
        {"extend @Room/Door { SpriteRenderer sprite=\"a\" sprite=\"b\" }",
         "Broken:3: node 'Room/Door': field 'SpriteRenderer.sprite' is given twice"},
        {"extend @./Room active=false", "Broken:3: an extend names its node by its path"},
        {"node A { extend @Room active=false }",
         "Broken:3: 'extend' stands at the top level of a scene or fragment"},
        {"node A { add SpriteRenderer }", "Broken:3: 'add' is for the body of an extend"},
        {"extend Room active=false", "Broken:3: 'extend' must be followed by the @path"},
    };
    for (const Case& c : cases) {
        std::string all =
            ErrorsOf(std::string("\ninclude \"fragments/room.frag\"\n") + c.extend + "\n");
        EXPECT_NE(all.find(c.message), std::string::npos) << c.extend << "\n=> " << all;
    }
    EXPECT_NE(ErrorsOf("node Two { SpriteRenderer  SpriteRenderer }\n"
                       "extend @Two SpriteRenderer.sprite=\"x\"")
                  .find("Broken:2: node 'Two': the node has 2 SpriteRenderer components; an "
                        "extend cannot tell which one to change"),
              std::string::npos);
    // Room came from a sound include in the scenes above, yet it must be absent: one bad extend
    // rejects the whole scene, not just its own change.
    EXPECT_EQ(Obj("Room"), nullptr) << "nothing of a broken scene loads";
}

// --- instance ------------------------------------------------------------------------------------

TEST_F(SceneCompose, InstancesAreCopiesWithTheirOwnOverrides) {
    // Key_3 and Key_4 come from one prefab but override different things, so each check on one has
    // a counterpart on the other. An override written into the shared prefab instead of the copy
    // would show up there.
    Load(R"SCN(
node Panel {
    instance "prefabs/Key.scene" name=Key_3 pos=(3, 0, 0) SpriteRenderer.order=5
    instance "prefabs/Key.scene" name=Key_4 pos=(4, 0, 0) active=false {
        BoxCollider size=(1, 1, 0.2)
        add TweenAlpha from=1 to=0 duration=1
        node Shine { SpriteRenderer sprite="shine" }
    }
    instance "prefabs/Key.scene"
    instance "prefabs/Pad.scene" name=Pad pos=(0, -3, 0)
}
)SCN");
    GameObject* k3 = Obj("Panel/Key_3");
    GameObject* k4 = Obj("Panel/Key_4");
    ASSERT_NE(k3, nullptr);
    ASSERT_NE(k4, nullptr);
    EXPECT_EQ(k3->LocalPosition(), (Vec3{3, 0, 0}));
    EXPECT_EQ(k3->GetComponent<SpriteRenderer>()->order, 5);
    EXPECT_EQ(k4->GetComponent<SpriteRenderer>()->order, 1) << "the prefab's own value";
    EXPECT_FALSE(k4->ActiveSelf());
    EXPECT_EQ(k4->GetComponent<BoxCollider>()->size, (Vec3{1, 1, 0.2f}));
    // The size given to Key_4 must not reach Key_3, which keeps the size the prefab leads to.
    EXPECT_EQ(k3->GetComponent<BoxCollider>()->EffectiveSize(), (Vec3{2, 1, 0.1f}));
    EXPECT_NE(k4->GetComponent<TweenAlpha>(), nullptr);
    EXPECT_EQ(k3->GetComponent<TweenAlpha>(), nullptr) << "an override stays with its copy";
    EXPECT_NE(Obj("Panel/Key_4/Shine"), nullptr);
    EXPECT_EQ(Obj("Panel/Key_3/Shine"), nullptr);
    // A reference inside the prefab points into each copy.
    EXPECT_EQ(k3->GetComponent<ComposeProbe>()->label, Obj("Panel/Key_3/Label"));
    // Both labels are checked because a reference resolved once for the prefab would leave the two
    // copies pointing at the same Label.
    EXPECT_EQ(k4->GetComponent<ComposeProbe>()->label, Obj("Panel/Key_4/Label"));
    // Without a name the copy keeps the prefab's; a prefab may place prefabs.
    EXPECT_NE(Obj("Panel/Key"), nullptr);
    // These paths go through two prefabs: Pad is placed in Panel, and Key_0 and Key_1 are nodes of
    // the Pad. Their different sprites show that the two stay separate there too.
    EXPECT_EQ(Comp<SpriteRenderer>("Panel/Pad/Key_0")->sprite, "key");
    EXPECT_EQ(Comp<SpriteRenderer>("Panel/Pad/Key_1")->sprite, "key_red");
    // A scene's extend reaches into an instance.
    Load(R"SCN(
instance "prefabs/Pad.scene"
extend @Pad/Key_0/Label SpriteRenderer.sprite="zero"
)SCN");
    // The extend names Key_0's Label alone, so the Label of Key_1 must keep the prefab's sprite.
    EXPECT_EQ(Comp<SpriteRenderer>("Pad/Key_0/Label")->sprite, "zero");
    EXPECT_EQ(Comp<SpriteRenderer>("Pad/Key_1/Label")->sprite, "key_label");
}

TEST_F(SceneCompose, ABadInstanceIsAnErrorNamingItsFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"node A {\n  instance \"prefabs/None.scene\" name=X\n}",
         "Broken:2: prefab 'prefabs/None.scene' does not exist"},
        {"instance \"../prefabs/Key.scene\"", "Broken:1: instance '../prefabs/Key.scene' must be"},
        {"instance \"/etc/passwd\"", "Broken:1: instance '/etc/passwd' must be a path inside"},
        {"instance \"prefabs/Two.scene\"",
         "Broken:1: prefab 'prefabs/Two.scene' must hold one root node, it holds 2"},
        {"instance \"prefabs/Loop.scene\"",
         "prefabs/Loop.scene:2: instance 'prefabs//Loop.scene' includes itself"},
        {"node A {\n  instance \"prefabs/Key.scene\" name=K UIButton.is_enabled=false\n}",
         "Broken:2: node 'A/K': the node has no UIButton to change"},
        {"instance \"prefabs/Key.scene\" name=K SpriteRenderer.sprite=1",
         "Broken:1: node 'K' field 'SpriteRenderer.sprite': expected a quoted text, got 1"},
        {"instance \"prefabs/Key.scene\" name=(1, 2)",
         "Broken:1: an instance's name is a word or a quoted text"},
        {"instance prefabs/Key.scene", "Broken:1: 'instance' must be followed by a quoted file"},
    };
    for (const Case& c : cases) {
        std::string all = ErrorsOf(c.text);
        EXPECT_NE(all.find(c.message), std::string::npos) << c.text << "\n=> " << all;
    }
}

// --- defaults ------------------------------------------------------------------------------------

TEST_F(SceneCompose, AColliderWithoutASizeTakesItsPicturesSize) {
    // Only Own states a collider size, and it is smaller than its picture, so a hit in the outer
    // part of the picture would show that the picture's size had wrongly replaced it.
    Load(R"SCN(
node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node Wide pos=(0, 4, 0) { SpriteRenderer sprite="w" size=(4, 2)  BoxCollider }
node Bare pos=(0, -4, 0) { BoxCollider }
node Own pos=(0, 0, 0) { SpriteRenderer sprite="o" size=(4, 2)  BoxCollider size=(1, 1, 0.1) }
)SCN");
    struct Case {
        float x, y;  // world point
        const char* hit;
    };
    // Points lie just inside or outside half a size from the centre. Wide reaches x = 2 and y = 4
    // + 1 = 5, so (1.9, 4.9) hits while 2.1 and 5.1 miss; the 1-wide boxes end at 0.5, between
    // 0.45 and 0.55. The three boxes do not overlap in y, so a hit can only be the node meant.
    const Case cases[] = {
        {1.9f, 4.9f, "Wide"}, {2.1f, 4, ""},   {0, 5.1f, ""},  // 4 x 2 around (0, 4)
        {0.45f, -4, "Bare"},  {0.55f, -4, ""},                 // 1 x 1 without a picture
        {0.45f, 0, "Own"},    {0.55f, 0, ""},                  // its own size
    };
    for (const Case& c : cases) {
        // The world point is turned into a screen point and cast back through the camera, so the
        // collider is tested the way a pointer would reach it. No hit counts as the empty name.
        GameObject* hit = engine->Raycast3D(engine->WorldToScreen({c.x, c.y, 0}));
        EXPECT_EQ(hit ? hit->Name() : "", c.hit) << c.x << ", " << c.y;
    }
}
