/*
 * Simulates an advertising service inside the game: it keeps the state of panels and videos,
 * decides which loads succeed, draws the adverts and tells listeners what happened. Requests
 * change state under mutex_ and queue timed steps in schedule_. A worker thread runs those steps
 * one at a time once clock_ has reached their due time, so listeners are called on that thread,
 * not inside the request. Tick, on the main thread, moves clock_ forward, wakes the worker and
 * brings the scene objects into line with a copy of the state. Names ending in Locked need mutex_
 * held by the caller, while Notify and the steps are run without it.
 */
#include "platform/services/AdNetwork.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/UIButton.h"
#include "platform/scene/UILabel.h"
#include "platform/scene/UIPanel.h"
#include "platform/scene/UISprite.h"

namespace platform {

ESCAPE_REGISTER_COMPONENT(AdNetwork, Component) {}

namespace {

// Placeholder sizes in UI pixels: 320x50 and 300x250 density-independent pixels at 3x.
// The banner fits under the bottom toolbar bar, whose lower edge is 140 px above the screen bottom.
constexpr float BANNER_WIDTH = 960, BANNER_HEIGHT = 140;
constexpr float MREC_WIDTH = 900, MREC_HEIGHT = 750;
constexpr float CLOSE_SIZE = 140, CLOSE_MARGIN = 40;

// Both video formats share one sprite. The return after the switch covers a value outside the
// enumeration, which would otherwise run off the end of the function.
const char* SpriteName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "ad_banner";
        case AdFormat::MRec:
            return "ad_mrec";
        case AdFormat::Interstitial:
        case AdFormat::Rewarded:
            return "ad_video";
    }
    return "ad_video";
}

const char* FormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::MRec:
            return "medium rectangle";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded video";
    }
    return "";
}

// The UI objects of this code are all made here, so they all land on the UI layer.
GameObject* MakeUIObject(Scene& scene, const std::string& name, GameObject* parent) {
    GameObject* o = scene.CreateObject(name, parent);
    o->SetLayer(Layer::UI);
    return o;
}

}  // namespace

// Each setting falls back to the default already in `s` when its key is absent, then is forced
// into range: a fill rate of 1.5 becomes 1, a negative delay becomes 0.
AdNetwork::Settings AdNetwork::Settings::FromConfig(const Config& config) {
    Settings s;
    s.fill_rate = std::clamp(config.GetFloat("ads.fill_rate", s.fill_rate), 0.0, 1.0);
    s.load_delay = std::max(0.0, config.GetFloat("ads.load_delay", s.load_delay));
    s.fail_loads = std::max(0, config.GetInt("ads.fail_loads", s.fail_loads));
    s.video_seconds = std::max(0.0, config.GetFloat("ads.video_seconds", s.video_seconds));
    // Only close_then_reward changes the field; an unknown value is reported and leaves the
    // default in place.
    std::string order = config.Get("ads.reward_order", "reward_then_close");
    if (order == "close_then_reward") {
        s.reward_then_close = false;
    } else if (order != "reward_then_close") {
        Log::Warn("ads.reward_order: unknown order '" + order + "', using reward_then_close");
    }
    s.display_fail = config.GetBool("ads.display_fail", s.display_fail);
    s.auto_close = config.GetBool("ads.auto_close", s.auto_close);
    s.close_early = config.GetBool("ads.close_early", s.close_early);
    // Held between -960 and 860, so 900 in the configuration becomes 860. LayOutPanel shrinks the
    // medium rectangle to stay above this height.
    s.mrec_floor = static_cast<float>(
        std::clamp(config.GetFloat("ads.mrec_floor", s.mrec_floor), -960.0, 960.0 - 100.0));
    return s;
}

// Repeats the steps of OnDestroy for an object destroyed without it. After OnDestroy they do
// nothing: frame_hook_ is 0 and worker_ can no longer be joined.
AdNetwork::~AdNetwork() {
    if (frame_hook_ && engine_) engine_->RemoveFrameHook(frame_hook_);
    frame_hook_ = 0;
    StopWorker();
}

void AdNetwork::Awake() {
    // An object refused here gets no engine pointer from this method, no hook and no worker, which
    // is why the teardown code tests for each of them.
    if (!CheckInstance()) return;
    game_object()->DontDestroyOnLoad();
    engine_ = &GetEngine();
    // Its lifetime stands for that of this component: a queued Tick locks a weak pointer to it
    // first and does nothing once OnDestroy has reset it.
    alive_ = std::make_shared<char>();
    {
        std::lock_guard lock(mutex_);
        settings_ = Settings::FromConfig(Config::App());
        // Seeded from the engine's own generator, so the same engine seed and the same order of
        // calls give the same fills.
        rng_.seed(static_cast<uint32_t>(engine_->Rng().Range(0, std::numeric_limits<int>::max())));
        clock_ = engine_->Time().real_time;
    }
    // Set before the worker starts, because NowLocked compares against it on either thread.
    main_thread_ = std::this_thread::get_id();
    worker_ = std::thread([this] { WorkerLoop(); });
    // The clock moves in the main-thread queue's step, at the end of the frame: whatever the
    // worker posts in answer runs on a later frame, never in the middle of this one. The step
    // is posted by whatever gives it something to do (a request, a notification delivered, a
    // panel changed) and by the frames while something is due; an idle network posts none,
    // and the frame loop may sleep until its next notification is due.
    alive_weak_ = alive_;
    frame_hook_ = engine_->AddFrameHook(
        [this](double) {
            std::lock_guard lock(mutex_);
            if (DueInLocked() <= 0) PostTickLocked();
        },
        [this] {
            std::lock_guard lock(mutex_);
            return DueInLocked();
        });
}

