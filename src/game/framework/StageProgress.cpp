/*
 * Records the running stage as it is played, and plays the record again to continue it. Start
 * either replays what the store holds (Continue) or seeds the random source and writes an empty
 * record (Begin). From then on OnFrame gathers frames in pending_, and Commit writes them as a
 * numbered part with the header when a live frame takes in an action. OnAccess notes the settings
 * the stage touches as they first were, which Continue lays over the store. ResumeEnded turns a
 * finished playback back into a recording, or reloads the scene if it diverged.
 */
#include "game/framework/StageProgress.h"

#include "game/framework/GameManager.h"
#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "storage/PrefKeys.h"

namespace game {

using platform::Log;
using platform::ParseExact;
using platform::ReplayEvent;
using platform::ReplayFrame;
using platform::ReplayLog;
using platform::Settings;
using storage::PrefKeys;

ESCAPE_REGISTER_COMPONENT(StageProgress, platform::Component) {}

namespace {

constexpr std::string_view HEADER_MAGIC = "stage-progress";

// Written into the header by Begin and compared by ContinuableStage and Continue, so changing
// VERSION makes stages kept before it impossible to continue.
std::string GameVersion() {
    return platform::Config::App().Get("VERSION");
}

Settings& Store() {
    return Settings::App();
}

std::string Quoted(std::string_view text) {
    std::string out;
    ReplayLog::AppendQuoted(out, text);
    return out;
}

// The keys the stage's own values are not taken from: what is kept here, and the install
// cookie, which no copy may hold.
bool NotTheStages(std::string_view key) {
    return platform::StartsWith(key, PrefKeys::STAGE_PROGRESS.name) || key == PrefKeys::COOKIE.name;
}

std::optional<Settings::Entry> ReadKey(const std::string& key) {
    return Store().Find(key);
}

// A missing key and one that holds a number both give an empty text, which ParseKept refuses, so
// callers need no check of their own before parsing the header.
std::string TextOf(const std::optional<Settings::Entry>& e) {
    if (!e) return {};
    if (const auto* text = std::get_if<std::string>(&e->value)) return *text;
    return {};
}

}  // namespace

// --- What is kept, as text --------------------------------------------------------------------

std::string StageProgress::FormatKept(const Kept& kept) {
    // One item a line, for instance stage-progress 1, game "1.2", scene "Stage01", seed 42, parts
    // 3. The game and scene are quoted so that each is read back as one word, even with a space in
    // it.
    std::string out = std::string(HEADER_MAGIC) + ' ' + std::to_string(FORMAT) + '\n';
    out += "game " + Quoted(kept.game_version) + '\n';
    out += "scene " + Quoted(kept.scene) + '\n';
    out += "seed " + std::to_string(kept.seed) + '\n';
    out += "parts " + std::to_string(kept.parts) + '\n';
    return out;
}

// Reads into a local Kept and moves it out only at the end, so a failed parse leaves out as it
// was. After the first line the order is free, a repeated line overrides the earlier one, and an
// unknown line fails the whole text.
bool StageProgress::ParseKept(const std::string& text, Kept& out, std::string& error) {
    Kept k;
    bool magic = false, game = false, scene = false, seed = false, parts = false;
    std::vector<std::string> w;
    int line_no = 0;
    for (const std::string& line : platform::Split(text, '\n')) {
        ++line_no;
        if (!ReplayLog::SplitLine(line, w)) {
            error = "line " + std::to_string(line_no) + " cannot be read";
            return false;
        }
        if (w.empty()) continue;
        if (!magic) {
            if (w.size() != 2 || w[0] != HEADER_MAGIC || w[1] != std::to_string(FORMAT)) {
                error = "it is not a kept stage of format " + std::to_string(FORMAT);
                return false;
            }
            magic = true;
        } else if (w.size() == 2 && w[0] == "game") {
            k.game_version = w[1];
            game = true;
        } else if (w.size() == 2 && w[0] == "scene" && !w[1].empty()) {
            k.scene = w[1];
            scene = true;
        } else if (auto n = w.size() == 2 && w[0] == "seed" ? ParseExact<std::uint32_t>(w[1])
                                                            : std::nullopt) {
            // The condition tests whether the optional holds a number, not the number itself, so a
            // seed of 0 is accepted.
            k.seed = *n;
            seed = true;
        } else if (auto p = w.size() == 2 && w[0] == "parts" ? ParseExact<int>(w[1]) : std::nullopt;
                   p && *p >= 0 && *p <= MAX_PARTS + 1) {
            // The limit is one above MAX_PARTS because ResumeEnded can add a part without merging:
            // 64 kept parts and one for the run after the last action make 65.
            k.parts = *p;
            parts = true;
        } else {
            error = "line " + std::to_string(line_no) + " is not one of a kept stage";
            return false;
        }
    }
    if (!magic || !game || !scene || !seed || !parts) {
        error = "it is missing lines";
        return false;
    }
    out = std::move(k);
    return true;
}

// Absent keys are written out too, so that Continue can pass them to BeginOverlay without a value;
// a key that is not listed is one the stage was not seen to use.
std::string StageProgress::FormatValues(const Values& values) {
    std::string out;
    for (const auto& [key, value] : values) {
        if (!value) {
            out += "absent " + Quoted(key) + '\n';
            continue;
        }
        Settings::Entry e{key, *value};
        out += std::string(platform::SettingTypeName(e.Type())) + ' ' + Quoted(key) + ' ';
        out += e.Type() == platform::SettingType::Text ? Quoted(std::get<2>(*value))
                                                       : Settings::FormatValue(*value);
        out += '\n';
    }
    return out;
}

bool StageProgress::ParseValues(const std::string& text, Values& out, std::string& error) {
    Values values;
    std::vector<std::string> w;
    int line_no = 0;
    for (const std::string& line : platform::Split(text, '\n')) {
        ++line_no;
        auto fail = [&] {
            error = "the kept values: line " + std::to_string(line_no) + " cannot be read";
            return false;
        };
        if (!ReplayLog::SplitLine(line, w)) return fail();
        if (w.empty()) continue;
        if (w.size() == 2 && w[0] == "absent") {
            values[w[1]] = std::nullopt;
            continue;
        }
        auto type = w.size() == 3 ? platform::ParseSettingType(w[0]) : std::nullopt;
        if (!type) return fail();
        // The index picks the alternative of Settings::Value outright: 0 integer, 1 float, 2 text.
        // A number that ParseExact does not take fails the whole text, since a replay lacking one
        // setting would not read what the stage read.
        if (*type == platform::SettingType::Int) {
            auto v = ParseExact<std::int32_t>(w[2]);
            if (!v) return fail();
            values[w[1]] = Settings::Value(std::in_place_index<0>, *v);
        } else if (*type == platform::SettingType::Float) {
            auto v = ParseExact<float>(w[2]);
            if (!v) return fail();
            values[w[1]] = Settings::Value(std::in_place_index<1>, *v);
        } else {
            values[w[1]] = Settings::Value(std::in_place_index<2>, w[2]);
        }
    }
    out = std::move(values);
    return true;
}

// Both ends are included and parts count from 1. With to below from the list is empty, which Begin
// relies on when there are no old parts (1 to 0).
std::vector<std::string> StageProgress::PartKeys(int from, int to) {
    std::vector<std::string> keys;
    for (int n = from; n <= to; ++n) keys.push_back(PrefKeys::StageProgressPart(n).name);
    return keys;
}

// Built from kept_ as it stands, so kept_.parts must be updated before the call, or the header
// would not count the part written beside it.
Settings::Entry StageProgress::HeaderEntry() const {
    return {PrefKeys::STAGE_PROGRESS.name,
            Settings::Value(std::in_place_index<2>, FormatKept(kept_))};
}

Settings::Entry StageProgress::KeptEntry() const {
    return {PrefKeys::STAGE_PROGRESS_KEPT.name,
            Settings::Value(std::in_place_index<2>, FormatValues(values_))};
}

// --- Asked by the title, the select and Retry -------------------------------------------------

std::optional<std::string> StageProgress::ContinuableStage() {
    // Having nothing kept is the ordinary case and is not logged. A header that cannot be read or
    // is of another version is dropped on the spot, so it is reported once.
    auto header = ReadKey(PrefKeys::STAGE_PROGRESS.name);
    if (!header) return std::nullopt;
    Kept kept;
    std::string why;
    if (!ParseKept(TextOf(header), kept, why)) {
        Drop("it cannot be read (" + why + ")");
        return std::nullopt;
    }
    if (kept.game_version != GameVersion()) {
        Drop("it was made by version " + kept.game_version + " of the game");
        return std::nullopt;
    }
    if (kept.parts < 1) return std::nullopt;  // started, but nothing done in it yet
    return kept.scene;
}

// Only sets a flag, which the next Start clears whatever comes of it. If that start is of another
// scene than the kept one, Continue refuses and the stage begins afresh.
void StageProgress::RequestContinue() {
    Instance()->continue_requested_ = true;
}

// The header tells how many parts there are to remove. If it cannot be read the number is unknown,
// and the keys of parts 1 to 65 (MAX_PARTS + 1) are removed instead.
void StageProgress::Drop(const std::string& why) {
    int parts = MAX_PARTS + 1;
    Kept kept;
    std::string ignored;
    if (ParseKept(TextOf(ReadKey(PrefKeys::STAGE_PROGRESS.name)), kept, ignored))
        parts = kept.parts;
    std::vector<std::string> removes = PartKeys(1, parts);
    removes.push_back(PrefKeys::STAGE_PROGRESS.name);
    removes.push_back(PrefKeys::STAGE_PROGRESS_KEPT.name);
    Store().Apply({}, removes);
    Log::Info("the stage in progress is no longer kept: " + why);
    // With stage_ cleared OnFrame returns at once, so a stage still running does not write itself
    // back into the store. The function is static and may be called without an instance, hence the
    // test.
    if (Exists()) {
        StageProgress* self = Instance();
        self->recording_ = false;
        self->stage_ = nullptr;
    }
}

// --- Lifecycle --------------------------------------------------------------------------------

void StageProgress::Awake() {
    // A second instance stops here without hooking itself up, and OnDestroy makes the same
    // distinction, so that its end does not unhook the first.
    if (!CheckInstance()) return;
    game_object()->DontDestroyOnLoad();
    main_thread_ = std::this_thread::get_id();
    GetEngine().Replays().AddSink(this);
    Store().SetAccessListener([this](std::string_view key, bool write) { OnAccess(key, write); });
}

void StageProgress::OnDestroy() {
    if (Instance() != this) return;
    GetEngine().Replays().RemoveSink(this);
    // The listener captured this, so it has to be taken out of the store before the object is
    // gone.
    Store().SetAccessListener({});
}

void StageProgress::StageStarting(GameManager& stage) {
    Instance()->Start(stage);
}

void StageProgress::StageEnding(GameManager& stage) {
    if (!Exists()) return;
    StageProgress* self = Instance();
    // If a new stage has started before the old one ends, the old one's end must not stop the new
    // recording.
    if (self->stage_ != &stage) return;
    // What came after the last action is not needed to continue.
    self->stage_ = nullptr;
    self->recording_ = false;
    self->pending_.clear();
}

void StageProgress::StageCleared() {
    if (!Exists() || !Instance()->stage_) return;
    StageProgress* self = Instance();
    // Set before Drop, so that OnAccess ignores the store accesses made there. ResumeEnded reads
    // it too: a clear reached during a playback must not start the recording again.
    self->cleared_ = true;
    self->recording_ = false;
    self->pending_.clear();
    Drop("the stage " + self->kept_.scene + " is cleared");
}

// Resets what the former stage left, then tries a requested continue and falls back to Begin, so a
// refused continue still gives a playable, recorded stage.
void StageProgress::Start(GameManager& stage) {
    platform::Engine& engine = GetEngine();
    platform::Scene* scene = stage.game_object()->GetScene();
    const std::string name = scene ? scene->Name() : engine.ActiveSceneName();
    stage_ = &stage;
    cleared_ = false;
    resuming_ = false;
    recording_ = false;
    pending_.clear();
    // The frame running now (when the stage loads at its end) is not the stage's.
    first_frame_ = engine.Time().frame;
    // Requests started before this stage. OnFrame stores request numbers relative to it, as the
    // count may be another one when the stage is continued.
    web_base_ = engine.Replays().RequestsStarted();
    if (continue_requested_) {
        continue_requested_ = false;
        std::string why;
        if (Continue(stage, why)) return;
        Log::Warn("the stage in progress cannot be continued (" + why + "); " + name +
                  " starts afresh");
    }
    // A seed of the stage's own: its random choices come out the same when it is continued.
    std::uint32_t seed = static_cast<std::uint32_t>(engine.Rng().Range(1, 0x7fffffff));
    Begin(name, seed);
}

// Replaces the old record by an empty one in a single Apply: a header with 0 parts, no values, and
// the old part keys removed. ContinuableStage does not offer it until a part is written.
void StageProgress::Begin(const std::string& scene, std::uint32_t seed) {
    GetEngine().Rng().Seed(seed);
    int old_parts = 0;
    Kept old;
    std::string ignored;
    if (ParseKept(TextOf(ReadKey(PrefKeys::STAGE_PROGRESS.name)), old, ignored))
        old_parts = old.parts;
    kept_ = Kept{GameVersion(), scene, seed, 0};
    values_.clear();
    values_dirty_ = false;
    parts_.clear();
    Store().Apply({HeaderEntry(), KeptEntry()}, PartKeys(1, old_parts));
    recording_ = true;
}

// Parses the whole record into locals and touches the members, the random source and the store
// only once all of it is accepted. On false nothing has changed, and why holds the reason for the
// log.
bool StageProgress::Continue(GameManager& stage, std::string& why) {
    platform::Scene* scene = stage.game_object()->GetScene();
    const std::string name = scene ? scene->Name() : std::string();
    Kept kept;
    if (!ParseKept(TextOf(ReadKey(PrefKeys::STAGE_PROGRESS.name)), kept, why)) {
        why = "it cannot be read: " + why;
        return false;
    }
    if (kept.game_version != GameVersion()) {
        why = "it was made by version " + kept.game_version + " of the game";
        return false;
    }
    if (kept.scene != name) {
        why = "it is of " + kept.scene + ", not " + name;
        return false;
    }
    if (kept.parts < 1) {
        why = "nothing was done in it";
        return false;
    }
    Values values;
    if (!ParseValues(TextOf(ReadKey(PrefKeys::STAGE_PROGRESS_KEPT.name)), values, why))
        return false;
    // The same vector goes to ParseFrames for each part, from 1 upwards, and then to the playback
    // as one recording.
    std::vector<ReplayFrame> frames;
    std::vector<std::string> parts;
    for (int n = 1; n <= kept.parts; ++n) {
        auto part = ReadKey(PrefKeys::StageProgressPart(n).name);
        std::string error;
        if (!part || !ReplayLog::ParseFrames(TextOf(part), frames, error)) {
            why = "its part " + std::to_string(n) +
                  (part ? " cannot be read: " + error : " is missing");
            return false;
        }
        parts.push_back(TextOf(part));
    }
    kept_ = kept;
    values_ = std::move(values);
    values_dirty_ = false;
    parts_ = std::move(parts);

    platform::Engine& engine = GetEngine();
    // The seed and the old settings must be in place before the first frame is played, or random
    // choices and reads would come out differently and the playback would diverge.
    engine.Rng().Seed(kept_.seed);
    Settings::Base base;
    for (const auto& [key, value] : values_) base.emplace_back(key, value);
    Store().BeginOverlay(std::move(base));
    platform::ReplayPlayback::Options options;
    options.after_seconds = AFTER_SECONDS;
    options.stop_on_divergence = true;
    options.on_end = [this](const platform::ReplayPlayback& p) { ResumeEnded(p); };
    const std::uint64_t count = ReplayLog::FrameCount(frames);
    engine.Replays().Resume(std::make_unique<platform::ReplayPlayback>(std::move(frames), options));
    resuming_ = true;
    Log::Info("continuing " + name + ": its " + std::to_string(count) +
              " kept frames are played again");
    return true;
}

// Has three outcomes: the playback diverged and the scene is loaded anew; the stage was cleared
// meanwhile and nothing more is recorded; or it caught up, the frames run after the last action
// become a part, and live recording begins.
void StageProgress::ResumeEnded(const platform::ReplayPlayback& playback) {
    resuming_ = false;
    const std::string scene = kept_.scene;
    if (playback.Diverged()) {
        Store().EndOverlay(false);
        Log::Warn("the stage in progress cannot be continued (its frames come out otherwise: " +
                  playback.Divergence() + "); " + scene + " starts afresh");
        // Cleared before the load so that StageEnding ignores the old stage. Start has already
        // used up continue_requested_, so the new start goes to Begin, which replaces the diverged
        // record.
        stage_ = nullptr;
        GetEngine().LoadSceneNow(scene, false);
        return;
    }
    if (cleared_) {
        // Cleared while it ran on: its clear is kept, nothing else is.
        Store().EndOverlay(true);
        return;
    }
    // What ran after the last action is the stage's too: the next continue plays it again.
    std::vector<Settings::Entry> also;
    std::string text = ReplayLog::FormatFrames(pending_);
    pending_.clear();
    if (!text.empty()) {
        parts_.push_back(text);
        kept_.parts = static_cast<int>(parts_.size());
        also.push_back({PrefKeys::StageProgressPart(kept_.parts).name,
                        Settings::Value(std::in_place_index<2>, text)});
        also.push_back(HeaderEntry());
    }
    if (values_dirty_) also.push_back(KeptEntry());
    values_dirty_ = false;
    Store().EndOverlay(true, also);
    recording_ = true;
    Log::Info("continued " + scene + " from its last action (" +
              std::to_string(playback.FramesRun()) + " frames played again)");
}

// --- Recording --------------------------------------------------------------------------------

void StageProgress::OnFrame(const ReplayFrame& frame, platform::FrameOrigin origin) {
    using platform::FrameOrigin;
    // Resumed frames come from the record itself, so gathering them would store them twice.
    if (!stage_ || cleared_ || origin == FrameOrigin::Resumed || origin == FrameOrigin::StoodIn)
        return;
    // During a playback recording_ is still false, yet frames of the other origins pass this test
    // and wait in pending_ until ResumeEnded writes them.
    if (origin == FrameOrigin::Live && (!recording_ || GetEngine().Time().frame <= first_frame_))
        return;
    ReplayFrame kept{frame.seconds, frame.count, {}};
    for (const ReplayEvent& e : frame.events) {
        // The stage's scene is loaded by the continue itself.
        if (e.kind == ReplayEvent::Kind::Scene) continue;
        if (e.kind == ReplayEvent::Kind::Web) {
            // Answers to what was asked before the stage began are not the stage's.
            if (static_cast<std::uint64_t>(e.number) < web_base_) continue;
            ReplayEvent relative = e;
            // With a base of 12, request 14 is stored as 2, while request 11 was skipped above.
            relative.number -= static_cast<std::int64_t>(web_base_);
            kept.events.push_back(std::move(relative));
            continue;
        }
        kept.events.push_back(e);
    }
    ReplayLog::Append(pending_, std::move(kept));
    // Frames without an action only wait in pending_, so the store is written at the player's pace
    // and not frame by frame. TakesAction is asked of frame because kept has been moved away.
    if (origin == FrameOrigin::Live && ReplayLog::TakesAction(frame)) Commit();
}

// Writes the waiting frames as the next part, with the header in the same Apply so that its count
// agrees with the parts. Parts already stored are left alone until a merge.
void StageProgress::Commit() {
    std::string text = ReplayLog::FormatFrames(pending_);
    pending_.clear();
    if (text.empty()) return;
    parts_.push_back(std::move(text));
    std::vector<Settings::Entry> writes;
    std::vector<std::string> removes;
    if (static_cast<int>(parts_.size()) > MAX_PARTS) {
        // Merged into one, so the store holds a few keys however long the stage is played.
        std::string merged;
        for (const std::string& p : parts_) merged += p;
        // With 65 parts in memory, 1 to 64 are in the store. The merged text overwrites part 1 and
        // parts 2 to 64 are removed; the newest was not stored yet, hence the minus one.
        removes = PartKeys(2, static_cast<int>(parts_.size()) - 1);
        parts_ = {std::move(merged)};
    }
    kept_.parts = static_cast<int>(parts_.size());
    writes.push_back({PrefKeys::StageProgressPart(kept_.parts).name,
                      Settings::Value(std::in_place_index<2>, parts_.back())});
    writes.push_back(HeaderEntry());
    if (values_dirty_) writes.push_back(KeptEntry());
    values_dirty_ = false;
    Store().Apply(writes, removes);
}

// Only the first access to a key counts, because a replay must find the value the stage found
// then, not one it wrote later. A read changes nothing in the store, so its value can wait for the
// next Commit.
void StageProgress::OnAccess(std::string_view key, bool write) {
    if (!stage_ || cleared_ || std::this_thread::get_id() != main_thread_) return;
    // Without the first test, saving the record would add the record's own keys to the values.
    if (NotTheStages(key) || values_.find(key) != values_.end()) return;
    std::optional<Settings::Entry> entry = Store().Find(std::string(key));
    values_[std::string(key)] = entry ? std::optional<Settings::Value>(entry->value) : std::nullopt;
    // The value a key had must be kept before the write that changes it goes through.
    if (write)
        Store().Apply({KeptEntry()});
    else
        values_dirty_ = true;
}

}  // namespace game
