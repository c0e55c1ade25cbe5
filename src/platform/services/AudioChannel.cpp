#include "platform/services/AudioChannel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/services/AudioBackend.h"
#include "platform/services/AudioKit.h"

namespace platform {

AudioChannel::~AudioChannel() {
    if (!kit_) return;
    EndVoice();
    kit_->Unregister(this);
}

void AudioChannel::SetClip(std::string_view clip) {
    Stop();
    clip_.clear();
    file_.clear();
    length_ = 0;
    if (clip.empty() || !kit_) return;
    const AudioClip* found = kit_->catalogue_.FindClip(clip);
    if (!found) {
        kit_->Warn("audio clip", clip, "set clip");
        return;
    }
    clip_ = found->name;
    file_ = found->file;
    length_ = kit_->FileLength(file_);
}

void AudioChannel::StartVoice() {
    EndVoice();
    if (!kit_) return;
    voice_ = kit_->next_id_++;
    voice_loops_ = loop_;
    sent_gain_ = OutGain();
    kit_->Out()->Start(voice_, kit_->FilePath(file_), loop_, sent_gain_);
}

void AudioChannel::EndVoice() {
    if (voice_ != 0 && kit_) kit_->Out()->Stop(voice_);
    voice_ = 0;
}

float AudioChannel::OutGain() const {
    if (mute_) return 0.0f;
    return kit_ ? volume_ * kit_->GetPlayerVolume(group_) : volume_;
}

void AudioChannel::SetPlayerGroup(PlayerVolume group) {
    group_ = group;
    SendGain();
}

void AudioChannel::SendGain() {
    // The sound manager sets every channel's volume every frame: only a new one is news.
    if (voice_ == 0 || !kit_ || OutGain() == sent_gain_) return;
    sent_gain_ = OutGain();
    kit_->Out()->SetGain(voice_, sent_gain_);
}

void AudioChannel::Play() {
    if (clip_.empty() || !kit_) return;
    time_ = 0;
    state_ = State::Playing;
    StartVoice();
}

void AudioChannel::Stop() {
    EndVoice();
    state_ = State::Stopped;
    time_ = 0;
}

void AudioChannel::Pause() {
    if (state_ != State::Playing) return;
    state_ = State::Paused;
    if (voice_ != 0 && kit_) kit_->Out()->Pause(voice_);
}

void AudioChannel::UnPause() {
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    if (voice_ != 0 && kit_) kit_->Out()->Resume(voice_);
}

void AudioChannel::SetVolume(float volume) {
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    SendGain();
}

void AudioChannel::SetMute(bool mute) {
    if (mute == mute_) return;
    mute_ = mute;
    SendGain();
}

void AudioChannel::Advance(double dt) {
    if (state_ != State::Playing) return;
    time_ += dt;
    if (time_ < length_) return;
    if (loop_) {
        // A clip without a readable file loops silently, as an item does.
        time_ = length_ > 0 ? std::fmod(time_, length_) : 0;
        // Looping switched on after the voice started once: start it again, now looping.
        if (!voice_loops_) StartVoice();
        return;
    }
    // Played through (or looping switched off): the clip stays on the channel.
    EndVoice();
    state_ = State::Stopped;
    time_ = 0;
}

}  // namespace platform
