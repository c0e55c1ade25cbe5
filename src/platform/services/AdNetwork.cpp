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
constexpr float LABEL_INSET = 30;  // from the top edge of a panel to its label's centre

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

GameObject* MakeUIObject(Scene& scene, const std::string& name, GameObject* parent) {
    GameObject* o = scene.CreateObject(name, parent);
    o->SetLayer(Layer::UI);
    return o;
}

}  // namespace

AdNetwork::Settings AdNetwork::Settings::FromConfig(const Config& config) {
    Settings s;
    s.fill_rate = std::clamp(config.GetFloat("ads.fill_rate", s.fill_rate), 0.0, 1.0);
    s.load_delay = std::max(0.0, config.GetFloat("ads.load_delay", s.load_delay));
    s.fail_loads = std::max(0, config.GetInt("ads.fail_loads", s.fail_loads));
    s.video_seconds = std::max(0.0, config.GetFloat("ads.video_seconds", s.video_seconds));
    std::string order = config.Get("ads.reward_order", "reward_then_close");
    if (order == "close_then_reward") {
        s.reward_then_close = false;
    } else if (order != "reward_then_close") {
        Log::Warn("ads.reward_order: unknown order '" + order + "', using reward_then_close");
    }
    s.display_fail = config.GetBool("ads.display_fail", s.display_fail);
    s.auto_close = config.GetBool("ads.auto_close", s.auto_close);
    s.close_early = config.GetBool("ads.close_early", s.close_early);
    return s;
}

AdNetwork::~AdNetwork() {
    if (frame_hook_ && engine_) engine_->RemoveFrameHook(frame_hook_);
    frame_hook_ = 0;
    StopWorker();
}

void AdNetwork::Awake() {
    if (!CheckInstance()) return;
    game_object()->DontDestroyOnLoad();
    engine_ = &GetEngine();
    alive_ = std::make_shared<char>();
    {
        std::lock_guard lock(mutex_);
        settings_ = Settings::FromConfig(Config::App());
        rng_.seed(static_cast<uint32_t>(engine_->Rng().Range(0, std::numeric_limits<int>::max())));
        clock_ = engine_->Time().real_time;
    }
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

void AdNetwork::OnDestroy() {
    if (frame_hook_ && engine_) engine_->RemoveFrameHook(frame_hook_);
    frame_hook_ = 0;
    alive_.reset();
    StopWorker();
}

double AdNetwork::DueInLocked() const {
    if (changed_ || video_active_ || delivering_) return 0;
    if (schedule_.empty()) return std::numeric_limits<double>::infinity();
    return std::max(0.0, schedule_.begin()->first.first - engine_->Time().real_time);
}

void AdNetwork::PostTickLocked() {
    if (tick_posted_ || !engine_ || stopping_) return;
    tick_posted_ = true;
    // The worker posts it too: the step is the network's own upkeep, not a notification.
    engine_->MainQueue().PostUpkeep([this, alive = alive_weak_] {
        if (alive.lock()) Tick();
    });
}

double AdNetwork::NowLocked() const {
    // The clock moves only on frames that step the network: after frames without a step, what
    // the game asks for now is timed from this frame rather than from the last step.
    if (std::this_thread::get_id() == main_thread_ && engine_ &&
        engine_->Time().frame > last_tick_frame_ + 1)
        return std::max(clock_, engine_->Time().real_time);
    return clock_;
}

void AdNetwork::Configure(const Settings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

AdNetwork::Settings AdNetwork::CurrentSettings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void AdNetwork::SetSdkKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    sdk_key_set_ = !key.empty();
}

void AdNetwork::Initialize() {
    std::lock_guard lock(mutex_);
    if (init_requested_) return;
    init_requested_ = true;
    if (!sdk_key_set_) Log::Warn("ad network: initialising without an SDK key");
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
    r.initialised_listener = true;
    r.initialised = std::move(listener);
    listeners_.push_back(std::move(r));
    return listeners_.back().id;
}

int AdNetwork::AddListener(AdFormat format, Listener listener) {
    std::lock_guard lock(listeners_mutex_);
    Registered r;
    r.id = next_listener_++;
    r.format = format;
    r.listener = std::move(listener);
    listeners_.push_back(std::move(r));
    return listeners_.back().id;
}

void AdNetwork::RemoveListener(int id) {
    std::lock_guard lock(listeners_mutex_);
    std::erase_if(listeners_, [id](const Registered& r) { return r.id == id; });
}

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

void AdNetwork::NotifyInitialised() {
    std::lock_guard lock(listeners_mutex_);
    std::vector<int> ids;
    for (auto& r : listeners_)
        if (r.initialised_listener) ids.push_back(r.id);
    for (int id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [id](auto& r) { return r.id == id; });
        if (it == listeners_.end() || !it->initialised) continue;
        auto copy = it->initialised;
        copy();
    }
}

