// The audio kit: the platform's player of named audio items, and the owner of the plain audio
// channels of the sound manager.
//
// Design. The items come from the audio catalogue (assets/audio/catalogue.txt, AudioCatalogue.h):
// each has a category ("music", "BGS", "SE"), a loop flag, a volume and sub-items (sound files
// with a fade-in). Playing an item starts a *voice* on one of its sub-items (taken in turn). The
// kit itself keeps every voice's clock, fade envelope and volume, and advances them in Update(),
// which the frame loop calls once per frame with the real frame time: a one-shot ends when its
// file's length has elapsed, a fade-out ends its voice when the fade is over. A backend
// (AudioBackend.h) only renders what the kit decided, so the silent backend (no device) and the
// SDL_mixer backend give the same timing and the same IsPlaying answers.
//
// Rules the game relies on:
// - A looping item has at most one live voice: playing it again while it plays keeps it going.
//   A one-shot may overlap itself (up to MAX_VOICES_PER_ITEM; the oldest gives way).
// - The music slot holds one item: PlayMusic replaces the track in it (at once), StopMusic fades
//   it out. Music items can also be played and stopped by name like any item; it is one voice.
// - Voice volume = item volume x category volume x fade envelope x the pause/resume fade x the
//   player's volume of its group (PlayerVolume). The game sets category volumes (an ending
//   lowers the effects and restores them); the player's volumes are factors of their own on top,
//   so neither overwrites the other. The sound manager's channels take the player's factor too.
// - PauseAll holds every voice (time stands still; IsPlaying stays true, so the game's "stop if
//   playing" guards still work); voices started while paused wait for ResumeAll. A stop with a
//   fade while paused takes effect at once. The channels of the sound manager are not paused
//   here: the sound manager pauses its own channels.
// - Unknown names are logged once each (Log::Warn) and ignored.
//
// Settings (Config::App()): audio.device = auto | none (auto opens the sound device through
// SDL_mixer and falls back to silent, logging why), audio.dir = the sound folder (default: the
// build's sounds folder next to the executable's bin/), audio.catalogue = the catalogue file
// (default: <assets>/audio/catalogue.txt).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/AudioCatalogue.h"

namespace platform {

class AudioBackend;
class AudioChannel;
class Config;

class AudioKit {
public:
    static constexpr int MAX_VOICES_PER_ITEM = 4;

    struct Options {
        std::string device = "auto";      // auto | none
        std::filesystem::path catalogue;  // empty: <assets>/audio/catalogue.txt
        std::filesystem::path sound_dir;  // empty: DefaultSoundDir()
        // Opens the sound device for device "auto"; given by the program that owns main (the
        // desktop passes SDL's). Without one, "auto" plays silently.
        std::function<std::unique_ptr<AudioBackend>(std::string* why)> open_device;
        // Opens the device on a thread of its own once StartDeviceOpen() is called, playing
        // silently until it is ready: a device that is slow to open, or to give up, then keeps
        // no frame waiting.
        bool open_in_background = false;
    };
    static Options OptionsFrom(const Config& config);
    // The build's sounds folder: <folder of the executable>/../sounds (build/bin/../sounds).
    static std::filesystem::path DefaultSoundDir();

    // A kit with no items on the silent backend; Open() or LoadCatalogue() fills it.
    AudioKit();
    // A kit on the given backend (tests inject one that records what it is told).
    explicit AudioKit(std::unique_ptr<AudioBackend> backend);
    ~AudioKit();
    AudioKit(const AudioKit&) = delete;
    AudioKit& operator=(const AudioKit&) = delete;

    // Chooses the backend (options.device) and loads the catalogue. Answers false with `error`
    // when the catalogue cannot be loaded; the kit then knows no items but stays usable.
    bool Open(const Options& options, std::string* error = nullptr);
    // With Options::open_in_background: starts opening the device (once; later calls do
    // nothing). A later Update() takes the device over when it is ready: looping sounds, and
    // one-shots that began a moment before, carry on there; older one-shots stay silent.
    void StartDeviceOpen();
    // Takes over `device` as the backend now (what StartDeviceOpen's thread hands over).
    void AttachDevice(std::unique_ptr<AudioBackend> device);
    // Waits for a device being opened in the background and takes it over: for the end of the
    // program, before the rest of SDL is shut down.
    void FinishDeviceOpen() { FinishDeviceOpen(true); }
    // Seconds of real time until the kit changes on its own (a fade's next step: 0; the end of
    // a one-shot; a device becoming ready), or infinity when nothing will until it is told.
    // The desktop sleeps this long when nothing else is due.
    double NextChangeIn() const;
    // Replaces the catalogue (stopping every voice); sound lengths are read from `sound_dir`.
    bool LoadCatalogue(const std::filesystem::path& file, const std::filesystem::path& sound_dir,
                       std::string* error = nullptr);
    void SetCatalogue(AudioCatalogue catalogue, const std::filesystem::path& sound_dir);

    const char* BackendName() const;
    const std::filesystem::path& SoundDir() const { return sound_dir_; }
    const AudioCatalogue& Catalogue() const { return catalogue_; }

