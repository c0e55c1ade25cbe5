// Scene files that once crashed the loader, and the limits that keep any file from exhausting
// it: each gets a clear error naming its file and line, and nothing of it loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneFile.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using namespace platform;
using testing_support::EngineFixture;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// A record with a reference list inside it, so a case can bind references one level down, where
// the field path becomes 'LimitProbe.slot.refs'.
struct LimitSlot {
    std::vector<GameObject*> refs;
    static void Reflect(StructBuilder<LimitSlot>& b) { b.Field("refs", &LimitSlot::refs); }
};

// Offers one field for each kind of value the cases below misuse: a reference list, a record, an
// int, a float and an event.
class LimitProbe : public Component {
    ESCAPE_COMPONENT(LimitProbe)
public:
    std::vector<GameObject*> refs;
    LimitSlot slot;
    int count = 0;
    float speed = 0;
    Event on_poke;
    // Does nothing when called; it has to exist so that "LimitProbe.Poke" names a real method and
    // the event case fails for being given twice, not for an unknown target.
    void Poke() {}
};
ESCAPE_REGISTER_COMPONENT(LimitProbe, Component) {
    type.Field("refs", &LimitProbe::refs)
        .Field("slot", &LimitProbe::slot)
        .Field("count", &LimitProbe::count)
        .Field("speed", &LimitProbe::speed)
        .Field("on_poke", &LimitProbe::on_poke);
    type.Method("Poke", &LimitProbe::Poke);
}

// Builds the oversized inputs. The full size is reserved first, so texts of hundreds of thousands
// of characters are not copied again and again while they grow; a count of 0 gives an empty text.
std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

class SceneLimits : public EngineFixture {
protected:
    std::string ErrorsOf(const std::string& text) {
        std::string all;
        for (auto& e : LoadErrors(text)) all += e.Format() + "\n";
        return all;
    }
};

}  // namespace

// Reaching the end of this test is part of the result, since a crash on any input would end the
// run. Beyond that, each input must give its message, and the errors must stay bounded in number
// and length.
TEST_F(SceneLimits, InputsThatCrashedTheLoaderAreClearErrors) {
    struct Case {
        // Names the case in a failure, because the text itself can be 200000 characters long.
        const char* what;
        std::string text;
        const char* message;
    };
    // Much longer than the one-element list it follows, so a second binding would have to grow the
    // list.
    const std::string refs = "[@A, @A, @A, @A, @A, @A, @A, @A, @A, @A, @A, @A, @A, @A, @A, @A]";
    // The numbers sit just past what each type holds: 1e39 is above a float's largest value, about
    // 3.4e38, and 3000000000 is above a 32-bit int's 2147483647. The deep inputs are left
    // unclosed, as reading has to stop on the way in. With one node opened per line, the 65th is
    // the first past 64 levels, hence 'Broken:65'.
    const Case cases[] = {
        // A second binding of a list of references reallocated the list the first binding's
        // pending references were to be written into.
        {"list of references twice", "node A {\n  LimitProbe refs=[@A] refs=" + refs + "\n}",
         "Broken:2: node 'A' field 'LimitProbe.refs': given twice"},
        {"in a block", "node A {\n  LimitProbe {\n    refs=[@A]\n    refs=" + refs + "\n  }\n}",
         "Broken:4: node 'A' field 'LimitProbe.refs': given twice"},
        {"in a record", "node A {\n  LimitProbe slot={ refs=[@A] refs=" + refs + " }\n}",
         "Broken:2: node 'A' field 'LimitProbe.slot.refs': given twice in one record"},
        {"an event twice",
         "node A { LimitProbe on_poke=[\"LimitProbe.Poke\", "
         "\"LimitProbe.Poke\"] on_poke=\"LimitProbe.Poke\" }",
         "Broken:1: node 'A' field 'LimitProbe.on_poke': given twice"},
        {"a property twice", "node A pos=(1, 2) pos=(3, 4)",
         "Broken:1: node 'A' field 'pos': given twice"},
        // Literals longer than their type threw out of the parser.
        {"long colour", "node A {\n  SpriteRenderer color=#" + Repeat("f", 40) + "\n}",
         "Broken:2: a colour is #rrggbb or #rrggbbaa"},
        {"long number", "node A { LimitProbe count=1" + Repeat("0", 400) + " }",
         "Broken:1: '1000000000000000000000000000000000000000...' is not a number"},
        {"number past a float", "node A { LimitProbe speed=1e39 }",
         "Broken:1: node 'A' field 'LimitProbe.speed': the number 1e39 is out of range"},
        {"number past an int", "node A { LimitProbe count=3000000000 }",
         "Broken:1: node 'A' field 'LimitProbe.count': expected a whole number"},
        {"vector past a float", "node A pos=(1e300, 0, 0)", "Broken:1: node 'A' field 'pos'"},
        // Deep nesting and long runs of unexpected characters overflowed the stack.
        {"deep lists", "node A { LimitProbe refs=" + Repeat("[", 20000) + " }",
         "Broken:1: nested deeper than 64 levels"},
        {"deep records", "node A { LimitProbe slot=" + Repeat("{ refs = ", 20000) + " }",
         "Broken:1: nested deeper than 64 levels"},
        {"deep nodes", Repeat("node a {\n", 5000), "Broken:65: nested deeper than 64 levels"},
        {"unexpected characters", "node A { }\n" + Repeat("$", 200000),
         "Broken:2: too many errors; reading stopped"},
        {"control bytes", "node A { }\n\x01\x1b[2J", "Broken:2: unexpected character byte 0x01"},
        // A name as long as the file made a message as long as the file, each time it was named.
        {"long name", "node " + Repeat("n", 100000) + " { " + Repeat("T", 100000) + " }",
         "Broken:1: node 'nnnnnnnnnn"},
    };
    for (const Case& c : cases) {
        std::string all = ErrorsOf(c.text);
        EXPECT_NE(all.find(c.message), std::string::npos) << c.what << "\n=> " << all;
        auto errors = LoadErrors(c.text);
        // One more than the limit is allowed, which leaves room for the closing message that
        // reading stopped.
        EXPECT_LE(errors.size(), SceneFile::MAX_ERRORS + 1) << c.what;
        // The long names have 100000 characters, so staying under 1200 means a message quotes only
        // the start of what it names.
        for (auto& e : errors) EXPECT_LT(e.Format().size(), 1200u) << c.what;
    }
    // Most cases call their node A; none of them may have left it behind, not even where the
    // node's line was readable up to the fault.
    EXPECT_EQ(Obj("A"), nullptr);
}

