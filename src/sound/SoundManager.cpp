/*
 * Plays one looping music channel and a fixed set of effect channels, driven from Update. Awake
 * creates the channels, then Start raises isAwaken and begins loading the bundles "bgm" and "se".
 * Music asked for too early waits in a routine, while effect requests go into a queue that starts
 * at most one per frame. Volumes are worked out from the volume setting, the clip's factor in
 * normalizeDic and, for music, the fade. Pausing takes hold at once, but resuming is left to the
 * end of the next Update.
 */
#include "sound/SoundManager.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/services/AudioKit.h"
#include "sound/VolumePreset.h"

namespace sound {

using platform::AudioChannel;
using platform::Log;
using platform::NextFrame;
using platform::Routine;

ESCAPE_REGISTER_COMPONENT(SoundManager, platform::Component) {
    type.Field("FadeInSeconds", &SoundManager::FadeInSeconds);
    type.Field("FadeOutSeconds", &SoundManager::FadeOutSeconds);
    type.Method("stopBGM", &SoundManager::stopBGM);
    type.Method("rePlayBGM", &SoundManager::rePlayBGM);
    type.Method("stopSE", &SoundManager::stopSE);
    type.Method("stopSEAll", &SoundManager::stopSEAll);
    type.Method("MuteOn", &SoundManager::MuteOn);
    type.Method("MuteOff", &SoundManager::MuteOff);
}

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// --- Creation and start ----------------------------------------------------------------------

void SoundManager::Awake() {
    // A rejected copy leaves here without channels; a null bgmSource is how Start, Update and
    // MuteOn recognise it.
    if (!CheckInstance()) return;
    game_object()->DontDestroyOnLoad();
    platform::AudioKit& kit = GetEngine().Audio();
    bgmSource = kit.CreateChannel();
    bgmSource->SetPlayerGroup(platform::PlayerVolume::Music);
    bgmSource->SetLoop(true);
    for (auto& channel : seSources) channel = kit.CreateChannel();
    normalizeDic.clear();
}

void SoundManager::Start() {
    if (!bgmSource) return;  // a second copy, already destroying itself
    // Raised before the presets are set up, because the setDefaultVolume methods ignore calls made
    // while it is false.
    isAwaken = true;
    VolumePreset::init();
    StartRoutine(StartLoading(), "SoundManager.Load");
}

Routine SoundManager::StartLoading() {
    SoundManager* self = Instance();
    self->loadBGM("bgm");
    self->loadSE("se");
    co_await NextFrame();
    co_await NextFrame();
}

// --- Bundles ---------------------------------------------------------------------------------

void SoundManager::loadBGM(const std::string& assetBundleName) {
    LoadBundle(assetBundleName, true);
}

void SoundManager::loadSE(const std::string& assetBundleName) {
    LoadBundle(assetBundleName, false);
}

bool SoundManager::isLoaded(const std::string& assetBundleName) const {
    return Contains(loadedAssetBundleList, assetBundleName);
}

void SoundManager::LoadBundle(const std::string& name, bool music) {
    // A bundle that is loading or loaded is not requested twice, so its clips are not added twice.
    // One that turned out empty is in neither list and can be tried again.
    if (Contains(loadingAssetBundleList, name) || Contains(loadedAssetBundleList, name)) return;
    loadingAssetBundleList.push_back(name);
    StartRoutine(LoadRoutine(name, music), "SoundManager.Load " + name);
}

// The name is taken by value, because the routine still needs it after the caller has returned.
Routine SoundManager::LoadRoutine(std::string name, bool music) {
    // A bundle is read from the catalogue the audio kit holds; like a bundle file, it arrives
    // on a later frame.
    co_await NextFrame();
    std::vector<std::string> clips = GetEngine().Audio().BundleClips(name);
    // Removed even when the bundle is empty; otherwise StartQueuedEffect would hold its queue back
    // for good.
    std::erase(loadingAssetBundleList, name);
    if (clips.empty()) {
        Log::Warn("SoundManager: the bundle \"" + name + "\" has no clips");
        co_return;
    }
    loadedAssetBundleList.push_back(name);
    for (const std::string& clip : clips) AddClip(clip, music);
}

void SoundManager::AddClip(const std::string& name, bool music) {
    Clip clip{name, GetEngine().Audio().ClipLength(name)};
    if (music) {
        bgmClips.push_back(clip);
        bgmIndex = static_cast<int>(bgmClips.size());
        bgmDic[name] = clip;
    } else {
        // Clips are names in the catalogue, so they survive scene loads without being marked.
        seClips.push_back(clip);
        seIndex = static_cast<int>(seClips.size());
        loopCountSettingDic.emplace(name, 1);  // a default set before the load is kept
        seDic[name] = clip;
    }
    AddVolumeEntry(name);
}

void SoundManager::AddVolumeEntry(const std::string& name) {
    // emplace leaves an existing factor alone, so a volume set before the clip was loaded
    // survives.
    if (!normalizeDic.emplace(name, 1.0f).second) Log::Debug(name + "追加済み");
}

// Puts every loaded clip back to factor 1 before the presets are set up again, so single volumes
// set at run time are lost.
void SoundManager::RebuildVolumeTable() {
    normalizeDic.clear();
    for (const Clip& clip : seClips) normalizeDic[clip.name] = 1.0f;
    for (const Clip& clip : bgmClips) normalizeDic[clip.name] = 1.0f;
    VolumePreset::init();
}

// --- Music -----------------------------------------------------------------------------------

bool SoundManager::playBGM(const std::string& name) {
    return PlayBGM(name, std::nullopt);
}

void SoundManager::playFadeBGM(const std::string& name, double fadeSec) {
    PlayBGM(name, fadeSec);
}

bool SoundManager::PlayBGM(const std::string& name, std::optional<double> fade_in) {
    if (name.empty()) return false;
    // Only the newest request counts: an earlier one still waiting for its clip must not start
    // later over this one.
    CancelWaitingBGM();
    if (!isAwaken || !bgmDic.contains(name)) {
        // The fade is armed here because WaitAndPlayBGM starts the clip without one. With no clip
        // set, UpdateMusic does not advance it.
        if (fade_in) StartFadeIn(*fade_in);
        waiting_bgm_ = StartRoutine(WaitAndPlayBGM(name), "SoundManager._playBGM");
        // True here means the request was accepted, not that music is playing yet.
        return true;
    }
    return StartBGM(name, fade_in);
}

Routine SoundManager::WaitAndPlayBGM(std::string name) {
    // Checked once per frame with no time limit; a name that is never loaded waits until the
    // routine is cancelled.
    while (!isAwaken || !bgmDic.contains(name)) {
        Log::Debug("_playBGM()" + name);
        co_await NextFrame();
    }
    StartBGM(name, std::nullopt);
}

void SoundManager::CancelWaitingBGM() {
    waiting_bgm_.Stop();
}

bool SoundManager::StartBGM(const std::string& name, std::optional<double> fade_in) {
    auto found = bgmDic.find(name);
    // Asking for the clip already set is no restart and returns false.
    if (found == bgmDic.end() || bgmSource->Clip() == name) return false;
    // A fade-out still running belongs to the old clip and would otherwise stop the new one at its
    // end.
    if (IsFadeStopping) {
        FadeDeltaTime = FadeOutSeconds;
        IsFadeStopping = false;
    }
    if (fade_in) StartFadeIn(*fade_in);
    if (bgmSource->HasClip()) bgmSource->Stop();
    lastBgm = name;
    bgmClipVol = 1;
    bgmSource->SetClip(name);
    bgmSource->SetLoop(true);
    bgmSource->SetMute(volumeBGM.mute);
    auto factor = normalizeDic.find(name);
    // Set before Play, so a fade-in begins at its first step and not at the old volume. Music
    // without an entry uses factor 1.
    bgmSource->SetVolume(MusicVolume(factor != normalizeDic.end() ? factor->second : 1.0f));
    bgmSource->Play();
    // Music started during a pause is held at once and joins the channels Resume will release.
    if (isPause) HoldPaused(bgmSource.get());
    return true;
}

void SoundManager::StartFadeIn(double seconds) {
    FadeDeltaTime = 0;
    FadeInSeconds = seconds;
    IsFadePlaying = true;
    IsFadeStopping = false;
}

// With volume 0.5, factor 0.8 and one second of a four-second fade-in done, the share is 0.25 and
// the result 0.1. A fade length of zero or less counts as finished, which also avoids a division
// by zero. Outside fades the share is bgmClipVol.
float SoundManager::MusicVolume(float factor) const {
    double share = bgmClipVol;
    if (IsFadePlaying) {
        share = FadeInSeconds > 0 ? FadeDeltaTime / FadeInSeconds : 1.0;
    } else if (IsFadeStopping) {
        share = FadeOutSeconds > 0 ? 1.0 - FadeDeltaTime / FadeOutSeconds : 0.0;
    }
    return static_cast<float>(volumeBGM.vol * factor * share);
}

void SoundManager::stopBGM() {
    if (!isAwaken) return;
    CancelWaitingBGM();
    StopMusic();
}

void SoundManager::StopMusic() {
    if (!bgmSource->HasClip()) return;
    bgmSource->Stop();
    // An empty clip name marks the channel as unused; lastBgm is kept, so rePlayBGM can bring the
    // music back.
    bgmSource->SetClip("");
}

void SoundManager::stopFadeBGM(double fadeSec) {
    if (!isAwaken) return;
    CancelWaitingBGM();
    if (!bgmSource->HasClip()) return;
    // Only arms the fade; UpdateMusic counts it down and stops the music at its end. The two fade
    // flags are not set together.
    FadeDeltaTime = 0;
    FadeOutSeconds = fadeSec;
    IsFadeStopping = true;
    IsFadePlaying = false;
}

void SoundManager::rePlayBGM() {
    playBGM(lastBgm);
}

void SoundManager::SetBGMClip(float clip) {
    if (!isAwaken || !bgmSource->HasClip()) return;
    // Values outside 0 to 1 are ignored, not clamped. StartBGM puts the share back to 1 for each
    // new clip.
    if (clip >= 0 && clip <= 1) bgmClipVol = clip;
}

// --- Effects ---------------------------------------------------------------------------------

void SoundManager::playSE(const std::string& name, int loopCount) {
    // A name waits in the queue once; a repeated request is dropped and the first loop count
    // stands. The queue and requested_counts_ must hold the same names.
    if (name.empty() || requested_counts_.contains(name)) return;
    seRequestQueue.push_back(name);
    requested_counts_[name] = loopCount;
}

void SoundManager::stopSE(const std::string& name) {
    if (!isAwaken) return;
    for (int i = 0; i < SE_CHANNEL_NUM; ++i)
        if (seSources[i]->Clip() == name) ClearEffect(i);
    // The repeat count and any queued request go too, or the effect could start again on a later
    // frame.
    countDic.erase(name);
    std::erase(seRequestQueue, name);
    requested_counts_.erase(name);
}

void SoundManager::stopSEAll() {
    if (!isAwaken) return;
    seRequestQueue.clear();
    requested_counts_.clear();
    for (int i = 0; i < SE_CHANNEL_NUM; ++i)
        if (seSources[i]->HasClip()) ClearEffect(i);
    countDic.clear();
}

void SoundManager::ClearEffect(int channel) {
    seSources[channel]->Stop();
    seSources[channel]->SetClip("");
    repeating_[channel] = false;
}

float SoundManager::EffectFactor(const std::string& name) const {
    auto found = normalizeDic.find(name);
    // An effect without an entry is silent, whereas StartBGM gives unknown music full factor.
    return found != normalizeDic.end() ? found->second : 0.0f;
}

void SoundManager::StartEffect(int channel, const std::string& name, int loopCount) {
    int count = loopCount;
    // Zero or less asks for the clip's default count, or a single play if none is set.
    if (count <= 0) {
        auto found = loopCountSettingDic.find(name);
        count = found != loopCountSettingDic.end() ? found->second : 1;
    }
    AudioChannel& source = *seSources[channel];
    // The channel's old repeat ends here, so its count must be dropped before the clip name is
    // replaced.
    if (repeating_[channel]) countDic.erase(source.Clip());
    repeating_[channel] = false;
    if (count > 1) {
        // countDic has one count per name, so two channels repeating the same clip would use up
        // each other's plays. The older one is stopped.
        for (int i = 0; i < SE_CHANNEL_NUM; ++i)
            if (repeating_[i] && seSources[i]->Clip() == name) ClearEffect(i);
        countDic[name] = count;
        repeating_[channel] = true;
    }
    source.SetClip(name);
    source.SetMute(volumeSE.mute);
    source.SetVolume(EffectFactor(name) * volumeSE.vol);
    source.Play();
}

// Called when a play has ended. A count of 3 was set at the first play, so it goes to 2 and 1,
// each with a new play, and then to 0, which clears the channel: three plays in all.
void SoundManager::RepeatEffect(int channel) {
    AudioChannel& source = *seSources[channel];
    auto found = countDic.find(source.Clip());
    if (found == countDic.end()) {
        repeating_[channel] = false;
        return;
    }
    int left = found->second - 1;
    if (left <= 0) {
        countDic.erase(found);
        ClearEffect(channel);
        return;
    }
    found->second = left;
    source.Play();
}

void SoundManager::setDefaultVolumeSE(const std::string& seName, float volume) {
    if (!isAwaken) return;
    // Zero and negative volumes are stored as 0; there is no upper limit.
    normalizeDic[seName] = volume > 0 ? volume : 0.0f;
}

void SoundManager::setDefaultVolumeBGM(const std::string& bgmName, float volume) {
    if (!isAwaken) return;
    normalizeDic[bgmName] = volume > 0 ? volume : 0.0f;
}

void SoundManager::setDefaultLoopCountSE(const std::string& seName, int loopCount) {
    // Works before Start as well, since AddClip does not overwrite an existing count.
    loopCountSettingDic[seName] = loopCount;
}

// --- Pause and resume ------------------------------------------------------------------------

void SoundManager::HoldPaused(AudioChannel* channel) {
    channel->Pause();
    // A channel is listed once, even if it is paused again before Resume has emptied the list.
    if (std::find(pauseList.begin(), pauseList.end(), channel) == pauseList.end())
        pauseList.push_back(channel);
}

void SoundManager::MuteOn() {
    if (isPause || !bgmSource) return;
    isPause = true;
    if (bgmSource->IsPlaying()) HoldPaused(bgmSource.get());
    for (auto& source : seSources)
        if (source->HasClip() && source->IsPlaying()) HoldPaused(source.get());
    Log::Debug("停止したサウンド数" + std::to_string(pauseList.size()));
    // Cancels a resume still pending from MuteOff; the channels already in pauseList stay paused
    // and listed.
    _fukkiAction = false;
}

void SoundManager::MuteOff() {
    if (!isPause) return;
    isPause = false;
    // Only leaves a note for Update, which releases the channels after its other work.
    _fukkiAction = true;
}

void SoundManager::Resume() {
    for (AudioChannel* channel : pauseList) {
        channel->UnPause();
        Log::Debug("サウンドのネーム" + game_object()->Name());
    }
    pauseList = {};
}

// --- Every frame -----------------------------------------------------------------------------

void SoundManager::Update() {
    // A rejected second copy has no channels to update.
    if (!bgmSource) return;
    UpdateMusic(GetEngine().Time().delta);
    UpdateEffects();
    StartQueuedEffect();
    if (_fukkiAction) {
        _fukkiAction = false;
        Resume();
    }
}

void SoundManager::UpdateMusic(double dt) {
    bgmSource->SetMute(volumeBGM.mute);
    if (!bgmSource->HasClip()) return;
    auto found = normalizeDic.find(bgmSource->Clip());
    if (found == normalizeDic.end()) {
        // The playing clip has no factor, so the table is rebuilt and the volume is left for the
        // next frame.
        RebuildVolumeTable();
        return;
    }
    if (IsFadePlaying) {
        FadeDeltaTime += dt;
        if (FadeDeltaTime >= FadeInSeconds) {
            FadeDeltaTime = FadeInSeconds;
            IsFadePlaying = false;
            bgmSource->SetVolume(volumeBGM.vol * found->second);  // the fade's last step
            return;
        }
    } else if (IsFadeStopping) {
        FadeDeltaTime += dt;
        // The flag falls before the music stops, so the next clip does not start inside an old
        // fade-out.
        if (FadeDeltaTime >= FadeOutSeconds) {
            FadeDeltaTime = FadeOutSeconds;
            IsFadeStopping = false;
            StopMusic();
            return;
        }
    }
    bgmSource->SetVolume(MusicVolume(found->second));
}

void SoundManager::UpdateEffects() {
    for (int i = 0; i < SE_CHANNEL_NUM; ++i) {
        AudioChannel& source = *seSources[i];
        source.SetMute(volumeSE.mute);
        if (!source.HasClip() || isPause) continue;
        source.SetVolume(EffectFactor(source.Clip()) * volumeSE.vol);
        // A paused channel is not playing either, but it has not finished; without the second test
        // a pause would use up a repeat.
        if (repeating_[i] && !source.IsPlaying() && !source.IsPaused()) RepeatEffect(i);
    }
}

void SoundManager::StartQueuedEffect() {
    if (seRequestQueue.empty() || isPause) return;
    // Requests stay queued while the effect bundle loads; afterwards an unknown name is dropped.
    if (Contains(loadingAssetBundleList, "se")) return;
    // Copied, because pop_front destroys the queue's own string.
    std::string name = seRequestQueue.front();
    seRequestQueue.pop_front();
    int loopCount = requested_counts_[name];
    requested_counts_.erase(name);
    if (!seDic.contains(name)) {
        Log::Debug("SoundManager: no effect \"" + name + "\" loaded; request dropped");
        return;
    }
    for (int i = 0; i < SE_CHANNEL_NUM; ++i) {
        // Paused channels count as taken, since their clip continues on resume. The request has
        // already left the queue, so finding no free channel loses it.
        if (seSources[i]->IsPlaying() || seSources[i]->IsPaused()) continue;
        StartEffect(i, name, loopCount);
        return;
    }
    Log::Debug("SoundManager: every effect channel is busy; \"" + name + "\" dropped");
}

}  // namespace sound