// The hook goes first so that no frame asks for another step, then alive_ is dropped so that a
// Tick already queued does nothing, and last the worker is stopped.
void AdNetwork::OnDestroy() {
    if (frame_hook_ && engine_) engine_->RemoveFrameHook(frame_hook_);
    frame_hook_ = 0;
    alive_.reset();
    StopWorker();
}

// Seconds until the network needs a frame: 0 when there is something to draw or deliver now,
// infinity when nothing is planned. With the first step due at 12.5 and the time at 12.0 it gives
// 0.5, and a step already overdue gives 0 rather than a negative number.
double AdNetwork::DueInLocked() const {
    if (changed_ || video_active_ || delivering_) return 0;
    if (schedule_.empty()) return std::numeric_limits<double>::infinity();
    return std::max(0.0, schedule_.begin()->first.first - engine_->Time().real_time);
}

// At most one step waits in the main queue: tick_posted_ stays set until Tick clears it, so ten
// requests in one frame cost a single Tick.
void AdNetwork::PostTickLocked() {
    if (tick_posted_ || !engine_ || stopping_) return;
    tick_posted_ = true;
    // The worker posts it too: the step is the network's own upkeep, not a notification.
    engine_->MainQueue().PostUpkeep([this, alive = alive_weak_] {
        if (alive.lock()) Tick();
    });
}

// The time from which new delays count. If the last Tick was on frame 100 with clock_ at 5.0, a
// request on frame 101 counts from 5.0, but one on frame 160 at 6.0 counts from 6.0; otherwise a
// delay of 1 second would already be over. The worker thread always gets clock_.
double AdNetwork::NowLocked() const {
    // The clock moves only on frames that step the network: after frames without a step, what
    // the game asks for now is timed from this frame rather than from the last step.
    if (std::this_thread::get_id() == main_thread_ && engine_ &&
        engine_->Time().frame > last_tick_frame_ + 1)
        return std::max(clock_, engine_->Time().real_time);
    return clock_;
}

// Loads already under way keep the delay and the outcome they were given, and a running video
// keeps its length. The reward order and auto_close are read when the video ends, so a change to
// those reaches a video already showing.
void AdNetwork::Configure(const Settings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

AdNetwork::Settings AdNetwork::CurrentSettings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

// Only whether a key was given is remembered, not the key; Initialize uses that for a warning and
// goes on either way.
void AdNetwork::SetSdkKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    sdk_key_set_ = !key.empty();
}

void AdNetwork::Initialize() {
    std::lock_guard lock(mutex_);
    // Later calls do nothing, so the initialised notification is sent once however often the game
    // asks.
    if (init_requested_) return;
    init_requested_ = true;
    if (!sdk_key_set_) Log::Warn("ad network: initialising without an SDK key");
    // Even with no delay this goes through the worker, so listeners are not called from inside
    // Initialize. The flag is set before they are told, so a listener that asks IsInitialized gets
    // true, and the inner lock is released first because listeners may call back into the network.
    ScheduleLocked(0, [this] {
        {
            std::lock_guard inner(mutex_);
            initialised_ = true;
        }
        NotifyInitialised();
    });
}

bool AdNetwork::IsInitialized() const {
    std::lock_guard lock(mutex_);
    return initialised_;
}

// --- Listeners --------------------------------------------------------------------------------

int AdNetwork::AddInitializedListener(std::function<void()> listener) {
    std::lock_guard lock(listeners_mutex_);
    Registered r;
    r.id = next_listener_++;
    // Both kinds of listener share one list. This flag keeps Notify from taking the entry for an
    // advert listener through its unset format.
    r.initialised_listener = true;
    r.initialised = std::move(listener);
    listeners_.push_back(std::move(r));
    return listeners_.back().id;
}

int AdNetwork::AddListener(AdFormat format, Listener listener) {
    std::lock_guard lock(listeners_mutex_);
    Registered r;
    // Ids come from the same counter as those of AddInitializedListener, so RemoveListener needs
    // no hint about the kind.
    r.id = next_listener_++;
    r.format = format;
    r.listener = std::move(listener);
    listeners_.push_back(std::move(r));
    return listeners_.back().id;
}

// An unknown id is ignored. Called from another thread during a round of notifications, this waits
// for the round to end, so the listener is not running once it returns.
void AdNetwork::RemoveListener(int id) {
    std::lock_guard lock(listeners_mutex_);
    std::erase_if(listeners_, [id](const Registered& r) { return r.id == id; });
}

// Calls the listeners of one format in the order they were added. Their ids are gathered first and
// each is looked up again before its call, because a listener may add or remove others and so
// invalidate iterators; one added during the round waits for the next. listeners_mutex_ is held
// throughout, and a listener that adds or removes listeners locks it again on the same thread.
// Call this without mutex_, since listeners may call Load or Show.
void AdNetwork::Notify(AdFormat format, const std::function<void(const Listener&)>& call) {
    std::lock_guard lock(listeners_mutex_);
    std::vector<int> ids;
    for (auto& r : listeners_)
        if (!r.initialised_listener && r.format == format) ids.push_back(r.id);
    for (int id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [id](auto& r) { return r.id == id; });
        if (it == listeners_.end()) continue;  // removed by an earlier listener of this round
        Listener copy = it->listener;          // the call may remove it
        call(copy);
    }
}

