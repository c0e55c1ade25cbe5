/*
 * Plays named sounds as voices whose clocks, fades and gains are kept here, while the backend is
 * only told to start, stop, pause, resume or change gain. A play call finds the item by name,
 * starts a voice and hands it to the backend; Update then advances the unpaused voices, drops the
 * ended ones and sends changed gains. Voices refer to items by index, so they are removed before
 * the catalogue is replaced. A device can open on a worker thread while the silent backend stands
 * in, and Update takes the result over. Channels belong to their callers and are listed here as
 * raw pointers.
 */
#include "platform/services/AudioKit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/services/AudioBackend.h"
#include "platform/services/AudioChannel.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Reads a little-endian number by folding in the highest byte first: the bytes 44 AC 00 00 (hex)
// give 0xAC44, which is 44100. At most four bytes fit the result.
uint32_t Le(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The playing time of a RIFF/WAVE file from its "fmt " and "data" chunks; nullopt when the file
// is missing or not a WAV file we understand.
std::optional<double> WavSeconds(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), 12)) return std::nullopt;
    if (std::string(riff, riff + 4) != "RIFF" || std::string(riff + 8, riff + 12) != "WAVE") {
        return std::nullopt;
    }
    uint32_t byte_rate = 0;
    // The bound of 64 chunks ends the walk on a malformed file. Only chunk headers and the format
    // fields are read, not the samples.
    for (int guard = 0; guard < 64; ++guard) {
        unsigned char head[8];
        if (!in.read(reinterpret_cast<char*>(head), 8)) return std::nullopt;
        std::string id(head, head + 4);
        uint32_t size = Le(head + 4, 4);
        if (id == "fmt ") {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return std::nullopt;
            // The byte rate sits 8 bytes into the format chunk. With 176400 bytes per second, a
            // data chunk of 352800 bytes plays for 2 seconds.
            byte_rate = Le(fmt + 8, 4);
            // Chunks are padded to an even length, so the skip covers the rest of the chunk plus
            // the pad byte: a size of 18 skips 2 more bytes, and so does a size of 17.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (id == "data") {
            // A data chunk that comes before any format chunk leaves the rate at 0. Answering
            // nullopt here also avoids dividing by zero.
            if (byte_rate == 0) return std::nullopt;
            return static_cast<double>(size) / byte_rate;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return std::nullopt;
}

// The result indexes category_volume_, which has three entries, so the enum's values must stay
// within 0 to 2.
int CategoryIndex(AudioCategory c) {
    return static_cast<int>(c);
}

}  // namespace

// ------------------------------------------------------------------------------ set-up

AudioKit::Options AudioKit::OptionsFrom(const Config& config) {
    // The opener and the background flag do not come from the settings; the caller has to fill
    // them in before Open, or "auto" ends up silent.
    Options options;
    options.device = config.Get("audio.device", "auto");
    options.catalogue = config.Get("audio.catalogue", "");
    options.sound_dir = config.Get("audio.dir", "");
    return options;
}

fs::path AudioKit::DefaultSoundDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Two steps up from the executable: /opt/game/bin/run gives /opt/game/sounds. If the link
    // cannot be read, the current directory is used instead.
    if (!ec && exe.has_parent_path()) return exe.parent_path().parent_path() / "sounds";
    return fs::current_path(ec) / "sounds";
}

AudioKit::AudioKit() : backend_(std::make_unique<SilentAudioBackend>()) {}

// A null backend is replaced by the silent one, so the other methods can call backend_ without a
// null check.
AudioKit::AudioKit(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<SilentAudioBackend>()) {}

// Shared between the kit's thread and the worker. The opener is set before the thread starts;
// device, why and done are written under the mutex, and device and why are read only after the
// join.
struct AudioKit::DeviceOpen {
    std::function<std::unique_ptr<AudioBackend>(std::string* why)> open;
    std::thread thread;
    std::mutex mutex;
    bool done = false;  // under mutex
    std::unique_ptr<AudioBackend> device;
    std::string why;
};

AudioKit::~AudioKit() {
    // The worker holds a raw pointer into device_open_, so it must be joined before the members go
    // away.
    FinishDeviceOpen(true);
    RemoveAllVoices();
    for (AudioChannel* channel : channels_) {
        channel->EndVoice();
        // Channels may outlive the kit, since their callers own them. Clearing the pointer tells
        // them that there is no kit left to call.
        channel->kit_ = nullptr;
    }
    channels_.clear();
}

