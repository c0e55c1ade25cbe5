// The sound manager: the game's own player of the clips of two bundles, "bgm" (music) and "se"
// (effects), which are the [clips] sections of the audio catalogue. A persistent singleton that
// plays music on one looping channel and effects on 15 channels, queues effect requests (one
// queued effect starts per frame, on the first free channel), fades the music in and out,
// scales every clip by a per-name volume table and pauses and resumes everything it plays.
//
// Lifecycle. Creation (Awake) makes the channels; the first frame (Start) marks the manager
// awake and loads both bundles, which takes a frame. Before that, music requests wait in a
// routine that checks once a frame, effect requests wait in the queue, and the stop operations,
// SetBGMClip and the default-volume setters do nothing.
//
// Decisions of our own:
// - Effect play counts. playSE(name, n) plays the effect n times in a row on one channel
//   (n <= 0: the name's default from loopCountSettingDic, 1 unless setDefaultLoopCountSE
//   changed it). A request of more than one play enters countDic when it starts, and the
//   channel it started on replays it each time it ends until the count is used up, then clears
//   its clip. countDic is by name, so one channel repeats a name at a time: a newer counted
//   start of the same name takes over from the older one, which is stopped. Single plays
//   never enter countDic, so they may overlap on several channels as before.
// - The queue waits while the "se" bundle is still loading, so effects asked for before or
//   right after the manager started are played rather than dropped for not being loaded yet.
//   Names the bundle does not hold are dropped.
// - A free effect channel is one that is neither playing nor paused: a channel held paused by
//   MuteOn is not taken by a queued effect in the frame before the resume.
// - A newer music request (playBGM, playFadeBGM, or a stop once awake) replaces a waiting one,
//   so a request made before the bundles loaded cannot start later over newer music.
// - A fade-in of 0 seconds (or less) starts the music at full volume.
// - Volume and mute are set on a channel before its clip starts, not only on the next frame,
//   so an effect silenced by its factor or a fade-in from silence gives no click.
// - A bundle with no clips (or unknown to the catalogue) is a failed load: logged, and the
//   name may be asked for again.
// - The "サウンドのネーム" line of a resume names the manager's object, which holds every
//   channel.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Singleton.h"
#include "platform/services/AudioChannel.h"
#include "sound/SoundVolume.h"

namespace sound {

class SoundManager : public platform::Singleton<SoundManager> {
    ESCAPE_COMPONENT(SoundManager)
public:
    // A clip of a bundle, by its catalogue name.
    struct Clip {
        std::string name;
        double length = 0;  // seconds; 0 when its sound file is missing
    };

    static constexpr int SE_CHANNEL_NUM = 15;

    SoundVolume volumeSE;
    SoundVolume volumeBGM;
    // Volume factor by clip name, music and effects alike; 1 unless set.
    std::map<std::string, float> normalizeDic;
    std::map<std::string, int> loopCountSettingDic;  // default play count by effect name
    std::map<std::string, int> countDic;             // plays left of a repeating effect
    std::unique_ptr<platform::AudioChannel> bgmSource;
    std::array<std::unique_ptr<platform::AudioChannel>, SE_CHANNEL_NUM> seSources;
    std::deque<std::string> seRequestQueue;
    bool isAwaken = false;
    std::string lastBgm;
    std::vector<std::string> loadingAssetBundleList;
    std::vector<std::string> loadedAssetBundleList;
    std::vector<Clip> seClips;
    std::vector<Clip> bgmClips;
    std::map<std::string, Clip> bgmDic;
    std::map<std::string, Clip> seDic;
    double FadeInSeconds = 1;
    bool IsFadePlaying = false;
    bool IsFadeStopping = false;
    double FadeOutSeconds = 1;
    double FadeDeltaTime = 0;
    int bgmIndex = 0;
    int seIndex = 0;
    float bgmClipVol = 1;
    bool isPause = false;
    std::vector<platform::AudioChannel*> pauseList;
    bool _fukkiAction = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    void loadBGM(const std::string& assetBundleName);
    void loadSE(const std::string& assetBundleName);
    bool isLoaded(const std::string& assetBundleName) const;

    // True when the music started, or when the request waits for the manager or its clip.
    bool playBGM(const std::string& name);
    void playFadeBGM(const std::string& name, double fadeSec);
    void stopBGM();
    void stopFadeBGM(double fadeSec);
    void rePlayBGM();
    void SetBGMClip(float clip);

    void playSE(const std::string& name, int loopCount = 0);
    void stopSE(const std::string& name);
    void stopSEAll();

    void MuteOn();
    void MuteOff();

    void setDefaultVolumeSE(const std::string& seName, float volume);
    void setDefaultVolumeBGM(const std::string& bgmName, float volume);
    void setDefaultLoopCountSE(const std::string& seName, int loopCount);

    // Whether a music request is waiting for the manager to start or for its clip to load.
    bool IsBGMWaiting() const { return waiting_bgm_.IsRunning(); }

private:
    void LoadBundle(const std::string& name, bool music);
    platform::Routine LoadRoutine(std::string name, bool music);
    platform::Routine StartLoading();
    platform::Routine WaitAndPlayBGM(std::string name);
    void AddClip(const std::string& name, bool music);
    void AddVolumeEntry(const std::string& name);
    void RebuildVolumeTable();

    bool PlayBGM(const std::string& name, std::optional<double> fade_in);
    bool StartBGM(const std::string& name, std::optional<double> fade_in);
    void StartFadeIn(double seconds);
    void StopMusic();
    void CancelWaitingBGM();
    float MusicVolume(float factor) const;

    float EffectFactor(const std::string& name) const;
    void StartEffect(int channel, const std::string& name, int loopCount);
    void RepeatEffect(int channel);
    void ClearEffect(int channel);
    void HoldPaused(platform::AudioChannel* channel);

    void UpdateMusic(double dt);
    void UpdateEffects();
    void StartQueuedEffect();
    void Resume();

    platform::RoutineHandle waiting_bgm_;
    std::map<std::string, int> requested_counts_;   // loopCount of each queued name
    std::array<bool, SE_CHANNEL_NUM> repeating_{};  // the channel plays a counted request
};

}  // namespace sound