// Works like Notify, for the listeners that wait for initialisation.
void AdNetwork::NotifyInitialised() {
    std::lock_guard lock(listeners_mutex_);
    std::vector<int> ids;
    for (auto& r : listeners_)
        if (r.initialised_listener) ids.push_back(r.id);
    for (int id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [id](auto& r) { return r.id == id; });
        // An empty function is skipped as well, since calling one would throw.
        if (it == listeners_.end() || !it->initialised) continue;
        auto copy = it->initialised;
        copy();
    }
}

// --- Banner and medium rectangle -------------------------------------------------------------

void AdNetwork::CreatePanel(AdFormat format, const std::string& unit, AdPosition position) {
    std::lock_guard lock(mutex_);
    // Must be asked before the next line, where operator[] inserts the missing entry.
    const bool fresh = !panels_.count({format, unit});
    Panel& p = panels_[{format, unit}];
    changed_ = true;
    PostTickLocked();
    p.format = format;
    p.position = position;
    // Creating a unit again moves and hides its panel, but keeps its advert and its adaptive
    // setting.
    p.shown = false;
    // Panels start on different adverts, and each goes on to its next one when shown again.
    if (fresh) p.creative = next_creative_++ % Creatives().size();
}

void AdNetwork::SetPanelShown(AdFormat format, const std::string& unit, bool shown) {
    std::lock_guard lock(mutex_);
    auto it = panels_.find({format, unit});
    if (it == panels_.end()) {
        // An empty unit is a banner asked for before the game set its banners up (they start on
        // the frame after their creation): nothing to show yet, not a fault.
        Log::Write(unit.empty() ? LogLevel::Debug : LogLevel::Warn,
                   std::string("ad network: no ") + FormatName(format) + " was created for unit '" +
                       unit + "'");
        return;
    }
    // A panel that comes back into view shows its next advert.
    Panel& p = it->second;
    // Only the step from hidden to shown moves on, and not the first time. With three adverts, a
    // panel on number 2 keeps it for its first showing, stays on it if shown again while visible,
    // and comes back after hiding with (2 + 1) % 3 = 0.
    if (shown && !p.shown && p.ever_shown) p.creative = (p.creative + 1) % Creatives().size();
    if (shown) p.ever_shown = true;
    p.shown = shown;
    changed_ = true;
    PostTickLocked();
}

// Tells what was last asked for; the object on screen follows at the next Tick. An unknown unit
// counts as hidden.
bool AdNetwork::IsPanelShown(AdFormat format, const std::string& unit) const {
    std::lock_guard lock(mutex_);
    auto it = panels_.find({format, unit});
    return it != panels_.end() && it->second.shown;
}

void AdNetwork::CreateBanner(const std::string& unit, AdPosition position) {
    CreatePanel(AdFormat::Banner, unit, position);
}

void AdNetwork::SetBannerExtraParameter(const std::string& unit, const std::string& key,
                                        const std::string& value) {
    std::lock_guard lock(mutex_);
    auto it = panels_.find({AdFormat::Banner, unit});
    // The banner has to be created first: a parameter for an unknown unit is dropped, not kept for
    // later.
    if (it == panels_.end()) return;
    // Any value but "true" switches the adaptive width off, and other keys change nothing.
    if (key == "adaptive_banner") it->second.adaptive = value == "true";
    changed_ = true;
    PostTickLocked();
}

void AdNetwork::ShowBanner(const std::string& unit) {
    SetPanelShown(AdFormat::Banner, unit, true);
}
void AdNetwork::HideBanner(const std::string& unit) {
    SetPanelShown(AdFormat::Banner, unit, false);
}
bool AdNetwork::IsBannerShown(const std::string& unit) const {
    return IsPanelShown(AdFormat::Banner, unit);
}
void AdNetwork::CreateMRec(const std::string& unit, AdPosition position) {
    CreatePanel(AdFormat::MRec, unit, position);
}
void AdNetwork::ShowMRec(const std::string& unit) {
    SetPanelShown(AdFormat::MRec, unit, true);
}
void AdNetwork::HideMRec(const std::string& unit) {
    SetPanelShown(AdFormat::MRec, unit, false);
}
bool AdNetwork::IsMRecShown(const std::string& unit) const {
    return IsPanelShown(AdFormat::MRec, unit);
}

// --- Interstitial and rewarded video ---------------------------------------------------------