bool AudioKit::Open(const Options& options, std::string* error) {
    // Joins an opening that is already running and takes its result; the reset below then drops
    // one that was prepared but not started. Voices and channels are ended next, while the backend
    // that plays them still exists.
    FinishDeviceOpen(true);
    device_open_.reset();
    RemoveAllVoices();
    for (AudioChannel* channel : channels_) channel->EndVoice();
    if (options.device == "none") {
        backend_ = std::make_unique<SilentAudioBackend>();
    } else if (options.open_in_background && options.open_device) {
        if (options.device != "auto") {
            Log::Warn("audio: audio.device \"" + options.device +
                      "\" is not auto or none; using auto");
        }
        backend_ = std::make_unique<SilentAudioBackend>();
        // Only the opener is stored here. The thread starts in StartDeviceOpen, and until its
        // result arrives the silent backend keeps the timing going.
        device_open_ = std::make_unique<DeviceOpen>();
        device_open_->open = options.open_device;
    } else {
        if (options.device != "auto") {
            Log::Warn("audio: audio.device \"" + options.device +
                      "\" is not auto or none; using auto");
        }
        std::string why = "no sound device backend in this program";
        std::unique_ptr<AudioBackend> device;
        if (options.open_device) device = options.open_device(&why);
        if (device) {
            backend_ = std::move(device);
        } else {
            Log::Warn("audio: no sound device (" + why + "); playing silently");
            backend_ = std::make_unique<SilentAudioBackend>();
        }
    }
    fs::path catalogue = options.catalogue;
    if (catalogue.empty()) catalogue = Paths::AssetsDir() / "audio" / "catalogue.txt";
    fs::path dir = options.sound_dir.empty() ? DefaultSoundDir() : options.sound_dir;
    Log::Info("audio: backend " + std::string(backend_->Name()) + ", sounds in " + dir.string());
    // The answer depends on the catalogue alone: a missing sound device is logged and replaced by
    // silence, not reported as a failure.
    return LoadCatalogue(catalogue, dir, error);
}

bool AudioKit::LoadCatalogue(const fs::path& file, const fs::path& sound_dir, std::string* error) {
    std::string why;
    auto catalogue = AudioCatalogue::LoadFile(file, &why);
    if (!catalogue) {
        Log::Error("audio: " + why);
        if (error) *error = why;
        // An empty catalogue is installed on failure, so no items of the previous one stay
        // playable; later plays then count as unknown names.
        SetCatalogue(AudioCatalogue{}, sound_dir);
        return false;
    }
    SetCatalogue(std::move(*catalogue), sound_dir);
    return true;
}

void AudioKit::SetCatalogue(AudioCatalogue catalogue, const fs::path& sound_dir) {
    // Voices hold indexes into the old items and would point at the wrong entry, or past the end,
    // once the catalogue changes.
    RemoveAllVoices();
    for (AudioChannel* channel : channels_) {
        channel->EndVoice();
        channel->state_ = AudioChannel::State::Stopped;
    }
    catalogue_ = std::move(catalogue);
    sound_dir_ = sound_dir;
    index_.clear();
    // When two items share a name, the later one wins the lookup.
    for (size_t i = 0; i < catalogue_.items.size(); ++i) index_[catalogue_.items[i].name] = i;
    next_sub_.assign(catalogue_.items.size(), 0);
    warned_.clear();
    ReadLengths();
    // Runs last so that each channel sets its clip again with the new catalogue and lengths in
    // place. The name is copied so that SetClip does not receive a reference to the channel's own
    // field.
    for (AudioChannel* channel : channels_) channel->SetClip(std::string(channel->clip_));
}

void AudioKit::ReadLengths() {
    lengths_.clear();
    std::vector<std::string> missing;
    for (const std::string& file : catalogue_.Files()) {
        auto seconds = WavSeconds(FilePath(file));
        if (!seconds) missing.push_back(file);
        // A file that cannot be read gets length 0, so a one-shot using it ends at the next Update
        // that advances it. Loops do not end by length and are unaffected.
        lengths_[file] = seconds.value_or(0.0);
    }
    if (!missing.empty()) {
        std::string list;
        for (size_t i = 0; i < missing.size() && i < 5; ++i) list += " " + missing[i];
        if (missing.size() > 5) list += " ...";
        Log::Warn("audio: " + std::to_string(missing.size()) +
                  " sound file(s) missing or unreadable in " + sound_dir_.string() + ":" + list);
    }
}

