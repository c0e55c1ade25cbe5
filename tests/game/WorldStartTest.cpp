// The shared world as each stage starts it: the table of docs/adding-a-stage.md ("The shared
// world at the start of each stage"), one row per object and one column per stage. Each stage's
// column is checked twice: on the shared world with the lines that page gives the stage (so the
// lines a stage author copies are right), and on the stage's own scene once it is written.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "game/FrameworkFixture.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/UpscreenManager.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SpriteRenderer.h"
#include "platform/scene/Tween.h"

using framework_test::FrameworkFixture;
using platform::GameObject;
using platform::Vec2;
using platform::Vec3;

namespace {

// Width of every row in the table and the end of the parameter range below. A row with fewer cells
// still compiles: the rest become ANY, which CheckColumn skips, so give a new stage its cell in
// every row.
constexpr int STAGES = 7;

// What a player finds. Bits combine: "shown and tappable".
enum : unsigned {
    // Zero sets no bit, so the flag tests in CheckColumn cannot see it. It is compared with ==
    // there instead.
    ANY = 0,          // not reachable in that stage, or not the table's business
    // Means inactive in the hierarchy. The object must still exist under its path, because
    // CheckColumn asserts that before it looks at any flag.
    GONE = 1,         // not there at all
    SHOWN = 2,        // its picture drawn
    // Needs the object active while its sprite is missing, disabled or at zero alpha. This is what
    // tells it apart from GONE.
    NOT_DRAWN = 4,    // there, but its picture not drawn (another picture stands in for it)
    SEE_THROUGH = 8,  // there and drawn fully transparent, with a fade that brings it in
    // Separate from the drawing bits, so a cell may hold TAP alone, as the way on does. A cell
    // with neither TAP nor NO_TAP gets no tap check.
    TAP = 16,         // a tap on it, with its location or close-up in view, reaches it
    NO_TAP = 32,      // no tap on it reaches it
};

// What one object must look like in one stage. The constructor is implicit so that a row can mix
// bare flags such as SHOWN | TAP with the results of Picture and Turned.
struct Cell {
    Cell(unsigned s = ANY) : state(s) {}  // NOLINT: cells read as their state
    unsigned state = ANY;
    // Null means the sprite's name is not compared.
    const char* picture = nullptr;
    // Optional because 0 is a real expectation: the middle gear must stand at 0 in stage 1 and at
    // 36 from stage 2 on.
    std::optional<float> angle;  // about the view axis, degrees
};
// The flags passed in replace the default SHOWN and are not added to it. That is why the toolbox
// row spells out SHOWN | TAP.
Cell Picture(const char* name, unsigned s = SHOWN) {
    Cell c(s);
    c.picture = name;
    return c;
}
// As with Picture, passing flags drops the default SHOWN.
Cell Turned(float degrees, unsigned s = SHOWN) {
    Cell c(s);
    c.angle = degrees;
    return c;
}

// The path is what finds the object; the other text only labels a failure. Cells go by position,
// so a cell left out in the middle shifts all later stages by one.
struct Row {
    const char* what;
    const char* path;
    std::array<Cell, STAGES> stages;
};

// Stages:             1                2             3             4             5             6 7
const std::vector<Row>& Table() {
    // Built on the first call and kept, so the returned reference stays valid. Stage N is at index
    // N - 1: the strongbox is SHOWN | NO_TAP at index 5, which is stage 6, and GONE at index 6,
    // which is stage 7.
    static const std::vector<Row> rows = {
        // The clearing
        {"the ship",
         "World/Location0/Sc00_Ship",
         {GONE, GONE, GONE, GONE, SEE_THROUGH | NO_TAP, SHOWN | TAP, SHOWN | TAP}},
        {"the mended ship",
         "World/Location0/Sc00_Ship_Ready",
         {GONE, GONE, GONE, GONE, GONE, GONE, GONE}},
        // The cabin
        {"the machine",
         "World/Location1/Sc01_Machine",
         {SHOWN, NOT_DRAWN | TAP, NOT_DRAWN | TAP, NOT_DRAWN | TAP, NOT_DRAWN | TAP,
          NOT_DRAWN | TAP, NOT_DRAWN | TAP}},
        {"the machine turned",
         "World/Location1/Sc01_Machine_Turned",
         {GONE, SHOWN, SHOWN, SHOWN, SHOWN, SHOWN, SHOWN}},
        {"the gear in the room",
         "World/Location1/Sc01_Gear",
         {GONE, GONE, GONE, GONE, GONE, GONE, GONE}},
        {"the big gear up close",
         "Upscreen/Common/Sc01_Machine/Gear_00",
         {GONE, Turned(-108), Turned(-108), Turned(-108), Turned(-108), Turned(-108),
          Turned(-108)}},
        {"the middle gear up close",
         "Upscreen/Common/Sc01_Machine/Gear_01",
         {Turned(0), Turned(36), Turned(36), Turned(36), Turned(36), Turned(36), Turned(36)}},
        {"the small gear up close",
         "Upscreen/Common/Sc01_Machine/Gear_02",
         {Turned(0), Turned(-144), Turned(-144), Turned(-144), Turned(-144), Turned(-144),
          Turned(-144)}},
        {"the lever up",
         "Upscreen/Common/Sc01_Machine/Lever_Up",
         {SHOWN, GONE, GONE, GONE, GONE, GONE, GONE}},
        {"the lever down",
         "Upscreen/Common/Sc01_Machine/Lever_Down",
         {GONE, SHOWN, SHOWN, SHOWN, SHOWN, SHOWN, SHOWN}},
        {"the cabinet",
         "World/Location1/Sc01_Cabinet",
         {SHOWN, NOT_DRAWN | TAP, NOT_DRAWN | TAP, NOT_DRAWN | TAP, NOT_DRAWN | TAP,
          NOT_DRAWN | TAP, NOT_DRAWN | TAP}},
        {"the cabinet unlocked",
         "World/Location1/Sc01_Cabinet_Unlocked",
         {GONE, SHOWN, SHOWN, SHOWN, SHOWN, SHOWN, SHOWN}},
        {"the cabinet drawer",
         "Upscreen/Common/Sc01_Cabinet/Sc01_Drawer_Close",
         {SHOWN | NO_TAP, SHOWN | TAP, SHOWN | TAP, SHOWN | TAP, SHOWN | TAP, SHOWN | TAP,
          SHOWN | TAP}},
        {"the left cupboard",
         "Upscreen/Common/Sc01_BookShelf/Sc01_ShelfDoor_CloseLeft",
         {SHOWN | TAP, SHOWN | TAP, SHOWN | TAP, SHOWN | TAP, SHOWN | TAP, SHOWN | TAP,
          SHOWN | TAP}},
        {"the right cupboard",
         "Upscreen/Common/Sc01_BookShelf/Sc01_ShelfDoor_CloseRight",
         {SHOWN | TAP, SHOWN | NO_TAP, SHOWN | TAP, SHOWN | TAP, SHOWN | TAP, SHOWN | TAP,
          SHOWN | TAP}},
        {"the handle in the room",
         "World/Location1/Sc01_Handle",
         {GONE, GONE, SHOWN, SHOWN, SHOWN, SHOWN, SHOWN}},
        {"the handle up close",
         "Upscreen/Common/Sc01_BookShelf/Sc01_ShelfDoor_CloseRight/Sc01_Up_Handle",
         {GONE, GONE, SHOWN, SHOWN, SHOWN, SHOWN, SHOWN}},
        {"the box",
         "Upscreen/Common/Sc01_Box/Sc01_Box_Close",
         {SHOWN | TAP, SHOWN | NO_TAP, SHOWN | TAP, SHOWN | TAP, SHOWN | TAP, SHOWN | TAP,
          SHOWN | TAP}},
        {"the toolbox",
         "Upscreen/Common/Sc01_Toolbox/Sc01_Toolbox_Close",
         {Picture("up_sc01_toolbox_close", SHOWN | TAP),
          Picture("up_sc01_toolbox_close", SHOWN | TAP),
          Picture("up_sc01_toolbox_close", SHOWN | TAP),
          Picture("up_sc01_toolbox_close", SHOWN | TAP),
          Picture("up_sc01_toolbox_close", SHOWN | TAP),
          Picture("up_sc01_toolbox_close", SHOWN | NO_TAP),
          Picture("up_sc01_toolbox_unlocked", SHOWN | TAP)}},
        {"the toolbox's padlock",
         "Upscreen/Common/Sc01_Toolbox/Sc01_Toolbox_Close/Sc01_Lock",
         {TAP, TAP, TAP, TAP, TAP, TAP, GONE}},
        {"the toolbox in the room",
         "World/Location1/Sc01_Toolbox",
         {SHOWN, SHOWN, SHOWN, SHOWN, SHOWN, SHOWN, NOT_DRAWN}},
        {"the toolbox unlocked in the room",
         "World/Location1/Sc01_Toolbox_Unlocked",
         {GONE, GONE, GONE, GONE, GONE, GONE, SHOWN}},
        // The workshop, from stage 3
        {"the lens in the room",
         "World/Location3/Sc03_Lens",
         {ANY, ANY, GONE, GONE, SHOWN, SHOWN, SHOWN}},
        {"the lens up close",
         "Upscreen/Common/Sc03_Microscope/Lens",
         {ANY, ANY, GONE, GONE, SHOWN, SHOWN, SHOWN}},
        {"the desk drawer",
         "Upscreen/Common/Sc03_Desk/Sc03_Drawer_Close",
         {ANY, ANY, SHOWN | NO_TAP, SHOWN | TAP, SHOWN | TAP, SHOWN | TAP, SHOWN | TAP}},
        {"the desk's board",
         "Upscreen/Common/Sc03_Desk/Sc03_Pull_Close",
         {ANY, ANY, SHOWN | TAP, SHOWN | TAP, SHOWN | TAP, SHOWN | TAP, SHOWN | TAP}},
        {"the strongbox",
         "Upscreen/Common/Sc03_Box/Sc03_Box_Close",
         {ANY, ANY, SHOWN | TAP, SHOWN | TAP, SHOWN | TAP, SHOWN | NO_TAP, GONE}},
        {"the strongbox open",
         "Upscreen/Common/Sc03_Box/Sc03_Box_Open",
         {ANY, ANY, GONE, GONE, GONE, GONE, SHOWN | TAP}},
        {"the strongbox's buttons",
         "Upscreen/Common/Sc03_Box/Sc03_Button_00",
         {ANY, ANY, GONE, GONE, GONE, GONE, SHOWN}},
        {"the strongbox in the room",
         "World/Location3/Sc03_Box",
         {ANY, ANY, SHOWN, SHOWN, SHOWN, SHOWN, NOT_DRAWN}},
        {"the strongbox open in the room",
         "World/Location3/Sc03_Box_Opened",
         {ANY, ANY, GONE, GONE, GONE, GONE, SHOWN}},
        // The riverbank, from stage 3
        {"the shack",
         "World/Location4/Sc04_Shack",
         {ANY, ANY, SHOWN | TAP, SHOWN | TAP, SHOWN | TAP, NOT_DRAWN | TAP, NOT_DRAWN | TAP}},
        {"the shack open",
         "World/Location4/Sc04_Shack_Open",
         {ANY, ANY, GONE, GONE, GONE, SHOWN, SHOWN}},
        {"the murky river",
         "World/Location4/Sc04_River_00",
         {ANY, ANY, SHOWN, SHOWN, GONE, GONE, GONE}},
        {"the clean river",
         "World/Location4/Sc04_River_01",
         {ANY, ANY, GONE, SHOWN, SHOWN, SHOWN, SHOWN}},
        // The cliff and the cave, from stage 5
        {"the crack",
         "World/Location5/Sc05_Fill",
         {ANY, ANY, ANY, ANY, SHOWN | TAP, NOT_DRAWN | TAP, NOT_DRAWN | TAP}},
        {"the crack dug",
         "World/Location5/Sc05_Fill_Dug",
         {ANY, ANY, ANY, ANY, GONE, SHOWN, SHOWN}},
        {"the hole",
         "Upscreen/Common/Sc05_Fill/Sc05_Hole",
         {ANY, ANY, ANY, ANY, SEE_THROUGH | TAP, SHOWN, SHOWN}},
        {"the trolley", "World/Location6/Sc06_Trolley", {ANY, ANY, ANY, ANY, SHOWN, GONE, GONE}},
        {"the trolley moved",
         "World/Location6/Sc06_Trolley_Moved",
         {ANY, ANY, ANY, ANY, GONE, SHOWN, SHOWN}},
        {"the great stone",
         "World/Location6/Sc06_BigStone",
         {ANY, ANY, ANY, ANY, SHOWN, SHOWN, GONE}},
        {"the way on", "World/Location6/Sc06_Move", {ANY, ANY, ANY, ANY, TAP, TAP, TAP}},
    };
    return rows;
}

// Paths start from ESCAPE_SOURCE_DIR, which must be defined when compiling, and not from the
// folder the test is run in.
std::filesystem::path Source(const std::string& rest) {
    return std::filesystem::path(ESCAPE_SOURCE_DIR) / rest;
}

// The lines docs/adding-a-stage.md gives stage `stage`: its block "```scene stage=N".
std::optional<std::string> DocumentedLines(int stage) {
    // A page that cannot be opened makes the first getline fail, so the result is the same nullopt
    // as for a page without the block.
    std::ifstream in(Source("docs/adding-a-stage.md"));
    const std::string open = "```scene stage=" + std::to_string(stage);
    std::string line, block;
    bool inside = false;
    while (std::getline(in, line)) {
        // The whole line must match. A trailing space after the stage number, or a carriage return
        // left by getline, would hide the block.
        if (!inside && line == open) {
            inside = true;
        } else if (inside && line == "```") {
            // The first matching block wins and the rest of the page is not read. An empty block
            // gives an empty string, which the caller accepts as lines, unlike nullopt.
            return block;
        } else if (inside) {
            // getline drops the line end, so it is put back to keep the scene lines apart.
            block += line + "\n";
        }
    }
    // Also reached when the block opens but its closing fence never comes, so half a block is not
    // used.
    return std::nullopt;
}

// A stage on the shared world alone: the fixture's controller, the real fragments, and the
// lines the page gives that stage.
std::string SharedWorldWith(const std::string& lines) {
    // A raw string, so the quotes in the scene text need no escapes. The stage's lines go last,
    // after both includes.
    return R"SCN(
node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node "Up Camera" pos=(0, 0, -10) layer=closeup { Camera kind=closeup }
node Manager {
    ProbeManager ui=@UI btn=@UI screen=@World up_screen=@Upscreen item=@Manager start_location=0
    ItemManager item_box=[@UI/Toolbar/Top/ItemBox00, @UI/Toolbar/Top/ItemBox01]
}
include "fragments/world.frag"
include "fragments/stage_ui.frag"
)SCN" + lines;
}

}  // namespace