void AdNetwork::Load(AdFormat format, const std::string& unit) {
    std::lock_guard lock(mutex_);
    // Counts every call, including those dropped below because the unit is loading or ready;
    // u.loads counts only the loads that really start.
    load_requests_[format] += 1;
    UnitState& u = units_[{format, unit}];
    // A repeated request gets no notification of its own: the load under way will send one, and a
    // ready unit stays ready until shown.
    if (u.loading || u.ready) return;
    u.loading = true;
    u.loads += 1;
    // Drawn for every load, so the sequence of fills depends only on the seed and the loads.
    bool drawn = std::uniform_real_distribution<double>(0, 1)(rng_) < settings_.fill_rate;
    // The first fail_loads loads of each unit fail whatever was drawn: with 2, loads one and two
    // fail and the third depends on the draw. A fill rate of 0 never fills, as no draw is below 0.
    bool fill = u.loads > settings_.fail_loads && drawn;
    // The outcome is settled now and travels with the step, so a change of settings during the
    // delay does not alter it.
    ScheduleLocked(settings_.load_delay, [this, format, unit, fill] {
        {
            // The state is brought up to date before anyone is told, so a listener can call Load
            // again straight from load_failed, or Show from loaded, without finding the unit still
            // loading.
            std::lock_guard inner(mutex_);
            UnitState& s = units_[{format, unit}];
            s.loading = false;
            s.ready = fill;
        }
        if (fill) {
            Notify(format, [&](const Listener& l) {
                if (l.loaded) l.loaded(unit);
            });
        } else {
            Notify(format, [&](const Listener& l) {
                if (l.load_failed) l.load_failed(unit, ERROR_NO_FILL);
            });
        }
    });
}

bool AdNetwork::IsReady(AdFormat format, const std::string& unit) const {
    // A unit never loaded is simply not ready; looking it up with find adds no entry for it.
    std::lock_guard lock(mutex_);
    auto it = units_.find({format, unit});
    return it != units_.end() && it->second.ready;
}

int AdNetwork::LoadRequests(AdFormat format) const {
    std::lock_guard lock(mutex_);
    auto it = load_requests_.find(format);
    return it == load_requests_.end() ? 0 : it->second;
}

void AdNetwork::Show(AdFormat format, const std::string& unit) {
    std::lock_guard lock(mutex_);
    // Failures are queued like any other notification, so the caller has left Show's lock behind
    // by the time a listener hears of them. Needs mutex_ held, as here.
    auto fail = [&](int code) {
        ScheduleLocked(0, [this, format, unit, code] {
            Notify(format, [&](const Listener& l) {
                if (l.display_failed) l.display_failed(unit, code);
            });
        });
    };
    // A unit that was never loaded is created here with its default state and fails the test
    // below.
    UnitState& u = units_[{format, unit}];
    // One video at a time. This comes before the advert is used up, so a unit refused because
    // another video is running is still ready afterwards.
    if (video_active_ || !u.ready) {
        fail(ERROR_NOT_READY);
        return;
    }
    u.ready = false;  // a shown ad is used up
    // A simulated display failure uses the advert up and reports display_failed, then hidden. Both
    // are due at the same time, and the sequence number keeps them in this order.
    if (settings_.display_fail) {
        fail(ERROR_DISPLAY);
        ScheduleLocked(0, [this, format, unit] {
            Notify(format, [&](const Listener& l) {
                if (l.hidden) l.hidden(unit);
            });
        });
        return;
    }
    // ends_at is on the same clock as the schedule, so the countdown drawn by SyncPanels and the
    // step that ends the video agree. The two false values are the ended and closing flags.
    video_ = Video{next_show_++,
                   format,
                   unit,
                   NowLocked() + settings_.video_seconds,
                   false,
                   false,
                   next_creative_++ % Creatives().size()};
    video_active_ = true;
    // Steps queued for this show carry its number, so that one left over from an earlier show does
    // not touch a later video.
    const uint64_t id = video_.show_id;
    // Queued before the steps that end or close the video, so even with a length of 0 listeners
    // hear displayed before hidden.
    ScheduleLocked(0, [this, format, unit] {
        Notify(format, [&](const Listener& l) {
            if (l.displayed) l.displayed(unit);
        });
    });
    // With a 30 second video this closes it at 15 seconds and gives no reward. The end step still
    // runs at 30 seconds, finds the video inactive or another show in its place, and does nothing.
    if (settings_.close_early) {
        // Scheduled before the end, so that with a zero-length video it still comes first.
        ScheduleLocked(settings_.video_seconds / 2, [this, id] {
            {
                std::lock_guard inner(mutex_);
                if (!video_active_ || video_.show_id != id || video_.closing || video_.ended)
                    return;
                // Marked under the lock so that CloseVideo and EndVideo leave this show alone
                // until FinishClose has taken the lock itself.
                video_.closing = true;
            }
            FinishClose(id, false);
        });
    }
    ScheduleLocked(settings_.video_seconds, [this, id] { EndVideo(id); });
}

// Runs on the worker when the time is up. The video stays active after this, waiting for its close
// button, unless auto_close is set.
void AdNetwork::EndVideo(uint64_t show_id) {
    AdFormat format;
    std::string unit;
    bool reward_now, close_now;
    {
        std::lock_guard lock(mutex_);
        // A video that is already closing does not count as watched to the end, so it earns
        // nothing.
        if (!video_active_ || video_.show_id != show_id || video_.closing) return;
        video_.ended = true;
        // Copied while the lock is held: the listeners below run without it, and video_ may change
        // meanwhile.
        format = video_.format;
        unit = video_.unit;
        reward_now = settings_.reward_then_close;
        close_now = settings_.auto_close;
        // Set before the reward goes out, so a close asked for during that notification is ignored
        // instead of queueing a second one.
        if (close_now) video_.closing = true;
    }
    if (reward_now && format == AdFormat::Rewarded) {
        Notify(format, [&](const Listener& l) {
            if (l.reward) l.reward(unit, REWARD_LABEL, REWARD_AMOUNT);
        });
    }
    if (close_now) FinishClose(show_id, true);
}

