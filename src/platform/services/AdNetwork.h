// The ad-mediation service: our own demo ad network, so that every ad feature works on the
// desktop and in tests with real timings, fill failures and callbacks. It serves four formats
// for ad unit ids chosen by the caller:
//   - a banner (bottom centre) and a medium rectangle (top centre), created hidden and shown or
//     hidden on request;
//   - an interstitial and a rewarded video: loaded after a delay (or not: fill rate, forced
//     failures), then shown full screen with a countdown of the video's remaining seconds; when
//     the video has ended its close button "BtnAdClose" appears. A tap on the video itself
//     counts as a click.
// Each shows a drawn advert of a made-up game (Creatives(): its icon, picture, title, line and
// call to action), the next one in turn each time a panel comes into view or a video starts;
// unit ids are the caller's business and never shown. The medium rectangle stays above the
// line ads.mrec_floor (UI pixels from the screen's centre, default 190): where the safe area
// leaves it less room it is drawn smaller, so the panels the game keeps below that line (its
// menu, its hint panel) never lie under it.
//
// Design. The service is a component on "__AdNetwork" in the engine's persistent scene, found or
// created by Instance(), with one worker thread. Requests may come from any thread. They schedule
// notifications on the service's clock (the engine's real time, taken at the end of every frame
// through the main-thread queue) and the worker delivers them on its own thread, as the SDK of a
// real network does: listeners must hand whatever touches the game to Engine::MainQueue(). The
// service's panels are changed only on the main thread, by a step it posts to that queue every
// frame. A request never waits for the worker; Settle() (tests and automation only) does.
//
// Video timeline. Show: "displayed" at once; after ads.video_seconds the video ends (with
// reward_then_close the reward is reported then) and the close button appears. Closing reports
// "hidden" (and, with close_then_reward, the reward after it when the video had ended). A show
// with nothing loaded reports "display failed" (ERROR_NOT_READY); with ads.display_fail every
// show reports "display failed" (ERROR_DISPLAY) followed by "hidden", as networks report the ad
// of a failed display closed.
//
// Settings (platform::Config, read when the service is created; Configure() replaces them):
//   ads.fill_rate      0..1, chance that a load succeeds (default 1)
//   ads.load_delay     seconds from a load request to its notification (default 0.5)
//   ads.fail_loads     the first N loads of each ad unit fail (default 0)
//   ads.video_seconds  length of a video (default 5)
//   ads.reward_order   reward_then_close (default) or close_then_reward
//   ads.display_fail   true: every show fails to display
//   ads.auto_close     true: a video closes itself when it ends, so no tap is needed
//   ads.close_early    true: the player closes every video half-way through (no reward)
// Fill draws come from a generator seeded from Engine::Rng() when the service is created.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/scene/Reflection.h"
#include "platform/scene/Singleton.h"

namespace platform {

class Config;
class UILabel;

enum class AdFormat { Banner, MRec, Interstitial, Rewarded };
enum class AdPosition { TopCenter, BottomCenter };

class AdNetwork : public Singleton<AdNetwork> {
    ESCAPE_COMPONENT(AdNetwork)
public:
    static constexpr int ERROR_NO_FILL = 204;    // load failed: no ad to serve
    static constexpr int ERROR_NOT_READY = -24;  // show without a loaded ad, or during a video
    static constexpr int ERROR_DISPLAY = -4205;  // the ad failed to display
    static constexpr int PANEL_DEPTH = 1000000;  // above every panel of the game
    static constexpr const char* REWARD_LABEL = "reward";
    static constexpr int REWARD_AMOUNT = 1;

    // A made-up game's advert.
    struct Creative {
        const char* title;
        const char* line;
        const char* call_to_action;
        const char* icon;  // sprite names
        const char* picture;
    };
    static const std::vector<Creative>& Creatives();
    // The title of the advert a panel or the video shows now; empty when none is shown.
    std::string ShownAdvert(AdFormat format, const std::string& unit = "") const;
    // The medium rectangle's area in UI pixels as laid out now (x, y: lower left).
    Rect MRecRect(const std::string& unit) const;

    struct Settings {
        double fill_rate = 1;
        double load_delay = 0.5;
        int fail_loads = 0;
        double video_seconds = 5;
        bool reward_then_close = true;
        bool display_fail = false;
        bool auto_close = false;
        bool close_early = false;
        float mrec_floor = 190;
        // Out-of-range values are clamped; an unknown reward order keeps the default (logged).
        static Settings FromConfig(const Config& config);
    };

    // Notifications of the interstitial and rewarded formats, called on the worker thread.
    // Empty members are skipped.
    struct Listener {
        std::function<void(const std::string& unit)> loaded;
        std::function<void(const std::string& unit, int code)> load_failed;
        std::function<void(const std::string& unit, int code)> display_failed;
        std::function<void(const std::string& unit)> displayed;
        std::function<void(const std::string& unit)> clicked;
        std::function<void(const std::string& unit)> hidden;
        std::function<void(const std::string& unit, const std::string& label, int amount)> reward;
    };

    AdNetwork() = default;
    ~AdNetwork() override;

    void Awake() override;
    void OnDestroy() override;

    void Configure(const Settings& settings);
    Settings CurrentSettings() const;

    // The demo network accepts any key; it only notes that one was given (never its value).
    void SetSdkKey(const std::string& key);
    // Reports "initialised" once, from the worker, to the listeners registered by then.
    void Initialize();
    bool IsInitialized() const;

    // Listeners: ids for RemoveListener. When RemoveListener returns, the listener is not being
    // called and will not be called again (so its owner may go away); it may be called from
    // inside a notification.
    int AddInitializedListener(std::function<void()> listener);
    int AddListener(AdFormat format, Listener listener);
    void RemoveListener(int id);

