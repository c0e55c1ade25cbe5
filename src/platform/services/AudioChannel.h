// A plain audio channel, the sound manager's building block (one music channel and 15
// effect channels): it holds one clip of the "bgm" or "se" bundle by name and plays it, once or
// looping, at its own volume. It behaves like the engine's audio source the sound manager was
// written against: IsPlaying() is false while paused, a clip that has played through keeps its
// place on the channel until it is replaced or cleared, and Time() is the position in the clip.
//
// Channels are made by AudioKit::CreateChannel() and advanced by the kit's Update(), so the
// silent backend serves them with the same timing as the sound device.
#pragma once

#include <string>
#include <string_view>

#include "platform/services/AudioCatalogue.h"

namespace platform {

class AudioKit;

class AudioChannel {
public:
    ~AudioChannel();
    AudioChannel(const AudioChannel&) = delete;
    AudioChannel& operator=(const AudioChannel&) = delete;

    // Puts a clip on the channel (stopping what played); an empty name clears it. An unknown
    // clip name is logged and leaves the channel without a clip.
    void SetClip(std::string_view clip);
    const std::string& Clip() const { return clip_; }
    bool HasClip() const { return !clip_.empty(); }
    double ClipLength() const { return length_; }

    // Plays the clip from its start (nothing without a clip).
    void Play();
    void Stop();
    void Pause();    // only a playing channel pauses
    void UnPause();  // only a paused channel resumes
    bool IsPlaying() const { return state_ == State::Playing; }
    bool IsPaused() const { return state_ == State::Paused; }
    double Time() const { return time_; }

    void SetLoop(bool loop) { loop_ = loop; }
    bool Loop() const { return loop_; }
    void SetVolume(float volume);  // clamped to 0..1
    float Volume() const { return volume_; }
    void SetMute(bool mute);
    bool Mute() const { return mute_; }
    // Whose volume of the player's scales this channel (effects unless set).
    void SetPlayerGroup(PlayerVolume group);
    PlayerVolume PlayerGroup() const { return group_; }

private:
    friend class AudioKit;
    enum class State { Stopped, Playing, Paused };

    explicit AudioChannel(AudioKit* kit) : kit_(kit) {}
    void Advance(double dt);  // from AudioKit::Update
    void StartVoice();
    void EndVoice();
    void SendGain();
    float OutGain() const;

    AudioKit* kit_;
    std::string clip_;
    std::string file_;
    double length_ = 0;
    State state_ = State::Stopped;
    double time_ = 0;
    bool loop_ = false;
    bool voice_loops_ = false;  // how the running voice was started
    float volume_ = 1;
    bool mute_ = false;
    PlayerVolume group_ = PlayerVolume::Effects;
    int voice_ = 0;         // 0 = none
    float sent_gain_ = -1;  // the running voice's gain as the backend last heard it
};

}  // namespace platform