// Takes the video down and reports hidden. Whoever comes second for the same show finds it
// inactive and returns, so hidden is sent once per show. `with_reward_after` allows a reward but
// does not force one.
void AdNetwork::FinishClose(uint64_t show_id, bool with_reward_after) {
    AdFormat format;
    std::string unit;
    bool reward_after;
    {
        std::lock_guard lock(mutex_);
        if (!video_active_ || video_.show_id != show_id) return;
        // Cleared before hidden is reported, so a listener may show the next video from inside
        // that call.
        video_active_ = false;
        format = video_.format;
        unit = video_.unit;
        // The reward follows only in the close_then_reward order and only for a rewarded video
        // that reached its end. In the other order EndVideo has already given it.
        reward_after = with_reward_after && video_.ended && !settings_.reward_then_close &&
                       format == AdFormat::Rewarded;
    }
    Notify(format, [&](const Listener& l) {
        if (l.hidden) l.hidden(unit);
    });
    if (reward_after) {
        Notify(format, [&](const Listener& l) {
            if (l.reward) l.reward(unit, REWARD_LABEL, REWARD_AMOUNT);
        });
    }
}

// Marks the video as closing at once, so further presses do nothing, and leaves the rest to the
// worker so that listeners do not run inside the button's click.
void AdNetwork::CloseVideo() {
    std::lock_guard lock(mutex_);
    if (!video_active_ || video_.closing) return;
    video_.closing = true;
    const uint64_t id = video_.show_id;
    ScheduleLocked(0, [this, id] { FinishClose(id, true); });
}

void AdNetwork::ClickVideo() {
    std::lock_guard lock(mutex_);
    if (!video_active_) return;
    // Copied now because the step runs later, when video_ may already describe another show.
    AdFormat format = video_.format;
    std::string unit = video_.unit;
    ScheduleLocked(0, [this, format, unit] {
        Notify(format, [&](const Listener& l) {
            if (l.clicked) l.clicked(unit);
        });
    });
}

bool AdNetwork::IsVideoShowing() const {
    std::lock_guard lock(mutex_);
    return video_active_;
}

// --- Worker -----------------------------------------------------------------------------------

void AdNetwork::ScheduleLocked(double delay, std::function<void()> step) {
    // Once stopping, new steps are dropped; nobody would run them.
    if (stopping_) return;
    // The key is the due time and then a running number. Two steps asked for at 10.0 without delay
    // get (10.0, 7) and (10.0, 8): they run in the order of the requests, and as no two keys are
    // equal, emplace never discards a step.
    schedule_.emplace(std::make_pair(NowLocked() + std::max(0.0, delay), next_seq_++),
                      std::move(step));
    PostTickLocked();
    wake_.notify_one();
}

void AdNetwork::WorkerLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // The wait has no time limit because clock_ moves only in Tick, which wakes the worker.
        // ScheduleLocked and StopWorker wake it too, and the loop tests everything again after
        // each wake.
        if (schedule_.empty() || schedule_.begin()->first.first > clock_) {
            idle_.notify_all();
            wake_.wait(lock);
            continue;
        }
        // Taken out of the map before it runs, so the step stays alive on its own while it or
        // other threads add to schedule_.
        auto node = schedule_.extract(schedule_.begin());
        // The step is no longer in schedule_, so this flag is what tells Settle and DueInLocked
        // that work is still going on.
        delivering_ = true;
        // Steps lock mutex_ themselves, and the listeners they call may come back into the
        // network; keeping the lock here would block them.
        lock.unlock();
        node.mapped()();
        lock.lock();
        delivering_ = false;
        changed_ = true;  // what it did may show
        PostTickLocked();
    }
    idle_.notify_all();
}

void AdNetwork::StopWorker() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that the worker cannot test it, miss the change and then sleep
        // through the wake-up below.
        stopping_ = true;
    }
    wake_.notify_all();
    if (!worker_.joinable()) return;
    if (worker_.get_id() == std::this_thread::get_id()) {
        worker_.detach();  // destroyed from inside one of its own notifications
        return;
    }
    // Waits for the step in progress; those still in schedule_ are not run. The caller must not
    // hold mutex_, which the worker needs to finish.
    worker_.join();
}

// Blocks until the worker has run whatever is due at the present clock_. It does not move the
// clock: with clock_ at 5.0, a step due at 5.5 is left waiting.
void AdNetwork::Settle() {
    std::unique_lock lock(mutex_);
    // Called from a listener this would wait for the very step it is part of, so it returns at
    // once.
    if (!worker_.joinable() || worker_.get_id() == std::this_thread::get_id()) return;
    idle_.wait(lock, [this] {
        bool due = !schedule_.empty() && schedule_.begin()->first.first <= clock_;
        return stopping_ || (!delivering_ && !due);
    });
}

// --- Panels (main thread) ---------------------------------------------------------------------

void AdNetwork::Tick() {
    {
        std::lock_guard lock(mutex_);
        // The only place where the clock advances after Awake, so steps come due from one Tick to
        // the next and not in between.
        clock_ = engine_->Time().real_time;
        last_tick_frame_ = engine_->Time().frame;
        // Both flags are cleared before the panels are drawn. A change made by the worker during
        // SyncPanels then sets them again and gets a Tick of its own.
        changed_ = false;
        tick_posted_ = false;
    }
    // Steps may have come due with the new time, and the worker sleeps until told.
    wake_.notify_one();
    SyncPanels();
}