void AudioKit::StartDeviceOpen() {
    // Does nothing when no opening was prepared, when the thread already runs, or after the result
    // was taken, because FinishDeviceOpen empties device_open_.
    if (!device_open_ || device_open_->thread.joinable() || !device_open_->open) return;
    DeviceOpen* open = device_open_.get();
    open->thread = std::thread([open] {
        std::string why = "no sound device";
        // The slow opening runs without the lock, so FinishDeviceOpen can check done from the
        // frame loop without waiting for the device.
        auto device = open->open(&why);
        std::lock_guard lock(open->mutex);
        open->device = std::move(device);
        open->why = std::move(why);
        open->done = true;
    });
}

void AudioKit::FinishDeviceOpen(bool wait) {
    if (!device_open_ || !device_open_->thread.joinable()) return;
    {
        // The lock is confined to this block. Holding it during the join below would deadlock,
        // because the worker needs the mutex to publish its result.
        std::lock_guard lock(device_open_->mutex);
        if (!device_open_->done && !wait) return;
    }
    device_open_->thread.join();
    // Moving the record out leaves device_open_ empty, which ends the polling in NextChangeIn and
    // keeps the device from being opened again.
    std::unique_ptr<DeviceOpen> open = std::move(device_open_);
    if (open->device)
        AttachDevice(std::move(open->device));
    else
        Log::Warn("audio: no sound device (" + open->why + "); playing silently");
}

void AudioKit::AttachDevice(std::unique_ptr<AudioBackend> device) {
    if (!device) return;
    // The old backend is called directly and not through Out(), so these stops do not add to
    // OutputChanges.
    for (auto& v : voices_) backend_->Stop(v.id);
    for (AudioChannel* channel : channels_)
        if (channel->voice_ != 0) backend_->Stop(channel->voice_);
    backend_ = std::move(device);
    Log::Info("audio: backend " + std::string(backend_->Name()) + ", sounds in " +
              sound_dir_.string());
    // Loops carry on; a one-shot is heard only if it began a moment ago, rather than from its
    // start long after it should have been.
    constexpr double LATE_START_SECONDS = 0.25;
    for (auto& v : voices_) {
        // A skipped one-shot stays in voices_ and its clock runs on, so it still counts as playing
        // until its length is over. One that is 0.1 seconds old is started on the device; one that
        // is 0.5 seconds old is not.
        if (!v.loop && v.time > LATE_START_SECONDS) continue;
        const AudioSubItem& sub = catalogue_.items[v.item].sub_items[v.sub];
        // The voice keeps its id on the new backend, so later gain, pause and stop calls still
        // reach it.
        Out()->Start(v.id, FilePath(sub.file), v.loop, v.sent_gain);
        if (v.paused) Out()->Pause(v.id);
    }
    for (AudioChannel* channel : channels_) {
        if (channel->voice_ == 0 || (!channel->voice_loops_ && channel->time_ > LATE_START_SECONDS))
            continue;
        channel->sent_gain_ = channel->OutGain();
        Out()->Start(channel->voice_, FilePath(channel->file_), channel->voice_loops_,
                     channel->sent_gain_);
        if (channel->IsPaused()) Out()->Pause(channel->voice_);
    }
}

double AudioKit::NextChangeIn() const {
    constexpr double INF = std::numeric_limits<double>::infinity();
    // While the device opens, looked at a few times a second.
    constexpr double DEVICE_POLL_SECONDS = 0.05;
    double next = INF;
    if (device_open_ && device_open_->thread.joinable()) next = DEVICE_POLL_SECONDS;
    // A running master fade changes the gain with every step, so the next frame is due at once.
    if (ramp_length_ > 0 || pause_pending_) return 0;
    for (const auto& v : voices_) {
        if (v.paused) continue;
        if (v.fading_out || (v.fade_in > 0 && v.time < v.fade_in)) return 0;
        // A one-shot of 2 seconds that has played 1.5 gives 0.5. Loops add nothing, and paused
        // voices were skipped above because their clocks stand still.
        if (!v.loop) next = std::min(next, std::max(0.0, v.length - v.time));
    }
    for (const AudioChannel* channel : channels_) {
        if (!channel->IsPlaying()) continue;
        if (!channel->loop_ || !channel->voice_loops_)
            next = std::min(next, std::max(0.0, channel->length_ - channel->time_));
    }
    return next;
}

