// What the stage controller does for the player's comfort around the dialogue: how a text ends
// and how a close-up is left.
//
// Reading a text to its end never leaves a close-up. The tap button ends the text; over a
// close-up that stays (any but "TextUp", which only carries the text) the back button then takes
// its place, and the stage's back-button logic (BackBtnAction) runs when the player leaves with
// it, once, exactly as the one press that used to close both did. With nothing to stay in (no
// close-up, or "TextUp") ending the text is that press at once.
#include <algorithm>
#include <cmath>
#include <functional>

#include "game/framework/BtnManager.h"
#include "game/framework/DragMoveObject.h"
#include "game/framework/GameManager.h"
#include "game/framework/ItemManager.h"
#include "game/framework/PlayerSettings.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/TapEventTrigger.h"
#include "game/framework/TextEventLoader.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Character.h"
#include "game/framework/UI_Text.h"
#include "game/framework/UI_Toolbar.h"
#include "game/framework/UpscreenManager.h"
#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/UISprite.h"
#include "storage/Prefs.h"

namespace game {

using platform::GameObject;

bool GameManager::KeepsCloseUpAfterText() const {
    if (!up_screen || up_screen->now_up.empty() || up_screen->now_up == "TextUp") return false;
    return !(btn && btn->top_limiter);
}

void GameManager::EndText() {
    text_at_end_ = false;
    if (ui && ui->text) MarkRead(ui->text->now_event, text_pointer);
    if (!KeepsCloseUpAfterText()) {
        UpscreenBack();
        BackBtnAction();
        return;
    }
    TextClose();
    if (ui && ui->tool) ui->tool->ChangeBtnAction("back");
    back_guard_until_ = GetEngine().Time().time + BACK_GUARD_SECONDS;
    if (PlayerSettings::GetSpotDisplay() == SpotDisplay::OnArrival) ShowSpots();
}

bool GameManager::BackGuarded() const {
    return GetEngine().Time().time < back_guard_until_;
}

// --- Reading ----------------------------------------------------------------------------------

namespace {

// "0-4,7" <-> the lines read.
std::vector<bool> ParseRanges(const std::string& text) {
    std::vector<bool> read;
    size_t at = 0;
    while (at < text.size()) {
        size_t comma = text.find(',', at);
        std::string part =
            text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        at = comma == std::string::npos ? text.size() : comma + 1;
        size_t dash = part.find('-');
        auto first = platform::ParseInt(part.substr(0, dash));
        auto last = dash == std::string::npos ? first : platform::ParseInt(part.substr(dash + 1));
        if (!first || !last || *first < 0 || *last < *first ||
            *last >= static_cast<int>(TextEventLoader::MAX_LINES))
            continue;  // a damaged entry reads as unread
        if (read.size() <= static_cast<size_t>(*last)) read.resize(*last + 1);
        for (int i = *first; i <= *last; ++i) read[i] = true;
    }
    return read;
}

std::string FormatRanges(const std::vector<bool>& read) {
    std::string out;
    for (size_t i = 0; i < read.size(); ++i) {
        if (!read[i]) continue;
        size_t j = i;
        while (j + 1 < read.size() && read[j + 1]) ++j;
        if (!out.empty()) out += ',';
        out += std::to_string(i);
        if (j > i) out += "-" + std::to_string(j);
        i = j;
    }
    return out;
}

std::string PlainText(const TextParameter& line) {
    std::string text;
    for (const platform::TextRun& run : line.runs) text += run.text;
    return text.empty() ? line.text : text;
}

std::string SceneName(const GameManager& gm) {
    platform::Scene* scene = gm.game_object()->GetScene();
    return scene ? scene->Name() : std::string();
}

template <class T>
T* FindInScene(const GameManager& gm) {
    T* found = nullptr;
    platform::Scene* scene = gm.game_object()->GetScene();
    gm.GetEngine().ForEachObject([&](platform::GameObject& obj) {
        if (found || obj.GetScene() != scene) return;
        found = obj.GetComponent<T>();
    });
    return found;
}

}  // namespace

void GameManager::RecordLine(const TextParameter& line) {
    HistoryLine entry;
    if (ui && ui->chara) entry.speaker = ui->chara->CharacterName(line.character);
    entry.text = PlainText(line);
    if (!entry.text.empty()) history_.push_back(std::move(entry));
}

void GameManager::HistoryShow() {
    if (UI_History* panel = FindInScene<UI_History>(*this)) panel->Show(history_);
}

void GameManager::HistoryClose() {
    if (UI_History* panel = FindInScene<UI_History>(*this)) panel->Close();
}

bool GameManager::LineRead(const TextEvent* event, int line) const {
    if (!event || line < 0) return false;
    auto it = read_lines_.find(event->event_name);
    if (it == read_lines_.end())
        it = read_lines_
                 .emplace(event->event_name,
                          ParseRanges(storage::Prefs::Get(
                              storage::PrefKeys::ReadLines(SceneName(*this), event->event_name))))
                 .first;
    return static_cast<size_t>(line) < it->second.size() && it->second[line];
}

void GameManager::MarkRead(const TextEvent* event, int line) {
    if (!event || line < 0 || static_cast<size_t>(line) >= event->parameters.size()) return;
    if (LineRead(event, line)) return;
    std::vector<bool>& read = read_lines_[event->event_name];
    if (read.size() <= static_cast<size_t>(line)) read.resize(line + 1);
    read[line] = true;
    storage::Prefs::Set(storage::PrefKeys::ReadLines(SceneName(*this), event->event_name),
                        FormatRanges(read));
}

bool GameManager::FastForwardHeld() const {
    if (platform::Config::App().Get("text.fast_forward", "") == "held") return true;
    platform::Engine& engine = GetEngine();
    if (engine.GetInput().KeyHeld("Ctrl")) return true;
    return ff_held_since_ >= 0 && engine.Time().time - ff_held_since_ >= FAST_FORWARD_PRESS;
}

void GameManager::FastForwardStep() {
    platform::Engine& engine = GetEngine();
    UI_Toolbar* tool = ui ? ui->tool : nullptr;
    GameObject* tap = tool ? tool->action.btn_tap : nullptr;
    // A press held on the tap button: its first tap reads on as usual, holding it skims.
    platform::Input& input = engine.GetInput();
    if (!input.PointerHeld() || !tap || !tap->ActiveInHierarchy() ||
        engine.HitTest2D(input.PointerPosition()) != tap)
        ff_held_since_ = -1;
    else if (ff_held_since_ < 0)
        ff_held_since_ = engine.Time().time;

    UI_Text* text = ui ? ui->text : nullptr;
    if (!text || !text->now_event || !tap || !tap->ActiveInHierarchy()) return;
    if ((btn && btn->bottom_limiter) || !FastForwardHeld()) return;
    if (!LineRead(text->now_event, text_pointer)) return;
    // As the tap button does, without its sound: a skim is not a series of clicks.
    if (TextAtEnd()) {
        MarkRead(text->now_event, text_pointer);
        EndText();
    } else {
        TextChange();
        TapBtnAction();
    }
    if (btn) btn->StartRoutine(btn->BottomButtonLimiter(BtnManager::LIMIT_SECONDS), "FastForward");
}

// --- Tappable spots and remarks ---------------------------------------------------------------

bool GameManager::AnswersTap(const GameObject& obj) const {
    const std::string& name = obj.Name();
    if (up_screen)
        for (GameObject* view : up_screen->objects)
            if (view && view->Name() == name) return true;
    if (Answers(SharedGimmicks(), *this, name) || StageAnswers(name)) return true;
    // Objects the scene wires up itself: a tap trigger, a drag.
    if (auto* trigger = obj.GetComponent<TapEventTrigger>())
        if (!trigger->On_Press.Empty() || !trigger->On_Release.Empty()) return true;
    return obj.GetComponent<DragMoveObject>() != nullptr;
}

std::vector<GameObject*> GameManager::TappableSpots() const {
    const platform::Engine& engine = GetEngine();
    std::vector<GameObject*> spots;
    engine.ForEachObject([&](GameObject& obj) {
        auto* collider = obj.GetComponent<platform::BoxCollider>();
        if (!collider || !collider->enabled || !obj.ActiveInHierarchy()) return;
        if (!AnswersTap(obj)) return;
        // The tap's own hit test, at the middle and towards the corners of the collider: a spot
        // half hidden behind another is still one.
        platform::Vec3 lo, hi;
        collider->WorldBounds(lo, hi);
        for (float fx : {0.5f, 0.2f, 0.8f})
            for (float fy : {0.5f, 0.2f, 0.8f}) {
                platform::Vec3 p{lo.x + (hi.x - lo.x) * fx, lo.y + (hi.y - lo.y) * fy, lo.z};
                platform::Vec2 screen = engine.WorldToScreen(p);
                // Only where a finger can be: on the screen (a parked close-up is off it).
                const platform::Vec3 ui = engine.ScreenToUI(screen);
                if (std::abs(ui.x) > platform::Engine::SCREEN_WIDTH / 2 ||
                    std::abs(ui.y) > platform::Engine::SCREEN_HEIGHT / 2)
                    continue;
                if (engine.HitTest2D(screen) || engine.Raycast3D(screen) != &obj) continue;
                spots.push_back(&obj);
                return;
            }
    });
    return spots;
}

void GameManager::ShowSpots() {
    if (PlayerSettings::GetSpotDisplay() == SpotDisplay::Off) return;
    platform::Engine& engine = GetEngine();
    GameObject* layer = ui ? ui->game_object()->FindChild("Spots") : nullptr;
    if (!layer) return;
    for (GameObject* mark : spot_marks_) GameObject::Destroy(mark);
    spot_marks_.clear();
    if (spot_routine_) StopRoutine(spot_routine_);
    for (GameObject* spot : TappableSpots()) {
        platform::Vec3 lo, hi;
        spot->GetComponent<platform::BoxCollider>()->WorldBounds(lo, hi);
        platform::Vec3 a = engine.ScreenToUI(engine.WorldToScreen(lo));
        platform::Vec3 b = engine.ScreenToUI(engine.WorldToScreen(hi));
        platform::Scene& scene = *game_object()->GetScene();
        GameObject* mark = scene.CreateObject("SpotMark", layer);
        mark->SetLayer(platform::Layer::UI);
        mark->SetLocalPosition({(a.x + b.x) / 2, (a.y + b.y) / 2, 0});
        // Four corners a little outside the hit area, so the thing itself stays in view.
        const float half_w = std::max(30.0f, std::abs(b.x - a.x) / 2 + 8);
        const float half_h = std::max(30.0f, std::abs(b.y - a.y) / 2 + 8);
        const float corner = 56;
        struct Place {
            float x, y, turn;
        };
        for (const Place& p :
             {Place{-1, 1, 0}, Place{1, 1, -90}, Place{1, -1, 180}, Place{-1, -1, 90}}) {
            GameObject* c = scene.CreateObject("SpotCorner", mark);
            c->SetLayer(platform::Layer::UI);
            c->SetLocalPosition({p.x * (half_w - corner / 2), p.y * (half_h - corner / 2), 0});
            c->SetLocalRotation({0, 0, p.turn});
            auto* sprite = c->AddComponent<platform::UISprite>();
            sprite->sprite = "spot_corner";
            sprite->width = sprite->height = corner;
        }
        spot_marks_.push_back(mark);
    }
    PlaySound("btn_hint");
    spot_routine_ = StartRoutine(FadeSpots(), "FadeSpots");
}

platform::Routine GameManager::FadeSpots() {
    const double fade = 0.5;
    co_await platform::WaitSeconds(SPOT_SECONDS - fade);
    for (double t = 0;
         t<fade; t += GetEngine().Time().delta> 0 ? GetEngine().Time().delta : 1.0 / 60) {
        for (GameObject* mark : spot_marks_)
            for (auto& corner : mark->Children())
                if (auto* s = corner->GetComponent<platform::UISprite>())
                    s->SetAlpha(static_cast<float>(1 - t / fade));
        co_await platform::NextFrame();
    }
    for (GameObject* mark : spot_marks_) GameObject::Destroy(mark);
    spot_marks_.clear();
}

void GameManager::ShowRemark(int line) {
    const TextEvent* remarks = FindTextEvent(REMARKS_EVENT);
    if (!remarks) {
        std::string error;
        remarks = TextEventLoader::Find(std::string("Common/") + REMARKS_EVENT, error);
        if (!remarks) {
            platform::Log::Warn("no remarks: " + error);
            return;
        }
        stage_text.push_back(remarks);
    }
    TextShow(REMARKS_EVENT, line);
}

void GameManager::TapFeedback(GameObject* obj3d) {
    if (!obj3d || stage_num < 0) return;
    const std::string& name = obj3d->Name();
    // The blockers answer for what they cover: a tap on them is no tap on a thing.
    if ((screen && obj3d == screen->blocker) || (up_screen && obj3d == up_screen->blocker)) return;
    const bool in_hand = item && platform::EndsWith(item->item_state, "_use");
    // Several remarks, chosen by the thing, so the same thing always says the same.
    const int pick = static_cast<int>(std::hash<std::string>{}(name) % 3);
    if (in_hand)
        ShowRemark(REMARK_NO_USE + 2 * pick);
    else if (HasRow(SharedGimmicks(), name))
        ShowRemark(REMARK_LATER + 2 * (pick % 2));
}

}  // namespace game