// --- Banner and medium rectangle -------------------------------------------------------------

void AdNetwork::CreatePanel(AdFormat format, const std::string& unit, AdPosition position) {
    std::lock_guard lock(mutex_);
    Panel& p = panels_[{format, unit}];
    changed_ = true;
    PostTickLocked();
    p.format = format;
    p.position = position;
    p.shown = false;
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
    it->second.shown = shown;
    changed_ = true;
    PostTickLocked();
}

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
    if (it == panels_.end()) return;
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
    load_requests_[format] += 1;
    UnitState& u = units_[{format, unit}];
    if (u.loading || u.ready) return;
    u.loading = true;
    u.loads += 1;
    // Drawn for every load, so the sequence of fills depends only on the seed and the loads.
    bool drawn = std::uniform_real_distribution<double>(0, 1)(rng_) < settings_.fill_rate;
    bool fill = u.loads > settings_.fail_loads && drawn;
    ScheduleLocked(settings_.load_delay, [this, format, unit, fill] {
        {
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
    auto fail = [&](int code) {
        ScheduleLocked(0, [this, format, unit, code] {
            Notify(format, [&](const Listener& l) {
                if (l.display_failed) l.display_failed(unit, code);
            });
        });
    };
    UnitState& u = units_[{format, unit}];
    if (video_active_ || !u.ready) {
        fail(ERROR_NOT_READY);
        return;
    }
    u.ready = false;  // a shown ad is used up
    if (settings_.display_fail) {
        fail(ERROR_DISPLAY);
        ScheduleLocked(0, [this, format, unit] {
            Notify(format, [&](const Listener& l) {
                if (l.hidden) l.hidden(unit);
            });
        });
        return;
    }
    video_ = Video{next_show_++, format, unit, NowLocked() + settings_.video_seconds, false, false};
    video_active_ = true;
    const uint64_t id = video_.show_id;
    ScheduleLocked(0, [this, format, unit] {
        Notify(format, [&](const Listener& l) {
            if (l.displayed) l.displayed(unit);
        });
    });
    if (settings_.close_early) {
        // Scheduled before the end, so that with a zero-length video it still comes first.
        ScheduleLocked(settings_.video_seconds / 2, [this, id] {
            {
                std::lock_guard inner(mutex_);
                if (!video_active_ || video_.show_id != id || video_.closing || video_.ended)
                    return;
                video_.closing = true;
            }
            FinishClose(id, false);
        });
    }
    ScheduleLocked(settings_.video_seconds, [this, id] { EndVideo(id); });
}

void AdNetwork::EndVideo(uint64_t show_id) {
    AdFormat format;
    std::string unit;
    bool reward_now, close_now;
    {
        std::lock_guard lock(mutex_);
        if (!video_active_ || video_.show_id != show_id || video_.closing) return;
        video_.ended = true;
        format = video_.format;
        unit = video_.unit;
        reward_now = settings_.reward_then_close;
        close_now = settings_.auto_close;
        if (close_now) video_.closing = true;
    }
    if (reward_now && format == AdFormat::Rewarded) {
        Notify(format, [&](const Listener& l) {
            if (l.reward) l.reward(unit, REWARD_LABEL, REWARD_AMOUNT);
        });
    }
    if (close_now) FinishClose(show_id, true);
}

void AdNetwork::FinishClose(uint64_t show_id, bool with_reward_after) {
    AdFormat format;
    std::string unit;
    bool reward_after;
    {
        std::lock_guard lock(mutex_);
        if (!video_active_ || video_.show_id != show_id) return;
        video_active_ = false;
        format = video_.format;
        unit = video_.unit;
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
    if (stopping_) return;
    schedule_.emplace(std::make_pair(NowLocked() + std::max(0.0, delay), next_seq_++),
                      std::move(step));
    PostTickLocked();
    wake_.notify_one();
}

void AdNetwork::WorkerLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (schedule_.empty() || schedule_.begin()->first.first > clock_) {
            idle_.notify_all();
            wake_.wait(lock);
            continue;
        }
        auto node = schedule_.extract(schedule_.begin());
        delivering_ = true;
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
        stopping_ = true;
    }
    wake_.notify_all();
    if (!worker_.joinable()) return;
    if (worker_.get_id() == std::this_thread::get_id()) {
        worker_.detach();  // destroyed from inside one of its own notifications
        return;
    }
    worker_.join();
}

void AdNetwork::Settle() {
    std::unique_lock lock(mutex_);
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
        clock_ = engine_->Time().real_time;
        last_tick_frame_ = engine_->Time().frame;
        changed_ = false;
        tick_posted_ = false;
    }
    wake_.notify_one();
    SyncPanels();
}

