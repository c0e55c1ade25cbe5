// A stage's real scene for its tests, started as the player finds it, with the controller
// `gm` of its own class and the look-ups the stage tests make: taps as the tap dispatch makes
// them, the text shown, the items held and selected, what is drawn and what takes taps, the
// sounds playing, lines that carry a gimmick code and the rows that only talk.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "game/FrameworkFixture.h"
#include "game/framework/BtnManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/ItemManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Text.h"
#include "game/framework/UpscreenManager.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "platform/services/AudioKit.h"
#include "storage/Prefs.h"

namespace framework_test {

template <class M>
class StageFixture : public FrameworkFixture {
protected:
    // The girl of the shared world: her close-up body, and her face set, the parent of her
    // face parts ("Eye_1") and arm poses ("Arm_2").
    static constexpr const char* GIRL = "Upscreen/Common/Sc00_Chara/Sc00_Up_Chara";
    static constexpr const char* FACE = "Upscreen/Common/Sc00_Chara/Face/";

    // Loads "Stage0N.scene" as the scene "Stage0N" and runs its start: the cover, the bars and
    // the opening text.
    void StartStage(int n) {
        const std::string name = game::GameManager::StageSceneName(n);
        LoadSceneFileAs(name + ".scene", name);
        gm = dynamic_cast<M*>(game::GameManager::Instance());
        ASSERT_NE(gm, nullptr) << name;
        Seconds(5);
    }
    // A tap on a world or close-up object as the controller's tap dispatch makes it.
    void Hit(const std::string& path) {
        platform::GameObject* o = Obj(path);
        ASSERT_NE(o, nullptr) << path;
        gm->Gimmic(o, nullptr);
        Seconds(0.1);  // past the tap limiter
    }
    // The tap button started a line carrying `code`, of a text of the fixture's own.
    void Line(const std::string& code) {
        game::TextEvent* codes = nullptr;
        for (auto& event : events)
            if (event->event_name == CODES) codes = event.get();
        if (!codes) {
            AddTextEvent(CODES, {"A line.", "A line with a code.", "End"});
            codes = events.back().get();
        }
        codes->parameters[1].gimmic = code;
        gm->TextShow(CODES, 0);
        for (int i = 0; i < 600 && !gm->ui->text->text_completed; ++i) Frames();
        gm->TextChange();
        gm->TapBtnAction();
    }
    // Reads on as the player does, pressing the tap button whenever it shows (an event hides
    // it) and its line is written out, until the text shown is on its last line with the tap button
    // there to close it; with `event`, until that event's text is, a passage of another that ends
    // on the way ended too.
    void ReadToTheEnd(const std::string& event = "") {
        for (int i = 0; i < 400; ++i) {
            const bool shown = Active("BtnTap");
            if (shown && gm->TextAtEnd() &&
                (event.empty() || (gm->temp_text_deta && gm->temp_text_deta->event_name == event)))
                return;
            // A line is read whole before the press: a press as it finishes would end the text.
            if (shown && gm->ui->text->text_completed) Tap("BtnTap");
            Seconds(0.5);
        }
        FAIL() << "no end of " << (event.empty() ? std::string("the text") : event) << " reached";
    }
    // The clear text of stage `n` on its last line: the tap button closes it and starts the
    // stage clear, which stores the clear; a press of the tap and the back button after it
    // starts nothing more.
    void ExpectTheClearTextStartsTheClearOnce(int n) {
        EXPECT_EQ(gm->clear_flg, 1);
        Tap("BtnTap");
        EXPECT_EQ(gm->clear_flg, 2);
        EXPECT_EQ(gm->up_screen->now_up, "");
        Seconds(3);
        EXPECT_EQ(storage::Prefs::Get(storage::TextKey{"ClearStage" + std::to_string(n), ""}),
                  "Clear");
        const storage::IntKey last_stage{"LastStage", 0};
        ASSERT_EQ(storage::Prefs::Get(last_stage), n);
        storage::Prefs::Set(last_stage, 99);
        gm->btn->BtnTap();
        gm->btn->BtnBack();
        Seconds(3);
        EXPECT_EQ(gm->clear_flg, 2);
        EXPECT_EQ(storage::Prefs::Get(last_stage), 99) << "the clear ran a second time";
    }
    // Past the moment after a text's end in which the back button ignores presses.
    void WaitOutTheGuard() { Seconds(game::GameManager::BACK_GUARD_SECONDS + 0.05); }
    // A tap through the real input and hit test, on a point of `path` that a finger reaches.
    void TapThing(const std::string& path) {
        platform::GameObject* o = Obj(path);
        ASSERT_NE(o, nullptr) << path;
        auto* collider = o->GetComponent<platform::BoxCollider>();
        ASSERT_NE(collider, nullptr) << path;
        platform::Vec3 lo, hi;
        collider->WorldBounds(lo, hi);
        for (float fx : {0.5f, 0.3f, 0.7f, 0.1f, 0.9f})
            for (float fy : {0.5f, 0.3f, 0.7f, 0.1f, 0.9f}) {
                const platform::Vec2 p = engine->WorldToScreen(
                    {lo.x + (hi.x - lo.x) * fx, lo.y + (hi.y - lo.y) * fy, lo.z});
                if (engine->HitTest2D(p) || engine->Raycast3D(p) != o) continue;
                engine->GetInput().PushPointerDown(p);
                Step();
                engine->GetInput().PushPointerUp(p);
                Step();
                Seconds(0.1);
                return;
            }
        FAIL() << path << " cannot be reached by a tap";
    }
    // "Event:line" of the text shown, or "" when none.
    std::string Shown() const {
        if (!gm->temp_text_deta) return "";
        return gm->temp_text_deta->event_name + ":" + std::to_string(gm->text_pointer);
    }
    int Count(const std::string& item) const {
        int n = 0;
        for (const std::string& box : gm->item->box_state) n += box == item;
        return n;
    }
    bool Has(const std::string& item) const { return Count(item) > 0; }
    // Selects a held item (one tap on its box unless it is selected already), or clears the
    // selection for "".
    void Select(const std::string& item) {
        if (item.empty()) {
            Deselect();
            return;
        }
        auto& boxes = gm->item->box_state;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i] == item) {
                if (gm->item->pre_item_state != static_cast<int>(i))
                    gm->ItemSelect(static_cast<int>(i));
                return;
            }
        ADD_FAILURE() << item << " is not held";
    }
    void Deselect() {
        if (gm->item->pre_item_state >= 0) gm->item->ChangeItemState(0, "none");
    }
    // Drawn: active with every parent.
    bool Shows(const std::string& path) {
        platform::GameObject* o = Obj(path);
        return o && o->ActiveInHierarchy();
    }
    // Its collider takes taps.
    static bool Taps(platform::GameObject* o) {
        auto* c = o ? o->GetComponent<platform::BoxCollider>() : nullptr;
        return c && c->enabled;
    }
    bool Taps(const std::string& path) { return Taps(Obj(path)); }
    bool Playing(const char* sound) { return engine->Audio().IsPlaying(sound); }

    // A row that only opens a close-up or talks: tapped with no close-up open and a text
    // running, it leaves `closeup` open ("" none) and shows `shown` ("Event:line", "" when it
    // closed the text).
    struct TalkRow {
        const char* object;
        const char* closeup;
        const char* shown;
    };
    void ExpectTalk(std::initializer_list<TalkRow> rows, const std::string& running = "Stage",
                    int running_line = 0) {
        for (const TalkRow& row : rows) {
            SCOPED_TRACE(row.object);
            gm->UpscreenClose();
            gm->TextShow(running, running_line);
            Hit(row.object);
            EXPECT_EQ(gm->up_screen->now_up, row.closeup);
            EXPECT_EQ(Shown(), row.shown);
        }
    }

    M* gm = nullptr;

private:
    static constexpr const char* CODES = "Codes";
};

}  // namespace framework_test