// Adverts are referred to by their index here, taken modulo the size, so the list must not be
// empty. It can grow without changes elsewhere.
const std::vector<AdNetwork::Creative>& AdNetwork::Creatives() {
    static const std::vector<Creative> creatives = {
        {"Marble Meadow", "Roll, match and bloom: 300 levels of sunny puzzles.", "Play free",
         "ad_icon_marble", "ad_art_marble"},
        {"Kite Harbor", "Build the breeziest harbour in the bay.", "Install", "ad_icon_kite",
         "ad_art_kite"},
        {"Dragon Post", "Deliver letters on dragonback over the peaks.", "Play now",
         "ad_icon_dragon", "ad_art_dragon"},
    };
    return creatives;
}

namespace {

UILabel* AddLabel(Scene& scene, const char* name, GameObject* parent, int font_size, Color color,
                  int depth) {
    GameObject* o = MakeUIObject(scene, name, parent);
    auto* label = o->AddComponent<UILabel>();
    label->font_size = font_size;
    label->color = color;
    label->depth = depth;
    return label;
}

UISprite* AddSprite(Scene& scene, const char* name, GameObject* parent, int depth) {
    GameObject* o = MakeUIObject(scene, name, parent);
    auto* sprite = o->AddComponent<UISprite>();
    sprite->depth = depth;
    return sprite;
}

// The parts of an advert, made once per panel and filled by ShowCreative.
void MakeAdvertParts(Scene& scene, GameObject* parent, int depth, int title_size, int line_size,
                     Color title_color, Color line_color) {
    // The picture lies lowest, the other parts one above it and the button's words one above the
    // button, so a caller must leave three depths free from `depth` up.
    AddSprite(scene, "AdPicture", parent, depth);
    AddSprite(scene, "AdIcon", parent, depth + 1);
    AddLabel(scene, "AdTitle", parent, title_size, title_color, depth + 1);
    AddLabel(scene, "AdLine", parent, line_size, line_color, depth + 1);
    UISprite* cta = AddSprite(scene, "AdCallToAction", parent, depth + 1);
    cta->sprite = "ad_cta";
    // A child of the button, so it moves with it; ShowCreative and the layout code therefore look
    // for it under the button and not under the panel.
    UILabel* words = AddLabel(scene, "AdCallToActionLabel", cta->game_object(), title_size - 4,
                              {1, 1, 1, 1}, depth + 2);
    words->alignment = TextAlign::Center;
}

// Positions are relative to the part's parent. The height is used by sprites alone, which is why
// labels are placed with 0, and a part that does not exist is skipped.
void Place(GameObject& panel, const char* part, Vec3 pos, float w, float h) {
    GameObject* o = panel.FindChild(part);
    if (!o) return;
    o->SetLocalPosition(pos);
    if (auto* sprite = o->GetComponent<UISprite>()) {
        sprite->width = w;
        sprite->height = h;
    }
    if (auto* label = o->GetComponent<UILabel>()) label->width = w;
}

}  // namespace

void AdNetwork::ShowCreative(GameObject& object, const Creative& creative) {
    // One string serves both kinds of part: it names the image on a sprite and is the text on a
    // label.
    auto set = [&](const char* part, const char* sprite_or_text) {
        GameObject* o = object.FindChild(part);
        if (!o) return;
        if (auto* sprite = o->GetComponent<UISprite>()) sprite->sprite = sprite_or_text;
        if (auto* label = o->GetComponent<UILabel>()) label->SetText(sprite_or_text);
    };
    set("AdPicture", creative.picture);
    set("AdIcon", creative.icon);
    set("AdTitle", creative.title);
    set("AdLine", creative.line);
    if (GameObject* cta = object.FindChild("AdCallToAction"))
        if (GameObject* words = cta->FindChild("AdCallToActionLabel"))
            words->GetComponent<UILabel>()->SetText(creative.call_to_action);
}

// Needs ui_root_, which SyncPanels makes first. Sizes and positions are left to LayOutPanel.
GameObject* AdNetwork::MakePanelObject(AdFormat format) {
    Scene& scene = *game_object()->GetScene();
    GameObject* o = MakeUIObject(scene, SpriteName(format), ui_root_);
    o->AddComponent<UISprite>()->sprite = SpriteName(format);
    MakeAdvertParts(scene, o, 1, format == AdFormat::Banner ? 36 : 44,
                    format == AdFormat::Banner ? 24 : 30, {0.12f, 0.12f, 0.14f, 1},
                    {0.35f, 0.36f, 0.4f, 1});
    return o;
}

