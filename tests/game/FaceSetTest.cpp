// The girl's face set and the cast's faces as the shared world and the stage UI make them: every
// face code the texts and the stages use shows the parts it names, each part's variants line up,
// and every face a line may name belongs to its speaker and has a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "game/FrameworkFixture.h"
#include "game/framework/SpriteController.h"
#include "game/framework/TextEventLoader.h"
#include "game/framework/UI_Character.h"
#include "game/framework/UI_SpriteController.h"
#include "game/stages/Sc00_CharaSet.h"
#include "platform/scene/SpriteRenderer.h"
#include "platform/scene/UISprite.h"

using framework_test::FrameworkFixture;
using game::Sc00_CharaSet;
using platform::GameObject;

namespace {

namespace fs = std::filesystem;

// Joins the path to the source directory the build passes in, so the tests read the project's real
// assets whatever directory they are run from.
fs::path Source(const std::string& rest) {
    return fs::path(ESCAPE_SOURCE_DIR) / rest;
}
// A sprite name carries neither folder nor extension: "girl_eye_0" is looked for as
// assets/sprites/girl_eye_0.svg. The check is for the file's existence and does not parse the
// picture.
bool HasPicture(const std::string& sprite) {
    return fs::exists(Source("assets/sprites/" + sprite + ".svg"));
}

// The codes the stages and the ending set in their code rather than in a line (docs/art.md).
const char* const CODES_IN_CODE[] = {
    "0N0N", "0N00", "0N02", "000N", "100N", "1N0N", "1N00", "3N02",  // stages 1 and 2
    "5N10", "5N01", "0N10", "2N21", "0N22",                          // stage 3
    "3112",                                                          // stage 7
    "5130", "6130", "2N0N", "0N21", "5110", "312N", "3102",          // the ending
};

// Every face code of a text event line ("ff_" + code): code -> where it stands.
std::map<std::string, std::string> CodesInTexts() {
    // Keyed by code, so a code that stands on twenty lines is tried once.
    std::map<std::string, std::string> out;
    // Texts sit one folder deep: assets/text/<group>/<name>.txt is asked for as "<group>/<name>".
    // A file lying directly under assets/text is passed over.
    for (auto& group : fs::directory_iterator(Source("assets/text"))) {
        if (!group.is_directory()) continue;
        for (auto& file : fs::directory_iterator(group.path())) {
            if (file.path().extension() != ".txt") continue;
            std::string ref = group.path().filename().string() + "/" + file.path().stem().string();
            std::string error;
            const game::TextEvent* event = game::TextEventLoader::Find(ref, error);
            if (!event) {
                // A text that does not load fails the test but not the walk, so one run names
                // every broken text. ASSERT_ macros could not be used here, because they need a
                // function that returns void.
                ADD_FAILURE() << error;
                continue;
            }
            // A line without a face code gives an empty result and is skipped. emplace keeps the
            // place found first, and the order of a directory walk is unspecified, so the place
            // reported for a shared code may differ between machines.
            for (size_t i = 0; i < event->parameters.size(); ++i)
                if (auto code = Sc00_CharaSet::FaceCodeOf(event->parameters[i].gimmic))
                    out.emplace(*code, ref + " line " + std::to_string(i));
        }
    }
    return out;
}

// The smallest stage that holds the shared world: two cameras, the controller and one item box.
// World, Upscreen and UI are not declared here, so the references to them depend on the two
// included fragments.
const char* const SHARED_WORLD = R"SCN(
node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node "Up Camera" pos=(0, 0, -10) layer=closeup { Camera kind=closeup }
node Manager {
    ProbeManager ui=@UI btn=@UI screen=@World up_screen=@Upscreen item=@Manager start_location=0
    ItemManager item_box=[@UI/Toolbar/Top/ItemBox00]
}
include "fragments/world.frag"
include "fragments/stage_ui.frag"
)SCN";

}  // namespace

// Loads the shared world once per test and hands the tests its face set. The tests change that
// live scene, which is why none of them may count on what another one left.
class FaceSetTest : public FrameworkFixture {
protected:
    // The order matters: the base sets up the engine, Load builds the scene, and the face is
    // looked up once ProbeManager reports its start as done. Gm() is tested first because it may
    // be null. A fatal failure here keeps the test body from running, so the bodies use face
    // without checking it.
    void SetUp() override {
        FrameworkFixture::SetUp();
        Load(SHARED_WORLD, "Stage01");
        ASSERT_TRUE(StepUntil([this] { return Gm() && Gm()->started; }, 5));
        face = Part<Sc00_CharaSet>("Upscreen/Common/Sc00_Chara/Face");
        ASSERT_NE(face, nullptr);
    }
    // Points into the loaded scene and is not owned here; loading another scene would leave it
    // dangling.
    Sc00_CharaSet* face = nullptr;
};