// Runs each test once per stage number. Both tests load a world, wait for its start, call
// ReadyForTaps and then CheckColumn; they differ in where the world comes from and in how they
// wait.
class WorldStartTest : public FrameworkFixture, public testing::WithParamInterface<int> {
protected:
    game::GameManager* Manager() const { return game::GameManager::Instance(); }

    // Puts the view that holds `o` in front: its close-up, or its location.
    void BringIntoView(GameObject* o) {
        game::GameManager* gm = Manager();
        // Closes what an earlier row left open, so that a close-up does not stay in front when the
        // next object belongs to a location.
        gm->up_screen->Close();
        // Climbs from the object until its parent marks a view. World/Location1/Sc01_Cabinet goes
        // up one step to Location1, whose parent is World. An object under neither root leaves
        // just the close-up closed.
        for (GameObject* p = o; p && p->Parent(); p = p->Parent()) {
            GameObject* parent = p->Parent();
            const std::string& name = parent->Name();
            // A close-up is a child of Common or a direct child of Upscreen. The toolbox's padlock
            // climbs through Sc01_Toolbox_Close to Sc01_Toolbox, and that name is shown. Common
            // itself is a container and must not be shown as a close-up.
            if (name == "Common" || (name == "Upscreen" && p->Name() != "Common")) {
                gm->up_screen->Show(p->Name());
                return;
            }
            if (name == "World" && p->Name().rfind("Location", 0) == 0) {
                // The prefix "Location" has 8 characters, so Location6 gives 6. stoi throws if no
                // digit follows the prefix.
                gm->screen->ScreenMove(std::stoi(p->Name().substr(8)));
                return;
            }
        }
    }
    // Whether a tap on some point of `o` (a grid over its collider, or its picture) reaches it.
    bool Reachable(GameObject* o) {
        // The view stays changed after the call. Each call sets its own view, so rows do not
        // depend on their order for this.
        BringIntoView(o);
        Vec3 min, max;
        if (auto* c = o->GetComponent<platform::BoxCollider>()) {
            c->WorldBounds(min, max);
        } else {
            Vec3 at = o->WorldPosition();
            // Without a collider the box shrinks to the object's position, and all nine samples
            // fall on that one point.
            min = max = at;
        }
        // The samples keep 15% away from the edges. A collider from x = 2 to x = 4 is tried at
        // 2.3, 3 and 3.7.
        for (float fx : {0.15f, 0.5f, 0.85f})
            for (float fy : {0.15f, 0.5f, 0.85f}) {
                // Uses the low z face, the side that the cameras at z = -10 in SharedWorldWith are
                // on.
                Vec3 p{min.x + (max.x - min.x) * fx, min.y + (max.y - min.y) * fy, min.z};
                // The hit must be the object itself; a hit on its child or on something covering
                // it does not count. One free point is enough, so a partly covered object is still
                // reachable.
                if (engine->Raycast3D(engine->WorldToScreen(p)) == o) return true;
            }
        // NO_TAP therefore needs all nine points to miss.
        return false;
    }