// Runs for every panel at each Tick, so a new position, safe area or adaptive setting takes effect
// without the object being made again.
void AdNetwork::LayOutPanel(GameObject& object, const Panel& panel) {
    const Rect safe = engine_->SafeArea();
    const bool banner = panel.format == AdFormat::Banner;
    float w = banner ? (panel.adaptive ? safe.w : BANNER_WIDTH) : MREC_WIDTH;
    float h = banner ? BANNER_HEIGHT : MREC_HEIGHT;
    // UI heights grow upwards: the panel hangs down from `top` or stands up from `bottom`, centred
    // in the safe area.
    Vec3 top = engine_->ScreenToUI({safe.x + safe.w / 2, safe.y});
    Vec3 bottom = engine_->ScreenToUI({safe.x + safe.w / 2, safe.y + safe.h});
    // The rectangle keeps to the room between the top of the safe area and its floor.
    float scale = 1;
    // With the top at 900 and the floor at 300, a height of 750 would reach down to 150, so the
    // scale becomes 600 / 750 = 0.8. It never goes below 0.2, even if that leaves the panel under
    // the floor.
    if (!banner && top.y - h < settings_.mrec_floor)
        scale = std::max(0.2f, (top.y - settings_.mrec_floor) / h);
    // Positions are those of the panel's centre, hence half the scaled height. In the example
    // above a top panel is centred at 600 and covers 300 to 900.
    Vec3 pos = panel.position == AdPosition::TopCenter
                   ? Vec3{top.x, top.y - h * scale / 2, 0}
                   : Vec3{bottom.x, bottom.y + h * scale / 2, 0};
    object.SetLocalPosition(pos);
    // The scale carries over to the parts, so everything below is laid out at full size.
    object.SetLocalScale({scale, scale, 1});
    auto* sprite = object.GetComponent<UISprite>();
    sprite->width = w;
    sprite->height = h;
    if (banner) {
        // Icon, title over its line, the call to action at the right; no picture.
        Place(object, "AdPicture", {0, 0, 0}, 0, 0);
        // Clear of the "AD" mark in the corner.
        Place(object, "AdIcon", {-w / 2 + 112, -4, 0}, 104, 104);
        // What is left between the icon and the button. At a width of 960 this is 490: the text
        // runs from -300 to 190 and the button starts at 230. An adaptive banner gives its extra
        // width to the text.
        const float text_w = w - 200 - 270;
        Place(object, "AdTitle", {-w / 2 + 180 + text_w / 2, 22, 0}, text_w, 0);
        Place(object, "AdLine", {-w / 2 + 180 + text_w / 2, -24, 0}, text_w, 0);
        Place(object, "AdCallToAction", {w / 2 - 135, 0, 0}, 230, 80);
    } else {
        Place(object, "AdPicture", {0, h / 2 - 62 - 215, 0}, 860, 430);  // under the "AD" mark
        Place(object, "AdIcon", {-w / 2 + 90, -h / 2 + 150, 0}, 130, 130);
        // At a width of 900 the text is 660 wide, from -270 to 390. It may reach over the button's
        // columns because the button sits below both lines.
        const float text_w = w - 200 - 40;
        Place(object, "AdTitle", {-w / 2 + 180 + text_w / 2, -h / 2 + 190, 0}, text_w, 0);
        Place(object, "AdLine", {-w / 2 + 180 + text_w / 2, -h / 2 + 130, 0}, text_w, 0);
        Place(object, "AdCallToAction", {w / 2 - 160, -h / 2 + 60, 0}, 260, 90);
    }
    if (GameObject* cta = object.FindChild("AdCallToAction"))
        Place(*cta, "AdCallToActionLabel", {0, 4, 0}, 220, 0);
}

// The rectangle in the parent's UI coordinates, after scaling, with y at its lower edge: 900 x 750
// at a scale of 0.8 gives 720 x 600. It is empty until a Tick has made the object, and a hidden
// panel still reports its place.
Rect AdNetwork::MRecRect(const std::string& unit) const {
    auto it = panel_objects_.find({AdFormat::MRec, unit});
    if (it == panel_objects_.end() || !it->second) return {};
    const GameObject& o = *it->second;
    const auto* sprite = o.GetComponent<UISprite>();
    const float scale = o.LocalScale().x;
    const Vec3 p = o.LocalPosition();
    const float w = sprite->width * scale, h = sprite->height * scale;
    return {p.x - w / 2, p.y - h / 2, w, h};
}

// Reads the title from the label actually on screen, so it reflects the last Tick and not a
// request made since. The result is empty when nothing is showing.
std::string AdNetwork::ShownAdvert(AdFormat format, const std::string& unit) const {
    // Both video formats use the same object, so the unit and the exact format make no difference
    // here.
    if (format == AdFormat::Interstitial || format == AdFormat::Rewarded) {
        if (!video_object_ || !video_object_->ActiveSelf()) return {};
        const GameObject* title = video_object_->FindChild("AdTitle");
        return title ? title->GetComponent<UILabel>()->text : std::string();
    }
    auto it = panel_objects_.find({format, unit});
    if (it == panel_objects_.end() || !it->second || !it->second->ActiveSelf()) return {};
    const GameObject* title = it->second->FindChild("AdTitle");
    return title ? title->GetComponent<UILabel>()->text : std::string();
}