// Puts the codes one after another on the same face set. A variant left on from the code before
// therefore fails too, not just a missing one.
TEST_F(FaceSetTest, EveryCodeInUseShowsThePartsItNames) {
    std::map<std::string, std::string> codes = CodesInTexts();
    // emplace does not overwrite, so a code that also stands in a text keeps its text line as the
    // place reported.
    for (const char* code : CODES_IN_CODE) codes.emplace(code, "set in code");
    ASSERT_FALSE(codes.empty());
    // The order has to match ParseFaceCode's result, since entry p here is checked against index p
    // there. Swapping two rows would test the eyes with the cheeks' index.
    const std::pair<const char*, const std::vector<GameObject*>*> parts[] = {
        {"eye", &face->eye}, {"hoho", &face->hoho}, {"mayu", &face->mayu}, {"mouth", &face->mouth}};
    for (const auto& [code, where] : codes) {
        SCOPED_TRACE("face " + code + " (" + where + ")");
        auto indices = Sc00_CharaSet::ParseFaceCode(code);
        ASSERT_TRUE(indices) << "not a face code";
        face->FaceChange(code);
        for (size_t p = 0; p < Sc00_CharaSet::PARTS; ++p) {
            const auto& [part, list] = parts[p];
            const std::optional<int>& index = (*indices)[p];
            // An index past the end of the list is reported once and the part skipped; comparing
            // its variants would add only noise. The other parts of the code are still checked.
            if (index && static_cast<size_t>(*index) >= list->size()) {
                ADD_FAILURE() << "the face set has no " << part << " " << *index;
                continue;
            }
            for (size_t i = 0; i < list->size(); ++i) {
                GameObject* variant = (*list)[i];
                ASSERT_NE(variant, nullptr);
                // A part without an index must show nothing, as named is then false for each
                // variant. With index 2 and four variants the expected states are off, off, on,
                // off.
                const bool named = index && static_cast<size_t>(*index) == i;
                EXPECT_EQ(variant->ActiveSelf(), named) << part << " " << i;
                // Ties list order to file names: element 1 of mouth must carry "girl_mouth_1".
                // Reordering a list in the scene would make the codes pick other pictures, and
                // this catches it.
                const std::string picture = "girl_" + std::string(part) + "_" + std::to_string(i);
                EXPECT_EQ(variant->GetComponent<platform::SpriteRenderer>()->sprite, picture);
                EXPECT_TRUE(HasPicture(picture)) << picture;
            }
        }
    }
}

// Variants take each other's place on the face, so a difference in position or size would make a
// part jump when the face changes. Each one is compared with variant 0 of its own part.
TEST_F(FaceSetTest, EachPartsVariantsLineUpAndEveryPoseAndOverlayIsDrawn) {
    auto place = [](GameObject* o) {
        auto* r = o->GetComponent<platform::SpriteRenderer>();
        // An object without a renderer still gets a place, with a default size, so the lambda can
        // be used on it without a null access.
        return std::make_pair(o->LocalPosition(), r ? r->size : platform::Vec2{});
    };
    const std::pair<const char*, const std::vector<GameObject*>*> parts[] = {
        {"eye", &face->eye}, {"hoho", &face->hoho}, {"mayu", &face->mayu}, {"mouth", &face->mouth}};
    for (const auto& [part, list] : parts)
        for (GameObject* variant : *list)
            EXPECT_EQ(place(variant), place(list->front()))
                << variant->Name() << " and " << part << " 0";
    // Arm poses: all in one box but pose 3, whose hands reach up to her mouth.
    ASSERT_EQ(face->arm.size(), 6u) << "arm poses 0 to 5";
    for (size_t i = 0; i < face->arm.size(); ++i) {
        GameObject* pose = face->arm[i];
        const std::string picture = "girl_arm_" + std::to_string(i);
        EXPECT_EQ(pose->GetComponent<platform::SpriteRenderer>()->sprite, picture);
        EXPECT_TRUE(HasPicture(picture)) << picture;
        EXPECT_FALSE(pose->ActiveSelf()) << "a pose is shown by stage code only";
        if (i != 3) EXPECT_EQ(place(pose), place(face->arm[0])) << picture;
    }
    for (GameObject* overlay : {face->mecha, face->emo}) {
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(HasPicture(overlay->GetComponent<platform::SpriteRenderer>()->sprite));
    }
    // Her close-up body: picture 1 is her changed look.
    auto* body = Part<game::SpriteController>("Upscreen/Common/Sc00_Chara/Sc00_Up_Chara");
    ASSERT_NE(body, nullptr);
    body->ChangeNum(1);
    EXPECT_EQ(body->GetNowSprite(), "up_sc00_girl_changed");
    EXPECT_TRUE(HasPicture("up_sc00_girl_changed"));
}