    // Items.
    bool Exists(std::string_view name) const;
    void Play(std::string_view name);  // with its sub-item's fade-in
    void Play(std::string_view name, double fade_in_seconds);
    void Stop(std::string_view name, double fade_out_seconds = 0);
    bool IsPlaying(std::string_view name) const;
    // The fade-in of sub-item `index` of `name`, used by later plays; false if there is none.
    bool SetSubItemFadeIn(std::string_view name, size_t index, double seconds);
    std::optional<double> SubItemFadeIn(std::string_view name, size_t index) const;

    // The music slot.
    void PlayMusic(std::string_view name, double fade_in_seconds = 0);
    void StopMusic(double fade_out_seconds = 0);
    // The item in the music slot; empty when none (also once StopMusic began its fade).
    const std::string& CurrentMusic() const { return music_name_; }

    // Categories: "music", "BGS", "SE".
    void StopCategory(std::string_view category, double fade_out_seconds = 0);
    void SetCategoryVolume(std::string_view category, float volume);
    float CategoryVolume(std::string_view category) const;

    // The player's volumes, 0..1 (1 at start), applied at once to what plays.
    void SetPlayerVolume(PlayerVolume group, float volume);
    float GetPlayerVolume(PlayerVolume group) const;

    // Everything.
    void PauseAll(double fade_seconds = 0);
    void ResumeAll(double fade_seconds = 0);
    bool IsPaused() const { return paused_; }

    // Called once per frame by the frame loop with the real time since the last frame.
    void Update(double real_dt);

    // How many times the kit has told its backend to change what is heard (start, stop, pause,
    // resume, a new gain): a frame that moves it changed the sound, as a fade driven frame by
    // frame does.
    uint64_t OutputChanges() const { return output_changes_; }

    // Inspection (tests, the headless runner's expectations).
    float Gain(std::string_view name) const;       // gain of the item's newest voice; 0 when none
    double PlayTime(std::string_view name) const;  // seconds its newest voice has played
    int VoiceCount() const { return static_cast<int>(voices_.size()); }
    // Length in seconds of a sound file of the catalogue (0 when missing or unreadable).
    double FileLength(const std::string& file) const;

    // Clips of the sound manager's bundles, and its plain channels.
    std::vector<std::string> BundleClips(std::string_view bundle) const;
    bool HasClip(std::string_view name) const;
    double ClipLength(std::string_view name) const;
    // A new channel bound to this kit. The kit must outlive its use: when the kit goes first,
    // its channels fall silent and do nothing.
    std::unique_ptr<AudioChannel> CreateChannel();

private:
    friend class AudioChannel;

    struct Voice {
        int id = 0;
        size_t item = 0;  // index into catalogue_.items
        size_t sub = 0;   // the sub-item it plays
        double length = 0;
        bool loop = false;
        double time = 0;  // seconds played (holds while paused)
        double fade_in = 0;
        bool fading_out = false;
        double fade_out_length = 0;
        double fade_out_time = 0;
        float fade_out_from = 1;
        bool paused = false;
        float sent_gain = -1;
    };

    std::optional<size_t> Find(std::string_view name, const char* operation) const;
    std::optional<AudioCategory> FindCategory(std::string_view category,
                                              const char* operation) const;
    Voice* LiveVoice(size_t item);  // a voice of the item that is not fading out
    const Voice* NewestVoice(size_t item) const;
    int StartVoice(size_t item, std::optional<double> fade_in);
    void FadeOut(Voice& voice, double seconds);  // starts (or keeps a shorter) fade-out
    template <typename Pred>
    void FadeOutWhere(Pred pred, double seconds);
    void RemoveVoice(size_t index);
    void RemoveAllVoices();
    float Envelope(const Voice& voice) const;
    float VoiceGain(const Voice& voice) const;
    void PushGains();
    void PauseNow();
    void StartMasterRamp(float to, double seconds);
    void Warn(std::string_view what, std::string_view name, const char* operation) const;
    std::filesystem::path FilePath(const std::string& file) const { return sound_dir_ / file; }
    void ReadLengths();

    // The backend, for a call that changes what is heard.
    AudioBackend* Out() {
        ++output_changes_;
        return backend_.get();
    }
    void Register(AudioChannel* channel);
    void Unregister(AudioChannel* channel);
    void FinishDeviceOpen(bool wait);

    // The device opened in the background: the opener until StartDeviceOpen(), then its
    // thread's result, handed over under the mutex.
    struct DeviceOpen;
    std::unique_ptr<DeviceOpen> device_open_;

    std::unique_ptr<AudioBackend> backend_;
    uint64_t output_changes_ = 0;
    AudioCatalogue catalogue_;
    std::filesystem::path sound_dir_;
    std::map<std::string, size_t, std::less<>> index_;
    std::map<std::string, double, std::less<>> lengths_;  // by file name
    std::vector<size_t> next_sub_;                        // by item: the sub-item of the next play
    std::vector<Voice> voices_;                           // in start order
    int next_id_ = 1;
    float category_volume_[3] = {1, 1, 1};
    float player_volume_[2] = {1, 1};  // by PlayerVolume
    int music_voice_ = 0;              // 0 = none
    std::string music_name_;
    bool paused_ = false;
    bool pause_pending_ = false;  // PauseAll with a fade: pauses when the master fade ends
    float master_ = 1;
    float master_from_ = 1, master_to_ = 1;
    double ramp_length_ = 0, ramp_time_ = 0;
    std::vector<AudioChannel*> channels_;
    mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace platform