// Built once, for the first video, and reused by later ones; SyncPanels changes only its advert,
// label and close button.
void AdNetwork::MakeVideoObject() {
    Scene& scene = *game_object()->GetScene();
    video_object_ = MakeUIObject(scene, "ad_video", ui_root_);
    auto* backdrop = video_object_->AddComponent<UISprite>();
    backdrop->sprite = "ad_video";
    backdrop->width = Engine::SCREEN_WIDTH;
    backdrop->height = Engine::SCREEN_HEIGHT;
    backdrop->depth = 10;                          // over the banners
    video_object_->AddComponent<BoxCollider2D>();  // the video takes every tap
    // A tap anywhere on the backdrop counts as a click on the advert and leaves the video running.
    video_object_->AddComponent<UIButton>()->on_click.AddListener([this] { ClickVideo(); });

    // Starts at 11, just above the backdrop, and ends at 13 with the words on the button.
    MakeAdvertParts(scene, video_object_, 11, 68, 40, {1, 1, 1, 1}, {0.8f, 0.83f, 0.88f, 1});
    Place(*video_object_, "AdPicture", {0, 330, 0}, 1000, 500);
    Place(*video_object_, "AdIcon", {-330, -60, 0}, 200, 200);
    Place(*video_object_, "AdTitle", {110, -20, 0}, 600, 0);
    Place(*video_object_, "AdLine", {0, -230, 0}, 880, 0);
    video_object_->FindChild("AdLine")->GetComponent<UILabel>()->alignment = TextAlign::Center;
    Place(*video_object_, "AdCallToAction", {0, -420, 0}, 420, 145);
    if (GameObject* cta = video_object_->FindChild("AdCallToAction"))
        Place(*cta, "AdCallToActionLabel", {0, 6, 0}, 380, 0);

    GameObject* l = MakeUIObject(scene, "ad_video_label", video_object_);
    l->SetLocalPosition({0, 720, 0});
    video_label_ = l->AddComponent<UILabel>();
    video_label_->alignment = TextAlign::Center;
    video_label_->width = 600;
    video_label_->font_size = 40;
    video_label_->depth = 12;
    video_label_->color = {0.95f, 0.78f, 0.3f, 1};

    const Rect safe = engine_->SafeArea();
    close_button_ = MakeUIObject(scene, "BtnAdClose", video_object_);
    Vec3 corner = engine_->ScreenToUI({safe.x + safe.w, safe.y});
    // The button's centre lies margin plus half its size in from the corner of the safe area: 40 +
    // 70 = 110 to the left and down.
    close_button_->SetLocalPosition(
        {corner.x - CLOSE_MARGIN - CLOSE_SIZE / 2, corner.y - CLOSE_MARGIN - CLOSE_SIZE / 2, 0});
    auto* x = close_button_->AddComponent<UISprite>();
    x->sprite = "ad_close";
    x->width = x->height = CLOSE_SIZE;
    x->depth = 13;
    close_button_->AddComponent<BoxCollider2D>();
    auto* close = close_button_->AddComponent<UIButton>();
    close->on_click.AddListener([this] { CloseVideo(); });
    // Going back closes the video before anything beneath it.
    close->keys = {Key::Escape, Key::BackSpace};
    close->key_order = -2;
    close_button_->SetActive(false);
    video_object_->SetActive(false);
}

// Copies the shared state under the lock and then works on the copy, so the worker is not held up
// while scene objects are made. Scene objects are touched only on this side, on the main thread.
void AdNetwork::SyncPanels() {
    std::vector<std::pair<std::pair<AdFormat, std::string>, Panel>> panels;
    Video video;
    bool video_active;
    double clock;
    {
        std::lock_guard lock(mutex_);
        panels.assign(panels_.begin(), panels_.end());
        video = video_;
        video_active = video_active_;
        clock = clock_;
    }
    // A child of this component's object, which Awake keeps across scene loads, so the adverts
    // stay with it.
    if (!ui_root_) {
        ui_root_ = MakeUIObject(*game_object()->GetScene(), "AdNetworkUI", game_object());
        ui_root_->AddComponent<UIPanel>()->depth = PANEL_DEPTH;
    }
    for (auto& [key, panel] : panels) {
        // operator[] adds a null entry for a new panel, and the reference lets the object made
        // below go straight into the map.
        GameObject*& object = panel_objects_[key];
        if (!object) object = MakePanelObject(key.first);
        LayOutPanel(*object, panel);
        // The advert is filled in only when its index differs from the one last drawn, not at
        // every Tick.
        auto shown_creative = panel_creative_shown_.find(key);
        if (shown_creative == panel_creative_shown_.end() ||
            shown_creative->second != panel.creative) {
            ShowCreative(*object, Creatives()[panel.creative]);
            panel_creative_shown_[key] = panel.creative;
        }
        object->SetActive(panel.shown);
    }
    if (!video_object_) {
        // As long as no video has been shown, none of its objects are made.
        if (!video_active) return;
        MakeVideoObject();
    }
    video_object_->SetActive(video_active);
    if (!video_active) return;
    // Frame times add up with rounding errors: a hair over a whole second is that second.
    int remaining = static_cast<int>(std::ceil(std::max(0.0, video.ends_at - clock - 1e-6)));
    // Compared by show number and not by advert, as the one object serves every show in turn.
    if (video_show_drawn_ != video.show_id) {
        ShowCreative(*video_object_, Creatives()[video.creative]);
        video_show_drawn_ = video.show_id;
    }
    const bool rewarded = video.format == AdFormat::Rewarded;
    // The clock can reach the end shortly before the worker marks the video as ended; until then
    // the label reads 0 s.
    if (video.ended)
        video_label_->SetText(rewarded ? "Reward earned" : "");
    else
        video_label_->SetText((rewarded ? "Reward in " : "Ad ends in ") +
                              std::to_string(remaining) + " s");
    // The button appears only after the end and goes away once closing has begun. With auto_close
    // both flags are set under the same lock, so it does not appear at all.
    close_button_->SetActive(video.ended && !video.closing);
}

}  // namespace platform