    // Holds the loaded world against one column. An EXPECT failure lets the remaining rows run,
    // but an ASSERT failure leaves the method at once, skipping those rows and the final Close.
    // The source text is used only in failure messages.
    void CheckColumn(int stage, const std::string& source) {
        for (const Row& row : Table()) {
            // Stages count from 1 and the array from 0. The index is not checked, so the stage
            // must lie between 1 and STAGES.
            const Cell& cell = row.stages[static_cast<size_t>(stage - 1)];
            // Skipped before the lookup, so the object need not exist in that stage. A cell with
            // no flags but with a picture or an angle is still checked.
            if (cell.state == ANY && !cell.picture && !cell.angle) continue;
            SCOPED_TRACE(source + ", stage " + std::to_string(stage) + ": " + row.what + " (" +
                         row.path + ")");
            GameObject* o = Obj(row.path);
            ASSERT_NE(o, nullptr);
            auto* sprite = o->GetComponent<platform::SpriteRenderer>();
            // Taken before the tap checks, because Reachable changes the view.
            const bool there = o->ActiveInHierarchy();
            const bool drawn = there && sprite && sprite->enabled && sprite->color.a > 0;
            if (cell.state & GONE) EXPECT_FALSE(there) << "gone";
            if (cell.state & SHOWN) EXPECT_TRUE(drawn) << "shown";
            if (cell.state & NOT_DRAWN) {
                EXPECT_TRUE(there) << "there";
                EXPECT_FALSE(drawn) << "not drawn";
            }
            if (cell.state & SEE_THROUGH) {
                // Alpha must be exactly 0. Such an object counts as not drawn above, so
                // SEE_THROUGH cannot be combined with SHOWN.
                EXPECT_TRUE(there && sprite && sprite->enabled && sprite->color.a == 0)
                    << "there, fully transparent";
                auto* fade = o->GetComponent<platform::TweenAlpha>();
                // Checks that the fade is there and ends at full alpha. The fade is not played
                // here.
                EXPECT_TRUE(fade && fade->to == 1) << "with a fade that brings it in";
            }
            if (cell.state & TAP) EXPECT_TRUE(Reachable(o)) << "a tap reaches it";
            if (cell.state & NO_TAP) EXPECT_FALSE(Reachable(o)) << "no tap reaches it";
            if (cell.picture) {
                // A cell can name a picture without SHOWN, so the sprite may be null here and must
                // be asserted before it is read.
                ASSERT_NE(sprite, nullptr);
                EXPECT_EQ(sprite->sprite, cell.picture);
            }
            // Compares the plain number, not the direction: a gear stored at 252 would fail
            // against -108 although it looks the same.
            if (cell.angle) EXPECT_NEAR(o->LocalRotation().z, *cell.angle, 0.01);
        }
        Manager()->up_screen->Close();
    }
    // A stage's start may leave text or a close-up open, which could change what a tap hits. Run
    // it once the manager exists and before CheckColumn.
    void ReadyForTaps() {
        game::GameManager* gm = Manager();
        gm->TextClose();
        gm->UpscreenClose();
        gm->ScreenActive(true);
    }
};