const char* AudioKit::BackendName() const {
    return backend_->Name();
}

double AudioKit::FileLength(const std::string& file) const {
    auto it = lengths_.find(file);
    return it == lengths_.end() ? 0.0 : it->second;
}

// ------------------------------------------------------------------------------ lookups

// Once per name: the game may ask every frame, and the log should say it once.
void AudioKit::Warn(std::string_view what, std::string_view name, const char* operation) const {
    // The line break keeps kind and name apart in the key, so an item and a category of the same
    // name are each logged once. SetCatalogue clears the set, after which a name can be logged
    // again.
    std::string key = std::string(what) + '\n' + std::string(name);
    if (warned_.insert(key).second) {
        Log::Warn("audio: unknown " + std::string(what) + " \"" + std::string(name) + "\" (" +
                  operation + "), ignored");
    }
}

std::optional<size_t> AudioKit::Find(std::string_view name, const char* operation) const {
    auto it = index_.find(name);
    if (it == index_.end()) {
        Warn("audio item", name, operation);
        return std::nullopt;
    }
    return it->second;
}

std::optional<AudioCategory> AudioKit::FindCategory(std::string_view category,
                                                    const char* operation) const {
    auto c = ParseAudioCategory(category);
    if (!c) Warn("audio category", category, operation);
    return c;
}

bool AudioKit::Exists(std::string_view name) const {
    return index_.count(name) > 0;
}

AudioKit::Voice* AudioKit::LiveVoice(size_t item) {
    for (auto& v : voices_) {
        if (v.item == item && !v.fading_out) return &v;
    }
    return nullptr;
}

// voices_ is in start order, so the search runs from the back. Voices that are fading out count
// too, which keeps IsPlaying true until the fade has ended.
const AudioKit::Voice* AudioKit::NewestVoice(size_t item) const {
    for (auto it = voices_.rbegin(); it != voices_.rend(); ++it) {
        if (it->item == item) return &*it;
    }
    return nullptr;
}

// ------------------------------------------------------------------------------ voices

float AudioKit::Envelope(const Voice& v) const {
    float e = 1.0f;
    if (v.fade_in > 0 && v.time < v.fade_in) e = static_cast<float>(v.time / v.fade_in);
    if (v.fading_out) {
        // The fade-out scales the level reached when it began. Stopping 0.5 seconds into a 2
        // second fade-in starts at 0.25, and halfway through the fade-out the envelope is 0.125.
        double left = 1.0 - v.fade_out_time / v.fade_out_length;
        e = v.fade_out_from * static_cast<float>(std::clamp(left, 0.0, 1.0));
    }
    return e;
}

float AudioKit::VoiceGain(const Voice& v) const {
    // The factors multiply: item 0.8, category 0.5, player 0.5 and the other two at 1 give 0.2.
    // Any category other than Music takes the player's Effects volume.
    const AudioItem& item = catalogue_.items[v.item];
    const PlayerVolume group =
        item.category == AudioCategory::Music ? PlayerVolume::Music : PlayerVolume::Effects;
    return item.volume * category_volume_[CategoryIndex(item.category)] * Envelope(v) * master_ *
           GetPlayerVolume(group);
}

