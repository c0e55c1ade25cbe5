// Fields declared with ESCAPE_FIELD (declaration and registration in one line) and node
// references resolved by name.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/scene/Reflection.h"
#include "platform/scene/UILabel.h"
#include "support/EngineFixture.h"

using namespace platform;
using testing_support::EngineFixture;

namespace {

class Holder : public Component {
    ESCAPE_COMPONENT(Holder)
public:
    ESCAPE_FIELD(GameObject*, target);
    ESCAPE_FIELD(std::vector<GameObject*>, parts);
    ESCAPE_FIELD(int, count, 7);
    ESCAPE_FIELD(UILabel*, label);
    int not_a_field = 0;

    int Secret() const { return secret; }

private:
    ESCAPE_FIELD(int, secret);  // private fields are bound too
};

ESCAPE_REGISTER_COMPONENT(Holder, Component) {}

// Adds fields of its own; the base's stay the base's.
class WiderHolder : public Holder {
    ESCAPE_COMPONENT(WiderHolder)
public:
    ESCAPE_FIELD(std::string, title, "untitled");
    float legacy = 0;  // registered the older way, beside the declared fields
};

ESCAPE_REGISTER_COMPONENT(WiderHolder, Holder) {
    type.Field("legacy", &WiderHolder::legacy);
}

// Declares no field: it must not take over the base's declared fields as its own.
class PlainHolder : public Holder {
    ESCAPE_COMPONENT(PlainHolder)
};

ESCAPE_REGISTER_COMPONENT(PlainHolder, Holder) {}

std::vector<std::string> OwnFields(const TypeInfo& type) {
    std::vector<std::string> names;
    for (const FieldInfo& f : type.fields) names.push_back(f.name);
    return names;
}

}  // namespace

class DeclaredField : public EngineFixture {
protected:
    // The first error's formatted line, or "" when the text loads.
    std::string FirstError(const std::string& text) {
        std::vector<SceneError> errors;
        if (engine->LoadSceneFromText("Broken", text, false, &errors)) return "";
        return errors.empty() ? "(failed without an error)" : errors[0].Format();
    }
};

TEST_F(DeclaredField, RegistersEachTypesOwnFieldsInDeclarationOrder) {
    EXPECT_EQ(OwnFields(Holder::StaticType()),
              (std::vector<std::string>{"target", "parts", "count", "label", "secret"}));
    EXPECT_EQ(OwnFields(WiderHolder::StaticType()), (std::vector<std::string>{"title", "legacy"}));
    EXPECT_TRUE(OwnFields(PlainHolder::StaticType()).empty());
    EXPECT_NE(PlainHolder::StaticType().FindField("count"), nullptr);  // found on the base
    EXPECT_EQ(Holder::StaticType().FindField("not_a_field"), nullptr);
    EXPECT_EQ(Holder::StaticType().FindField("label")->type_name,
              "reference to a node with UILabel");
}

TEST_F(DeclaredField, BindsFromTheSceneAndKeepsDefaultsOfFieldsNotGiven) {
    Load(R"SCN(
node A {
    WiderHolder target=@A/B parts=[@A, @A/B] label=@A/Text secret=5 legacy=2.5
    PlainHolder count=3
    node B { }
    node Text layer=ui { UILabel text="hi" }
}
)SCN");
    auto& comps = Obj("A")->Components();
    auto* wide = dynamic_cast<WiderHolder*>(comps[0].get());
    auto* plain = dynamic_cast<PlainHolder*>(comps[1].get());
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(wide->target, Obj("A/B"));
    EXPECT_EQ(wide->parts, (std::vector<GameObject*>{Obj("A"), Obj("A/B")}));
    EXPECT_EQ(wide->label, Obj("A/Text")->GetComponent<UILabel>());
    EXPECT_EQ(wide->Secret(), 5);
    EXPECT_FLOAT_EQ(wide->legacy, 2.5f);
    EXPECT_EQ(wide->count, 7);
    EXPECT_EQ(wide->title, "untitled");
    EXPECT_EQ(plain->count, 3);
    EXPECT_EQ(plain->target, nullptr);
}

// --- References by name -----------------------------------------------------------------------

namespace {
// Two roots; "Lid", "Leaf" and "Deep" are unique below them, "Twin" and "Dup" are not.
constexpr const char* WORLD = R"SCN(
node Room {
    node Box { node Lid { } }
    node Shelf { node Row { node Leaf { } } node Dup { } node Twin { } }
    node Text layer=ui { UILabel text="x" }
}
node Twin { node Deep { } node Dup { } }
)SCN";
}  // namespace

TEST_F(DeclaredField, ReferenceWhoseFirstStepIsNoRootStartsAtTheNodeOfThatName) {
    struct Case {
        const char* ref;
        const char* expected;  // the path of the node bound
    };
    const Case cases[] = {
        {"Leaf", "Room/Shelf/Row/Leaf"},
        {"Box/Lid", "Room/Box/Lid"},
        {"Row/Leaf", "Room/Shelf/Row/Leaf"},
        // A root of the name wins over a deeper node of the same name, as paths always did.
        {"Twin", "Twin"},
        {"Twin/Deep", "Twin/Deep"},
        {"Room/Shelf/Dup", "Room/Shelf/Dup"},
    };
    for (const Case& c : cases) {
        Load(std::string(WORLD) + "node Probe { Holder target=@" + c.ref + " }");
        auto* holder = Obj("Probe")->GetComponent<Holder>();
        ASSERT_NE(holder->target, nullptr) << c.ref;
        EXPECT_EQ(holder->target->Path(), c.expected) << c.ref;
    }
    Load(std::string(WORLD) + "node Probe { Holder label=@Text parts=[@Lid, @Leaf] }");
    auto* holder = Obj("Probe")->GetComponent<Holder>();
    EXPECT_EQ(holder->label, Obj("Room/Text")->GetComponent<UILabel>());
    ASSERT_EQ(holder->parts.size(), 2u);
    EXPECT_EQ(holder->parts[1]->Path(), "Room/Shelf/Row/Leaf");
}

TEST_F(DeclaredField, ReferenceErrorsNameFileLineNodeAndField) {
    struct Case {
        const char* binding;
        const char* message;
    };
    const Case cases[] = {
        {"target=@Nowhere",
         "Broken:9: node 'Probe' field 'Holder.target': no node at path 'Nowhere', and no node is "
         "named 'Nowhere'"},
        {"target=@Dup", "2 nodes are named 'Dup' (Room/Shelf/Dup, Twin/Dup); give a path"},
        {"parts=[@Leaf, @Dup/X]", "field 'Holder.parts[1]': 'Dup/X': 2 nodes are named 'Dup'"},
        {"target=@Box/Missing", "no node 'Missing' under 'Room/Box'"},
        {"target=@Room/Missing", "no node 'Missing' under 'Room'"},
        {"label=@Lid", "node 'Room/Box/Lid' has no UILabel"},
    };
    for (const Case& c : cases) {
        std::string error =
            FirstError(std::string(WORLD) + "node Probe {\n    Holder " + c.binding + "\n}\n");
        EXPECT_NE(error.find(c.message), std::string::npos) << c.binding << "\n=> " << error;
    }
}