TEST_P(WorldStartTest, TheDocumentedLinesGiveTheStagesColumn) {
    const int stage = GetParam();
    std::optional<std::string> lines = DocumentedLines(stage);
    // A stage without documented lines is a failure, whereas a stage without a scene file is
    // skipped in the next test.
    ASSERT_TRUE(lines) << "docs/adding-a-stage.md gives stage " << stage << " no lines";
    Load(SharedWorldWith(*lines), "Stage0" + std::to_string(stage));
    // Gm() is tested first because the manager may not exist in the first steps. Waiting on the
    // flag ends as soon as the start is done.
    ASSERT_TRUE(StepUntil([this] { return Gm() && Gm()->started; }, 5));
    ReadyForTaps();
    CheckColumn(stage, "the documented lines");
}

TEST_P(WorldStartTest, TheStagesSceneStartsAsItsColumnSays) {
    const int stage = GetParam();
    const std::string scene = "Stage0" + std::to_string(stage);
    // Lets the table hold columns for stages still to be written; their tests begin to run once
    // the scene file appears.
    if (!std::filesystem::exists(Source("assets/scenes/" + scene + ".scene")))
        GTEST_SKIP() << scene << ".scene is not written yet";
    LoadSceneFileAs(scene + ".scene", scene);
    // ReadyForTaps uses the manager without a null check, so a scene that has none must stop here.
    ASSERT_NE(Manager(), nullptr);
    Seconds(6);  // the stage's start: cover, bars, its opening
    ReadyForTaps();
    CheckColumn(stage, scene + ".scene");
}

// The end of Range is exclusive, hence the + 1: the parameters are 1 to 7.
INSTANTIATE_TEST_SUITE_P(Stages, WorldStartTest, testing::Range(1, STAGES + 1),
                         [](const testing::TestParamInfo<int>& info) {
                             // Gives readable test names ending in, for example, /Stage3.
                             // GoogleTest needs these to be unique and free of spaces.
                             return "Stage" + std::to_string(info.param);
                         });