int AudioKit::StartVoice(size_t item_index, std::optional<double> fade_in) {
    const AudioItem& item = catalogue_.items[item_index];
    if (item.loop) {
        // A loop that is only fading out does not count as live, so a new voice starts beside it.
        // When a live one is found, its id is returned and neither the requested fade-in nor the
        // sub-item turn is used.
        if (Voice* live = LiveVoice(item_index)) return live->id;
    } else {
        int count = 0;
        // Voices that are fading out count towards the limit as well. The first match in voices_
        // is the oldest, and it is removed without a fade.
        for (const auto& v : voices_) count += v.item == item_index;
        if (count >= MAX_VOICES_PER_ITEM) {
            for (size_t i = 0; i < voices_.size(); ++i) {
                if (voices_[i].item == item_index) {
                    RemoveVoice(i);
                    break;
                }
            }
        }
    }
    // Sub-items are taken in turn: with three of them, successive plays use 0, 1, 2, 0. The item
    // needs at least one, or the remainder would divide by zero.
    size_t sub_index = next_sub_[item_index] % item.sub_items.size();
    next_sub_[item_index] = (sub_index + 1) % item.sub_items.size();
    const AudioSubItem& sub = item.sub_items[sub_index];

    Voice v;
    v.id = next_id_++;
    v.item = item_index;
    v.sub = sub_index;
    v.length = FileLength(sub.file);
    v.loop = item.loop;
    v.fade_in = std::max(0.0, fade_in.value_or(sub.fade_in));
    v.paused = paused_;
    // Computed before the start call, so a voice with a fade-in begins at gain 0 and not with a
    // burst at full level.
    v.sent_gain = VoiceGain(v);
    Out()->Start(v.id, FilePath(sub.file), v.loop, v.sent_gain);
    if (v.paused) Out()->Pause(v.id);
    voices_.push_back(v);
    return v.id;
}

void AudioKit::FadeOut(Voice& v, double seconds) {
    // A fade that would end sooner is kept: with 0.3 seconds left, a request for 1 second changes
    // nothing, while one for 0.1 restarts the fade from the current envelope.
    if (v.fading_out && v.fade_out_length - v.fade_out_time <= seconds) return;
    float from = Envelope(v);
    v.fading_out = true;
    v.fade_out_length = seconds;
    v.fade_out_time = 0;
    v.fade_out_from = from;
}

template <typename Pred>
void AudioKit::FadeOutWhere(Pred pred, double seconds) {
    // Walks backwards because RemoveVoice erases from the vector; only entries already visited
    // shift.
    for (size_t i = voices_.size(); i-- > 0;) {
        Voice& v = voices_[i];
        if (!pred(v)) continue;
        if (v.id == music_voice_) {
            music_voice_ = 0;
            music_name_.clear();
        }
        // A paused voice's clock stands still, so a fade would not progress; the voice is removed
        // at once.
        if (seconds <= 0 || v.paused) {
            RemoveVoice(i);
        } else {
            FadeOut(v, seconds);
        }
    }
}

void AudioKit::RemoveVoice(size_t index) {
    int id = voices_[index].id;
    Out()->Stop(id);
    // Also covers music that ends by itself, so the music slot does not keep the id of a voice
    // that is gone.
    if (id == music_voice_) {
        music_voice_ = 0;
        music_name_.clear();
    }
    voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(index));
}

void AudioKit::RemoveAllVoices() {
    while (!voices_.empty()) RemoveVoice(voices_.size() - 1);
}

// ------------------------------------------------------------------------------ items

void AudioKit::Play(std::string_view name) {
    if (auto item = Find(name, "play")) StartVoice(*item, std::nullopt);
}

void AudioKit::Play(std::string_view name, double fade_in_seconds) {
    if (auto item = Find(name, "play")) StartVoice(*item, fade_in_seconds);
}

void AudioKit::Stop(std::string_view name, double fade_out_seconds) {
    auto item = Find(name, "stop");
    if (!item) return;
    FadeOutWhere([&](const Voice& v) { return v.item == *item; }, fade_out_seconds);
}

bool AudioKit::IsPlaying(std::string_view name) const {
    auto item = Find(name, "is-playing");
    return item && NewestVoice(*item) != nullptr;
}

bool AudioKit::SetSubItemFadeIn(std::string_view name, size_t index, double seconds) {
    auto item = Find(name, "set fade-in");
    if (!item) return false;
    auto& subs = catalogue_.items[*item].sub_items;
    if (index >= subs.size()) {
        Log::Warn("audio: item \"" + std::string(name) + "\" has no sub-item " +
                  std::to_string(index));
        return false;
    }
    // Changes the kit's own catalogue, so it lasts until the next SetCatalogue. Voices already
    // started keep the fade-in they copied. Negative and non-finite values become 0.
    subs[index].fade_in = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    return true;
}