// The include check compared spellings, so "a//b" included "a/b" again until memory ran out.
TEST_F(SceneLimits, IncludesAreKnownByTheFileNotItsSpelling) {
    Paths::SetAssetsDir(std::filesystem::path(ESCAPE_SOURCE_DIR) / "tests/fixtures/compose");
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"include \"fragments/loop.frag\"",
         "fragments/loop.frag:2: include 'fragments//loop.frag' includes itself"},
        {"include \"fragments/loop2.frag\"",
         "fragments/loop2.frag:2: include 'fragments/./loop2.frag' includes itself"},
    };
    for (const Case& c : cases) {
        std::string all = ErrorsOf(c.text);
        EXPECT_NE(all.find(c.message), std::string::npos) << c.text << "\n=> " << all;
    }
}

// Builds small files that multiply or nest when loaded, then checks that each limit stops its own
// case with its own message. The inputs are sized to pass one limit while staying under the others
// that could stop them first.
TEST_F(SceneLimits, WhatOneSceneReadsAndMakesIsBounded) {
    TempDir dir("escape-scene-limits");
    ASSERT_FALSE(dir.Path().empty());
    const auto scenes = dir.Path() / "scenes";
    Paths::SetAssetsDir(dir.Path());
    // Each level includes the next twice: 65535 files from sixteen small ones.
    for (int i = 0; i < 15; ++i)
        WriteFile(scenes / ("fragments/f" + std::to_string(i) + ".frag"),
                  "include \"fragments/f" + std::to_string(i + 1) + ".frag\"\n" +
                      "include \"fragments/f" + std::to_string(i + 1) + ".frag\"\n");
    WriteFile(scenes / "fragments/f15.frag", "node Leaf { }\n");
    // A fragment of a little under 1 MiB, included more often than 16 MiB allow.
    WriteFile(scenes / "fragments/big.frag", "node Big { }\n" + std::string(1000000, '\n'));
    // One byte over the limit for a single file.
    WriteFile(scenes / "fragments/huge.frag", std::string(SceneFile::MAX_FILE_BYTES + 1, '\n'));
    // Each prefab places ten of the next: a million nodes from six small files.
    for (int i = 0; i < 6; ++i) {
        std::string text = "node P" + std::to_string(i) + " {\n";
        for (int k = 0; k < 10; ++k)
            text += "  instance \"prefabs/P" + std::to_string(i + 1) + ".scene\" name=N" +
                    std::to_string(k) + "\n";
        // The closing brace is added here, after the ten instances. The chain P0 to P6 is only
        // seven files deep, well under the nesting limits, so it is the number of nodes that stops
        // it.
        WriteFile(scenes / ("prefabs/P" + std::to_string(i) + ".scene"), text + "}\n");
    }
    WriteFile(scenes / "prefabs/P6.scene", "node P6 { }\n");
    // Includes inside nodes inside includes: deeper than the nesting allows in 13 files.
    for (int i = 0; i < 15; ++i)
        WriteFile(scenes / ("fragments/d" + std::to_string(i) + ".frag"),
                  "node a { node b { node c { node d { node e { include \"fragments/d" +
                      std::to_string(i + 1) + ".frag\" } } } } }\n");
    // Each d file opens five nodes before its include, so d0 to d11 reach level 60 and the fifth
    // node of d12 would be level 65. That is the 13th file, still within the 16 allowed.
    WriteFile(scenes / "fragments/d15.frag", "node Bottom { }\n");
    // A chain of includes longer than 16 files.
    for (int i = 0; i < 20; ++i)
        WriteFile(scenes / ("fragments/c" + std::to_string(i) + ".frag"),
                  "include \"fragments/c" + std::to_string(i + 1) + ".frag\"\n");
    // The end of the chain is a valid file, so the length of the chain is the only thing wrong
    // with it.
    WriteFile(scenes / "fragments/c20.frag", "node End { }\n");

    struct Case {
        std::string text;
        const char* message;
    };
    // Counts one past a limit show where it lies. Sixteen copies of big.frag hold 16000208 bytes
    // and fit in 16 MiB, or 16777216; the 17th does not, and 20 are asked for. In the chain, c0 is
    // the first file and c15 the 16th, so the error stands at the include in c15. List indexes
    // start at 0, so refs[100000] is the 100001st reference.
    const Case cases[] = {
        {"include \"fragments/f0.frag\"", "more than 1000 files read for one scene"},
        {Repeat("include \"fragments/big.frag\"\n", 20),
         "the files of one scene are larger than 16 MiB together"},
        {"include \"fragments/huge.frag\"", "Broken:1: 'fragments/huge.frag' is larger than 4 MiB"},
        {"instance \"prefabs/P0.scene\"", "more than 20000 nodes in one scene"},
        {Repeat("node n { }\n", SceneFile::MAX_NODES + 1), "more than 20000 nodes in one scene"},
        {"node A { " + Repeat("LimitProbe ", SceneFile::MAX_COMPONENTS + 1) + "}",
         "more than 20000 components in one scene"},
        {"include \"fragments/d0.frag\"", "fragments/d12.frag:1: nested deeper than 64 levels"},
        {"include \"fragments/c0.frag\"",
         "fragments/c15.frag:1: includes and instances nested deeper than 16 files"},
        {"node R { }\n" + Repeat("extend @R scale=1\n", SceneFile::MAX_EXTENDS + 1),
         "more than 1000 extends in one scene"},
        {"node R { LimitProbe refs=[" + Repeat("@R, ", SceneFile::MAX_REFERENCES + 1) + "] }",
         "Broken:1: node 'R' field 'LimitProbe.refs[100000]': more than 100000 node references"},
    };
    for (const Case& c : cases) {
        std::string all = ErrorsOf(c.text);
        // The failure text shows only the first 80 characters, as some scenes here are very long.
        EXPECT_NE(all.find(c.message), std::string::npos) << c.text.substr(0, 80) << "\n=> " << all;
    }
    // Well inside the limits the same files load.
    Load("include \"fragments/f11.frag\"\ninstance \"prefabs/P3.scene\"");
    // Starting at f11 leaves four doublings, so 2 x 2 x 2 x 2 = 16 Leaf nodes from 31 file reads.
    EXPECT_NE(Obj("Leaf"), nullptr);
    // P3 makes 1 + 10 + 100 + 1000 = 1111 nodes, and this path is the last of the deepest ones. It
    // uses the names given by the instances, not the prefabs' own P4, P5 and P6.
    EXPECT_NE(Obj("P3/N9/N9/N9"), nullptr);
}

// Calls the parser directly, because the list it hands back cannot be seen through a load.
TEST_F(SceneLimits, AStoppedParseHandsOnNoNodes) {
    std::vector<SceneNodeDecl> nodes;
    std::vector<SceneError> errors;
    EXPECT_FALSE(SceneFile::Parse("node Fine { }\nnode A { LimitProbe refs=" + Repeat("[", 100),
                                  "Cut", (Paths::AssetsDir() / "scenes").string(), nodes, errors));
    // Fine was complete before the 100 open brackets passed 64 levels, but it must not be handed
    // on either: a caller gets the whole scene or nothing.
    EXPECT_TRUE(nodes.empty());
    ASSERT_FALSE(errors.empty());
}