// The speakers: every body and face picture exists, and a line's face= names one of its own
// speaker's faces (a face of another speaker would sit on the wrong body).
TEST_F(FaceSetTest, EveryLinesFaceBelongsToItsSpeaker) {
    // Works in two passes: the cast in the scene yields the set of faces each speaker owns, then
    // the text lines are held against those sets.
    auto* cast = Part<game::UI_Character>("UI");
    ASSERT_NE(cast, nullptr);
    std::map<game::SelectCharacter, std::set<std::string>> faces;
    for (const game::Character& member : cast->setting) {
        SCOPED_TRACE(member.name);
        ASSERT_NE(member.chara_obj, nullptr);
        ASSERT_NE(member.chara_face, nullptr);
        // A speaker with one look has just the sprite in the scene. One with a UI_SpriteController
        // can change looks, and then the controller's list replaces that single entry.
        std::vector<std::string> bodies = {
            member.chara_obj->GetComponent<platform::UISprite>()->sprite};
        if (auto* looks = member.chara_obj->GetComponent<game::UI_SpriteController>())
            bodies = looks->sprites;
        for (const std::string& body : bodies) EXPECT_TRUE(HasPicture(body)) << body;
        auto* list = member.chara_face->game_object()->GetComponent<game::UI_SpriteController>();
        ASSERT_NE(list, nullptr) << "its faces are listed on its Face";
        ASSERT_FALSE(list->sprites.empty());
        EXPECT_EQ(list->sprites.front(), member.chara_face->sprite) << "the default face first";
        for (const std::string& f : list->sprites) {
            EXPECT_TRUE(HasPicture(f)) << f;
            // Grouped by tag, the same value a line's character holds; two cast entries with one
            // tag would pool their faces.
            faces[member.tag].insert(f);
        }
    }
    for (auto& group : fs::directory_iterator(Source("assets/text"))) {
        if (!group.is_directory()) continue;
        for (auto& file : fs::directory_iterator(group.path())) {
            if (file.path().extension() != ".txt") continue;
            std::string ref = group.path().filename().string() + "/" + file.path().stem().string();
            std::string error;
            const game::TextEvent* event = game::TextEventLoader::Find(ref, error);
            ASSERT_NE(event, nullptr) << error;
            for (size_t i = 0; i < event->parameters.size(); ++i) {
                const game::TextParameter& line = event->parameters[i];
                if (line.face.empty()) continue;
                // operator[] makes an empty set for a speaker who is not in the cast, so a face
                // named on such a line fails here instead of reading a missing entry.
                EXPECT_TRUE(faces[line.character].count(line.face))
                    << ref << " line " << i << ": face " << line.face << " is not its speaker's";
            }
        }
    }
}

// Speakers of every height stand on one ground line, so two side by side stand on one floor.
TEST_F(FaceSetTest, TheCastStandsOnOneGroundLine) {
    // The ground is the body's centre less half its height: a body 800 high at y 100 stands at
    // -300, and one 600 high must sit at y 0 to stand there too. The positions are local, so the
    // comparison holds for bodies under one parent.
    auto* cast = Part<game::UI_Character>("UI");
    ASSERT_NE(cast, nullptr);
    ASSERT_FALSE(cast->setting.empty());
    auto ground = [](const game::Character& m) {
        auto* body = m.chara_obj->GetComponent<platform::UISprite>();
        return m.chara_obj->LocalPosition().y - body->height / 2;
    };
    const float line = ground(cast->setting.front());
    for (const game::Character& member : cast->setting)
        EXPECT_FLOAT_EQ(ground(member), line)
            << member.name << " (" << member.chara_obj->Name() << ")";
}