std::optional<double> AudioKit::SubItemFadeIn(std::string_view name, size_t index) const {
    auto it = index_.find(name);
    if (it == index_.end()) return std::nullopt;
    const auto& subs = catalogue_.items[it->second].sub_items;
    if (index >= subs.size()) return std::nullopt;
    return subs[index].fade_in;
}

// ------------------------------------------------------------------------------ music

void AudioKit::PlayMusic(std::string_view name, double fade_in_seconds) {
    auto item = Find(name, "play music");
    if (!item) return;
    if (music_voice_ != 0) {
        for (const auto& v : voices_) {
            if (v.id == music_voice_ && v.item == *item && !v.fading_out) return;  // already on
        }
        // The id is copied because FadeOutWhere clears music_voice_ while the predicate is still
        // in use.
        int old = music_voice_;
        FadeOutWhere([&](const Voice& v) { return v.id == old; }, 0);
    }
    std::optional<double> fade;
    // Zero or less leaves the choice empty, so StartVoice falls back to the sub-item's own
    // fade-in.
    if (fade_in_seconds > 0) fade = fade_in_seconds;
    // If the item is a loop already started by name, StartVoice returns that voice and the music
    // slot adopts it.
    music_voice_ = StartVoice(*item, fade);
    music_name_ = catalogue_.items[*item].name;
}

void AudioKit::StopMusic(double fade_out_seconds) {
    if (music_voice_ == 0) return;
    int id = music_voice_;
    FadeOutWhere([&](const Voice& v) { return v.id == id; }, fade_out_seconds);
    music_voice_ = 0;
    music_name_.clear();
}

// ------------------------------------------------------------------------------ categories

void AudioKit::StopCategory(std::string_view category, double fade_out_seconds) {
    auto c = FindCategory(category, "stop category");
    if (!c) return;
    // This can match the music slot's voice too, in which case FadeOutWhere empties the slot.
    FadeOutWhere([&](const Voice& v) { return catalogue_.items[v.item].category == *c; },
                 fade_out_seconds);
}

void AudioKit::SetCategoryVolume(std::string_view category, float volume) {
    auto c = FindCategory(category, "set category volume");
    if (!c) return;
    category_volume_[CategoryIndex(*c)] =
        std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1;
    PushGains();
}

float AudioKit::CategoryVolume(std::string_view category) const {
    // Parsed directly and not through FindCategory, so an unknown category answers 0 without a log
    // entry.
    auto c = ParseAudioCategory(category);
    return c ? category_volume_[CategoryIndex(*c)] : 0.0f;
}

// ------------------------------------------------------------------------------ pause

void AudioKit::StartMasterRamp(float to, double seconds) {
    // Starting from the current level avoids a jump when a fade is reversed: resuming 0.4 seconds
    // into a 1 second pause fade climbs from 0.6.
    master_from_ = master_;
    master_to_ = to;
    ramp_length_ = seconds;
    ramp_time_ = 0;
    if (seconds <= 0) {
        master_ = to;
        ramp_length_ = 0;
    }
}

void AudioKit::PauseNow() {
    pause_pending_ = false;
    paused_ = true;
    for (auto& v : voices_) {
        if (!v.paused) {
            v.paused = true;
            Out()->Pause(v.id);
        }
    }
}

void AudioKit::PauseAll(double fade_seconds) {
    // A second call during the fade is ignored, even with a shorter time. Until the fade ends
    // paused_ stays false, so voices keep playing and new ones start unpaused.
    if (paused_ || pause_pending_) return;
    if (fade_seconds > 0) {
        pause_pending_ = true;
        StartMasterRamp(0, fade_seconds);
    } else {
        PauseNow();
    }
}

void AudioKit::ResumeAll(double fade_seconds) {
    // The pause had not taken hold yet, so no voice needs resuming; only the master fade turns
    // round.
    if (pause_pending_) {
        pause_pending_ = false;
        StartMasterRamp(1, fade_seconds);
        PushGains();
        return;
    }
    if (!paused_) return;
    paused_ = false;
    // Must be set before StartMasterRamp, which takes the current level as its starting point. A
    // pause without a fade usually leaves it above 0.
    master_ = fade_seconds > 0 ? 0.0f : 1.0f;
    StartMasterRamp(1, fade_seconds);
    for (auto& v : voices_) {
        v.paused = false;
        Out()->Resume(v.id);
    }
    PushGains();
}