GameObject* AdNetwork::MakePanelObject(AdFormat format, const std::string& unit) {
    Scene& scene = *game_object()->GetScene();
    GameObject* o = MakeUIObject(scene, SpriteName(format), ui_root_);
    o->AddComponent<UISprite>()->sprite = SpriteName(format);
    GameObject* l = MakeUIObject(scene, std::string(SpriteName(format)) + "_label", o);
    auto* label = l->AddComponent<UILabel>();
    label->alignment = TextAlign::Center;
    label->depth = 1;
    label->color = {0.1f, 0.1f, 0.1f, 1};
    label->font_size = 36;
    label->SetText("AD  " + unit);
    return o;
}

void AdNetwork::LayOutPanel(GameObject& object, const Panel& panel) {
    const Rect safe = engine_->SafeArea();
    const bool banner = panel.format == AdFormat::Banner;
    float w = banner ? (panel.adaptive ? safe.w : BANNER_WIDTH) : MREC_WIDTH;
    float h = banner ? BANNER_HEIGHT : MREC_HEIGHT;
    Vec3 top = engine_->ScreenToUI({safe.x + safe.w / 2, safe.y});
    Vec3 bottom = engine_->ScreenToUI({safe.x + safe.w / 2, safe.y + safe.h});
    Vec3 pos = panel.position == AdPosition::TopCenter ? Vec3{top.x, top.y - h / 2, 0}
                                                       : Vec3{bottom.x, bottom.y + h / 2, 0};
    object.SetLocalPosition(pos);
    auto* sprite = object.GetComponent<UISprite>();
    sprite->width = w;
    sprite->height = h;
    // Above the middle, where a placeholder picture writes its own name.
    if (!object.Children().empty()) {
        GameObject& child = *object.Children().front();
        if (auto* label = child.GetComponent<UILabel>()) label->width = w;
        child.SetLocalPosition({0, h / 2 - LABEL_INSET, 0});
    }
}

void AdNetwork::MakeVideoObject() {
    Scene& scene = *game_object()->GetScene();
    video_object_ = MakeUIObject(scene, "ad_video", ui_root_);
    auto* backdrop = video_object_->AddComponent<UISprite>();
    backdrop->sprite = "ad_video";
    backdrop->width = Engine::SCREEN_WIDTH;
    backdrop->height = Engine::SCREEN_HEIGHT;
    backdrop->depth = 10;                          // over the banners
    video_object_->AddComponent<BoxCollider2D>();  // the video takes every tap
    video_object_->AddComponent<UIButton>()->on_click.AddListener([this] { ClickVideo(); });

    GameObject* l = MakeUIObject(scene, "ad_video_label", video_object_);
    l->SetLocalPosition({0, 300, 0});
    video_label_ = l->AddComponent<UILabel>();
    video_label_->alignment = TextAlign::Center;
    video_label_->width = 900;
    video_label_->font_size = 60;
    video_label_->depth = 11;
    video_label_->color = {0.1f, 0.1f, 0.1f, 1};

    const Rect safe = engine_->SafeArea();
    close_button_ = MakeUIObject(scene, "BtnAdClose", video_object_);
    Vec3 corner = engine_->ScreenToUI({safe.x + safe.w, safe.y});
    close_button_->SetLocalPosition(
        {corner.x - CLOSE_MARGIN - CLOSE_SIZE / 2, corner.y - CLOSE_MARGIN - CLOSE_SIZE / 2, 0});
    auto* x = close_button_->AddComponent<UISprite>();
    x->sprite = "ad_close";
    x->width = x->height = CLOSE_SIZE;
    x->depth = 12;
    close_button_->AddComponent<BoxCollider2D>();
    auto* close = close_button_->AddComponent<UIButton>();
    close->on_click.AddListener([this] { CloseVideo(); });
    // Going back closes the video before anything beneath it.
    close->keys = {Key::Escape, Key::BackSpace};
    close->key_order = -2;
    close_button_->SetActive(false);
    video_object_->SetActive(false);
}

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
    if (!ui_root_) {
        ui_root_ = MakeUIObject(*game_object()->GetScene(), "AdNetworkUI", game_object());
        ui_root_->AddComponent<UIPanel>()->depth = PANEL_DEPTH;
    }
    for (auto& [key, panel] : panels) {
        GameObject*& object = panel_objects_[key];
        if (!object) object = MakePanelObject(key.first, key.second);
        LayOutPanel(*object, panel);
        object->SetActive(panel.shown);
    }
    if (!video_object_) {
        if (!video_active) return;
        MakeVideoObject();
    }
    video_object_->SetActive(video_active);
    if (!video_active) return;
    // Frame times add up with rounding errors: a hair over a whole second is that second.
    int remaining = static_cast<int>(std::ceil(std::max(0.0, video.ends_at - clock - 1e-6)));
    std::string kind = video.format == AdFormat::Rewarded ? "Rewarded video" : "Interstitial";
    video_label_->SetText("AD\n" + kind + "\n" + video.unit + "\n" + std::to_string(remaining));
    close_button_->SetActive(video.ended && !video.closing);
}

}  // namespace platform