    // Banner and medium rectangle: one panel per unit id.
    void CreateBanner(const std::string& unit, AdPosition position);
    // "adaptive_banner" = "true" spans the banner over the safe area's width.
    void SetBannerExtraParameter(const std::string& unit, const std::string& key,
                                 const std::string& value);
    void ShowBanner(const std::string& unit);
    void HideBanner(const std::string& unit);
    bool IsBannerShown(const std::string& unit) const;
    void CreateMRec(const std::string& unit, AdPosition position);
    void ShowMRec(const std::string& unit);
    void HideMRec(const std::string& unit);
    bool IsMRecShown(const std::string& unit) const;

    // Interstitial and rewarded video. A load while one is under way or an ad is ready does
    // nothing (the pending notification or the ready ad answers it).
    void LoadInterstitial(const std::string& unit) { Load(AdFormat::Interstitial, unit); }
    bool IsInterstitialReady(const std::string& unit) const {
        return IsReady(AdFormat::Interstitial, unit);
    }
    void ShowInterstitial(const std::string& unit) { Show(AdFormat::Interstitial, unit); }
    void LoadRewarded(const std::string& unit) { Load(AdFormat::Rewarded, unit); }
    bool IsRewardedReady(const std::string& unit) const {
        return IsReady(AdFormat::Rewarded, unit);
    }
    void ShowRewarded(const std::string& unit) { Show(AdFormat::Rewarded, unit); }

    // The player's actions on the video (the close button and the video call these).
    void CloseVideo();
    void ClickVideo();
    bool IsVideoShowing() const;
    // Every load request so far, per format (for tests and the debug overlay).
    int LoadRequests(AdFormat format) const;

    // Blocks until the worker has delivered every notification that is due on the service's
    // clock. For tests and automation; the game never calls it.
    void Settle();

private:
    struct UnitState {
        int loads = 0;
        bool loading = false;
        bool ready = false;
    };
    struct Panel {
        AdFormat format = AdFormat::Banner;
        AdPosition position = AdPosition::BottomCenter;
        bool adaptive = false;
        bool shown = false;
        bool ever_shown = false;
        size_t creative = 0;
    };
    struct Video {
        uint64_t show_id = 0;
        AdFormat format = AdFormat::Rewarded;
        std::string unit;
        double ends_at = 0;
        bool ended = false;
        bool closing = false;
        size_t creative = 0;
    };
    struct Registered {
        int id = 0;
        AdFormat format = AdFormat::Interstitial;
        bool initialised_listener = false;
        std::function<void()> initialised;
        Listener listener;
    };

    void Load(AdFormat format, const std::string& unit);
    bool IsReady(AdFormat format, const std::string& unit) const;
    void Show(AdFormat format, const std::string& unit);
    void CreatePanel(AdFormat format, const std::string& unit, AdPosition position);
    void SetPanelShown(AdFormat format, const std::string& unit, bool shown);
    bool IsPanelShown(AdFormat format, const std::string& unit) const;

    // Worker side. Schedule* need mutex_ held.
    void ScheduleLocked(double delay, std::function<void()> step);
    void WorkerLoop();
    void StopWorker();
    void Notify(AdFormat format, const std::function<void(const Listener&)>& call);
    void NotifyInitialised();
    void EndVideo(uint64_t show_id);
    void FinishClose(uint64_t show_id, bool with_reward_after);

    // Main thread: the clock step, posted when there is something for it (mutex_ held), and
    // the panels.
    double DueInLocked() const;  // real seconds until a step is needed; 0: now
    void PostTickLocked();
    double NowLocked() const;  // the service's time for what is scheduled now
    void Tick();
    void SyncPanels();
    GameObject* MakePanelObject(AdFormat format);
    void LayOutPanel(GameObject& object, const Panel& panel);
    static void ShowCreative(GameObject& object, const Creative& creative);
    void MakeVideoObject();

    Engine* engine_ = nullptr;
    int frame_hook_ = 0;
    std::shared_ptr<char> alive_;  // posted steps run only while it lives

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::thread worker_;
    bool stopping_ = false;
    bool delivering_ = false;
    double clock_ = 0;
    bool changed_ = true;  // panels or video changed since the last step showed them
    bool tick_posted_ = false;
    uint64_t last_tick_frame_ = 0;
    std::weak_ptr<char> alive_weak_;  // alive_, for the steps posted from the worker
    std::thread::id main_thread_;
    uint64_t next_seq_ = 1;
    std::map<std::pair<double, uint64_t>, std::function<void()>> schedule_;
    Settings settings_;
    std::mt19937 rng_;
    bool sdk_key_set_ = false;
    bool init_requested_ = false;
    bool initialised_ = false;
    std::map<std::pair<AdFormat, std::string>, UnitState> units_;
    std::map<std::pair<AdFormat, std::string>, Panel> panels_;
    std::map<AdFormat, int> load_requests_;
    Video video_;
    bool video_active_ = false;
    uint64_t next_show_ = 1;

    // Listener list; held while a notification is delivered, so removal waits for it.
    mutable std::recursive_mutex listeners_mutex_;
    std::vector<Registered> listeners_;
    int next_listener_ = 1;

    // Main thread only.
    std::map<std::pair<AdFormat, std::string>, GameObject*> panel_objects_;
    GameObject* ui_root_ = nullptr;
    GameObject* video_object_ = nullptr;
    GameObject* close_button_ = nullptr;
    UILabel* video_label_ = nullptr;  // the countdown
    size_t next_creative_ = 0;
    uint64_t video_show_drawn_ = 0;  // the show whose advert the video object holds
    std::map<std::pair<AdFormat, std::string>, size_t> panel_creative_shown_;
};

}  // namespace platform