// ------------------------------------------------------------------------------ frame

void AudioKit::Update(double real_dt) {
    // Comes before the time check, so a device that is ready is taken over even in a frame with no
    // elapsed time.
    FinishDeviceOpen(false);
    if (!(real_dt > 0) || !std::isfinite(real_dt)) return;
    if (ramp_length_ > 0) {
        ramp_time_ = std::min(ramp_length_, ramp_time_ + real_dt);
        // The clamp above keeps this at 1 or less: 0.2 seconds into a 0.5 second fade from 1 to 0
        // gives 0.4 and a master level of 0.6.
        double k = ramp_time_ / ramp_length_;
        master_ = static_cast<float>(master_from_ + (master_to_ - master_from_) * k);
        if (ramp_time_ >= ramp_length_) ramp_length_ = 0;
    }
    for (size_t i = voices_.size(); i-- > 0;) {
        Voice& v = voices_[i];
        if (v.paused) continue;
        v.time += real_dt;
        bool ended = !v.loop && v.time >= v.length;
        if (v.fading_out) {
            v.fade_out_time += real_dt;
            ended = ended || v.fade_out_time >= v.fade_out_length;
        }
        if (ended) RemoveVoice(i);
    }
    // The voices are held only once the fade to silence has run its full length.
    if (pause_pending_ && ramp_length_ == 0) PauseNow();
    // Sent after the clocks and the master level have moved, so each voice gets at most one gain
    // change here per frame.
    PushGains();
    for (AudioChannel* channel : channels_) channel->Advance(real_dt);
}

void AudioKit::SetPlayerVolume(PlayerVolume group, float volume) {
    player_volume_[static_cast<int>(group)] =
        std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    PushGains();
    // PushGains covers only the kit's own voices; the channels have to send their gain themselves.
    for (AudioChannel* channel : channels_) channel->SendGain();
}

float AudioKit::GetPlayerVolume(PlayerVolume group) const {
    return player_volume_[static_cast<int>(group)];
}

void AudioKit::PushGains() {
    for (auto& v : voices_) {
        float g = VoiceGain(v);
        // The comparison is with the last gain sent, not the last one computed, so tiny steps add
        // up until they pass the threshold and are not lost.
        if (std::fabs(g - v.sent_gain) > 1e-4f) {
            v.sent_gain = g;
            Out()->SetGain(v.id, g);
        }
    }
}

// ------------------------------------------------------------------------------ inspection

float AudioKit::Gain(std::string_view name) const {
    auto it = index_.find(name);
    if (it == index_.end()) return 0;
    // With several voices of the item only the newest is reported, and its gain is worked out
    // afresh, so it can differ slightly from what was last sent.
    const Voice* v = NewestVoice(it->second);
    return v ? VoiceGain(*v) : 0.0f;
}

double AudioKit::PlayTime(std::string_view name) const {
    auto it = index_.find(name);
    if (it == index_.end()) return 0;
    const Voice* v = NewestVoice(it->second);
    return v ? v->time : 0.0;
}

// ------------------------------------------------------------------------------ channels

std::vector<std::string> AudioKit::BundleClips(std::string_view bundle) const {
    return catalogue_.BundleClips(bundle);
}

bool AudioKit::HasClip(std::string_view name) const {
    return catalogue_.FindClip(name) != nullptr;
}

double AudioKit::ClipLength(std::string_view name) const {
    const AudioClip* clip = catalogue_.FindClip(name);
    return clip ? FileLength(clip->file) : 0.0;
}

std::unique_ptr<AudioChannel> AudioKit::CreateChannel() {
    std::unique_ptr<AudioChannel> channel(new AudioChannel(this));
    // The caller owns the channel; the kit keeps a plain pointer to it for updates, volume changes
    // and catalogue swaps.
    Register(channel.get());
    return channel;
}

void AudioKit::Register(AudioChannel* channel) {
    channels_.push_back(channel);
}

// A channel has to be taken off the list before it is destroyed, because Update and the other
// loops follow these pointers unchecked. A pointer that is not listed changes nothing.
void AudioKit::Unregister(AudioChannel* channel) {
    channels_.erase(std::remove(channels_.begin(), channels_.end(), channel), channels_.end());
}

}  // namespace platform
