// The audio kit on the silent backend: a small fixture catalogue with tiny WAV files in a temp
// folder, driven frame by frame through Update(). Also: the real catalogue covers every audio
// item name the game plays, and the build generated a sound for each.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/headless/AssetCheck.h"
#include "platform/scene/Engine.h"
#include "platform/sdl/SdlAudioBackend.h"
#include "platform/services/AudioBackend.h"
#include "platform/services/AudioCatalogue.h"
#include "platform/services/AudioChannel.h"
#include "platform/services/AudioKit.h"
#include "support/WavFile.h"

namespace fs = std::filesystem;
using platform::AudioCatalogue;
using platform::AudioChannel;
using platform::AudioKit;

namespace {

using testing_support::WriteWav;

// An item line holds a name, a category, the loop flag, a volume and one or more files; a number
// after a file's colon is its fade-in in seconds. So wind loops at volume 0.5 after a 1 s fade-in,
// while rain uses the same file with no fade. A clip line holds a bundle, a clip name and a file.
// The tests below count on these volumes and on the file lengths written in SetUp.
constexpr const char* FIXTURE = R"(# fixture catalogue
[items]
click   SE    once 1.0  click.wav
chime   SE    once 0.5  chime.wav
wind    BGS   loop 0.5  wind.wav:1
rain    BGS   loop 1.0  wind.wav
song    music loop 1.0  song.wav
song2   music loop 0.8  song2.wav
multi   SE    once 1.0  short.wav long.wav
[clips]
se   tap    click.wav
se   ding   chime.wav
bgm  theme  song.wav
)";

// Gives each test a folder of its own, a kit already loaded with the fixture catalogue and a
// record of the warnings logged. Tests that need other options or another backend build a second
// kit and take just the folder and the warnings from here.
class AudioKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart, the counter keeps the
        // tests within one process apart.
        static std::atomic<int> counter{0};
        dir_ = fs::temp_directory_path() /
               ("escape-audio-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(dir_);
        WriteWav(dir_ / "click.wav", 0.25);
        WriteWav(dir_ / "chime.wav", 1.0);
        WriteWav(dir_ / "wind.wav", 2.0);
        WriteWav(dir_ / "song.wav", 3.0);
        WriteWav(dir_ / "song2.wav", 3.0);
        WriteWav(dir_ / "short.wav", 0.5);
        WriteWav(dir_ / "long.wav", 1.5);
        // The unnamed stream closes at the end of the statement, so the text is on disk before
        // LoadCatalogue reads it.
        std::ofstream(dir_ / "catalogue.txt") << FIXTURE;
        std::string error;
        ASSERT_TRUE(kit_.LoadCatalogue(dir_ / "catalogue.txt", dir_, &error)) << error;
        // Added after the load, so whatever loading the fixture logs is not in warnings_.
        listener_ =
            platform::Log::AddListener([this](platform::LogLevel level, std::string_view m) {
                if (level == platform::LogLevel::Warn) warnings_.emplace_back(m);
            });
    }
    void TearDown() override {
        // The listener captured this fixture, so it has to go before the fixture is destroyed.
        platform::Log::RemoveListener(listener_);
        std::error_code ec;
        // With an error code, a folder that cannot be removed does not throw out of the teardown.
        fs::remove_all(dir_, ec);
    }
    // Frames of `dt` seconds until `seconds` have passed.
    void Run(double seconds, double dt = 0.05) {
        // The slack absorbs rounding: ten additions of 0.1 come to just under 1, and without it
        // Run(1.0, 0.1) would take an eleventh frame. Time moves in whole frames, so a span that
        // is no multiple of dt is rounded up.
        for (double t = 0; t < seconds - 1e-9; t += dt) kit_.Update(dt);
    }

    fs::path dir_;
    AudioKit kit_;
    int listener_ = 0;
    std::vector<std::string> warnings_;
};

TEST_F(AudioKitTest, ReadsLengthsAndUsesTheSilentBackend) {
    EXPECT_STREQ(kit_.BackendName(), "none");
    EXPECT_DOUBLE_EQ(kit_.FileLength("click.wav"), 0.25);
    EXPECT_DOUBLE_EQ(kit_.FileLength("song.wav"), 3.0);
    EXPECT_TRUE(kit_.Exists("click"));
    EXPECT_FALSE(kit_.Exists("clack"));
}

TEST_F(AudioKitTest, OneShotPlaysForItsLength) {
    kit_.Play("click");
    EXPECT_TRUE(kit_.IsPlaying("click"));
    kit_.Update(0.1);
    kit_.Update(0.1);
    EXPECT_TRUE(kit_.IsPlaying("click"));  // 0.2 s of 0.25 s
    kit_.Update(0.1);
    EXPECT_FALSE(kit_.IsPlaying("click"));
    // The ended voice is given up as well, not merely reported as silent.
    EXPECT_EQ(kit_.VoiceCount(), 0);
}

TEST_F(AudioKitTest, LoopKeepsPlayingAndIsNotDoubled) {
    kit_.Play("wind");
    Run(10.0, 0.1);  // five times its length
    EXPECT_TRUE(kit_.IsPlaying("wind"));
    kit_.Play("wind");  // already playing: kept, not restarted
    EXPECT_EQ(kit_.VoiceCount(), 1);
    // PlayTime counts on past the file's 2 s instead of wrapping at each turn of the loop. A
    // restart by the second Play would have put it back to zero.
    EXPECT_GT(kit_.PlayTime("wind"), 9.0);
}

TEST_F(AudioKitTest, OneShotsOverlapUpToTheVoiceLimit) {
    // No frame runs between the plays, so none of the six can have ended; what holds the count
    // down is the limit per item.
    for (int i = 0; i < 6; ++i) kit_.Play("chime");
    EXPECT_EQ(kit_.VoiceCount(), AudioKit::MAX_VOICES_PER_ITEM);
}

TEST_F(AudioKitTest, FadeOutStopsTheItemAfterTheFade) {
    kit_.Play("wind");
    Run(1.0);                                    // its 1 s fade-in is over
    EXPECT_NEAR(kit_.Gain("wind"), 0.5f, 1e-4);  // the item's volume
    kit_.Stop("wind", 1.0);
    // The fade is linear from the gain the voice had: halfway through 1 s, 0.5 has become 0.25.
    kit_.Update(0.5);
    EXPECT_TRUE(kit_.IsPlaying("wind"));
    EXPECT_NEAR(kit_.Gain("wind"), 0.25f, 1e-4);
    // 0.99 s of the 1 s fade: the voice must still be there. The next 0.02 s carry it past the end
    // and remove it.
    kit_.Update(0.49);
    EXPECT_TRUE(kit_.IsPlaying("wind"));
    kit_.Update(0.02);
    EXPECT_FALSE(kit_.IsPlaying("wind"));
}

TEST_F(AudioKitTest, StopWithoutFadeEndsAtOnce) {
    kit_.Play("chime");
    kit_.Play("wind");
    // No Update follows, so the voice has to be gone when Stop returns.
    kit_.Stop("chime");
    EXPECT_FALSE(kit_.IsPlaying("chime"));
    EXPECT_TRUE(kit_.IsPlaying("wind"));
}

TEST_F(AudioKitTest, FadeInFollowsTheFirstSubItemAndCanBeSetPerPlay) {
    ASSERT_EQ(kit_.SubItemFadeIn("wind", 0), 1.0);
    EXPECT_TRUE(kit_.SetSubItemFadeIn("wind", 0, 0.6));  // what a 0.6 s location fade does
    EXPECT_EQ(kit_.SubItemFadeIn("wind", 0), 0.6);
    kit_.Play("wind");
    // The fade begins at zero in the call to Play itself, before any frame has run.
    EXPECT_NEAR(kit_.Gain("wind"), 0.0f, 1e-4);
    kit_.Update(0.3);
    // Half of the 0.6 s fade times the item's volume of 0.5 gives 0.25. With the catalogue's 1 s
    // fade it would be 0.15.
    EXPECT_NEAR(kit_.Gain("wind"), 0.25f, 1e-4);
    kit_.Update(0.3);
    EXPECT_NEAR(kit_.Gain("wind"), 0.5f, 1e-4);
    EXPECT_FALSE(kit_.SetSubItemFadeIn("wind", 1, 1.0));  // it has one sub-item

    kit_.Play("click", 0.2);  // a fade given with the play wins over the sub-item's
    kit_.Update(0.1);
    EXPECT_NEAR(kit_.Gain("click"), 0.5f, 1e-4);
}

TEST_F(AudioKitTest, StopCategoryAffectsOnlyThatCategory) {
    kit_.Play("wind");
    kit_.Play("rain");
    kit_.Play("chime");
    kit_.PlayMusic("song");
    kit_.StopCategory("BGS", 0.5);
    // 0.3 s of the 0.5 s fade; the next frame makes it 0.6 s. The chime, 1 s long, is still
    // sounding then, so its survival shows that SE was left alone.
    kit_.Update(0.3);
    EXPECT_TRUE(kit_.IsPlaying("wind"));  // still fading
    kit_.Update(0.3);
    EXPECT_FALSE(kit_.IsPlaying("wind"));
    EXPECT_FALSE(kit_.IsPlaying("rain"));
    EXPECT_TRUE(kit_.IsPlaying("chime"));
    EXPECT_TRUE(kit_.IsPlaying("song"));
    EXPECT_EQ(kit_.CurrentMusic(), "song");
}

TEST_F(AudioKitTest, PauseHoldsTimeAndResumeContinues) {
    kit_.Play("chime");
    kit_.Play("wind");
    kit_.Update(0.4);
    kit_.PauseAll();
    EXPECT_TRUE(kit_.IsPaused());
    // Frames go on arriving during a pause, as in a running game, but must add nothing to the play
    // times.
    Run(5.0);
    EXPECT_TRUE(kit_.IsPlaying("chime"));  // held, not ended
    EXPECT_DOUBLE_EQ(kit_.PlayTime("chime"), 0.4);
    kit_.ResumeAll();
    EXPECT_FALSE(kit_.IsPaused());
    // 0.4 s before the pause and 0.5 s after it make 0.9 s of the chime's 1 s; the 0.2 s that
    // follow end it. Had the 5 s pause counted, it would have ended long before.
    kit_.Update(0.5);
    EXPECT_TRUE(kit_.IsPlaying("chime"));
    EXPECT_DOUBLE_EQ(kit_.PlayTime("chime"), 0.9);
    kit_.Update(0.2);
    EXPECT_FALSE(kit_.IsPlaying("chime"));
    EXPECT_TRUE(kit_.IsPlaying("wind"));
}

TEST_F(AudioKitTest, PauseAndResumeWithFades) {
    kit_.PlayMusic("song");
    // A pause with a fade has two stages: gains fall while IsPaused still says false, and the hold
    // begins once the fade is over.
    kit_.PauseAll(1.0);
    kit_.Update(0.5);
    EXPECT_FALSE(kit_.IsPaused());  // fading down first
    EXPECT_NEAR(kit_.Gain("song"), 0.5f, 1e-4);
    kit_.Update(0.5);
    EXPECT_TRUE(kit_.IsPaused());
    // Read after the fade has ended, since this is the position the hold must keep.
    double held = kit_.PlayTime("song");
    Run(2.0);
    EXPECT_DOUBLE_EQ(kit_.PlayTime("song"), held);
    // Playback goes on from the held place with the gain climbing from zero: 0.25 s into the 1 s
    // fade it stands at 0.25.
    kit_.ResumeAll(1.0);  // as after a hint video
    EXPECT_NEAR(kit_.Gain("song"), 0.0f, 1e-4);
    kit_.Update(0.25);
    EXPECT_NEAR(kit_.Gain("song"), 0.25f, 1e-4);
    kit_.Update(1.0);
    EXPECT_NEAR(kit_.Gain("song"), 1.0f, 1e-4);
    // A second resume must not start the fade again, or music already at full gain would drop to
    // zero.
    kit_.ResumeAll(1.0);  // not paused: nothing dips
    EXPECT_NEAR(kit_.Gain("song"), 1.0f, 1e-4);
}

TEST_F(AudioKitTest, WhilePausedNewPlaysWaitAndFadedStopsEndAtOnce) {
    kit_.Play("wind");
    kit_.PauseAll();
    // The voice is taken at once but stays at time 0 until the kit resumes, so the sound is
    // delayed and not lost.
    kit_.Play("click");
    Run(1.0);
    EXPECT_TRUE(kit_.IsPlaying("click"));
    EXPECT_DOUBLE_EQ(kit_.PlayTime("click"), 0.0);
    // Time stands still while paused, so a 2 s fade could make no headway; the voice is dropped
    // within the call.
    kit_.Stop("wind", 2.0);
    EXPECT_FALSE(kit_.IsPlaying("wind"));
    kit_.ResumeAll();
    // Longer than the click's 0.25 s, so it plays out in this frame now that time runs again.
    kit_.Update(0.3);
    EXPECT_FALSE(kit_.IsPlaying("click"));
}

TEST_F(AudioKitTest, SetCategoryVolume) {
    kit_.Play("chime");
    EXPECT_NEAR(kit_.Gain("chime"), 0.5f, 1e-4);
    kit_.SetCategoryVolume("SE", 0.5f);  // as in the third ending
    EXPECT_FLOAT_EQ(kit_.CategoryVolume("SE"), 0.5f);
    // Gain is the item's volume times its category's: 0.5 x 0.5 = 0.25. It changes with no Update
    // in between.
    EXPECT_NEAR(kit_.Gain("chime"), 0.25f, 1e-4);
    kit_.Play("click");
    EXPECT_NEAR(kit_.Gain("click"), 0.5f, 1e-4);  // new voices too
    kit_.PlayMusic("song");
    EXPECT_NEAR(kit_.Gain("song"), 1.0f, 1e-4);  // other categories untouched
    kit_.SetCategoryVolume("SE", 1.0f);
    EXPECT_NEAR(kit_.Gain("chime"), 0.5f, 1e-4);
    // Above the range the volume is held at 1, so a category can lower its items but not amplify
    // them.
    kit_.SetCategoryVolume("SE", 7.0f);
    EXPECT_FLOAT_EQ(kit_.CategoryVolume("SE"), 1.0f);
}

TEST_F(AudioKitTest, MusicSlotHoldsOneTrack) {
    kit_.PlayMusic("song");
    kit_.Update(1.0);
    kit_.PlayMusic("song");  // the same track: not restarted
    EXPECT_DOUBLE_EQ(kit_.PlayTime("song"), 1.0);
    // Given no fade, the new track ends the old one within the call.
    kit_.PlayMusic("song2");
    EXPECT_FALSE(kit_.IsPlaying("song"));
    EXPECT_EQ(kit_.CurrentMusic(), "song2");
    // The slot is empty as soon as the stop is asked for, while the voice fades on: halfway
    // through, song2 is at 0.8 x 0.5 = 0.4.
    kit_.StopMusic(2.0);
    EXPECT_EQ(kit_.CurrentMusic(), "");
    kit_.Update(1.0);
    EXPECT_TRUE(kit_.IsPlaying("song2"));
    EXPECT_NEAR(kit_.Gain("song2"), 0.4f, 1e-4);
    kit_.Update(1.0);
    EXPECT_FALSE(kit_.IsPlaying("song2"));

    kit_.PlayMusic("song", 2.0);  // with a fade-in
    kit_.Update(1.0);
    EXPECT_NEAR(kit_.Gain("song"), 0.5f, 1e-4);
    // The slot must follow the voice it refers to, even when the stop does not come through
    // StopMusic.
    kit_.Stop("song", 0.5);  // stopping the item by name empties the slot too
    EXPECT_EQ(kit_.CurrentMusic(), "");
}

TEST_F(AudioKitTest, MusicItemPlayedByNameIsTheSameVoice) {
    kit_.Play("song");  // as the ending plays "title"
    // Takes the running voice into the music slot instead of starting a second one. Without that,
    // the StopMusic below would not reach the voice that Play began.
    kit_.PlayMusic("song");
    EXPECT_EQ(kit_.VoiceCount(), 1);
    kit_.StopMusic(0.5);
    kit_.Update(0.6);
    EXPECT_FALSE(kit_.IsPlaying("song"));
}

TEST_F(AudioKitTest, SubItemsAreTakenInTurn) {
    kit_.Play("multi");  // short.wav, 0.5 s
    // 0.6 s tells the two files apart: it is past the end of short.wav and well within long.wav.
    kit_.Update(0.6);
    EXPECT_FALSE(kit_.IsPlaying("multi"));
    kit_.Play("multi");  // long.wav, 1.5 s
    kit_.Update(0.6);
    EXPECT_TRUE(kit_.IsPlaying("multi"));
}

TEST_F(AudioKitTest, UnknownNamesAreLoggedOnceAndIgnored) {
    kit_.Play("nope");
    kit_.Play("nope", 1.0);
    kit_.Stop("nope", 1.0);
    EXPECT_FALSE(kit_.IsPlaying("nope"));
    kit_.PlayMusic("nope");
    kit_.StopMusic(1.0);
    // Category names are matched by exact case: the catalogue's is BGS, so this one is unknown and
    // gets a warning.
    kit_.StopCategory("Bgs", 1.0);
    kit_.SetCategoryVolume("voice", 0.5f);
    EXPECT_FALSE(kit_.SetSubItemFadeIn("nope", 0, 1.0));
    kit_.Update(0.1);
    EXPECT_EQ(kit_.VoiceCount(), 0);
    int about_nope = 0;
    // Searching with the quotes included finds the name as the log writes it. Each matching
    // warning adds one, so the several calls above must have logged a single line between them.
    for (const auto& w : warnings_) about_nope += w.find("\"nope\"") != std::string::npos;
    EXPECT_EQ(about_nope, 1);
    bool about_category = false;
    for (const auto& w : warnings_) about_category |= w.find("\"Bgs\"") != std::string::npos;
    EXPECT_TRUE(about_category);
}

TEST_F(AudioKitTest, MissingSoundFileStillBehaves) {
    std::ofstream(dir_ / "ghost.txt") << "[items]\nghost SE once 1 missing.wav\n"
                                         "haunt BGS loop 1 missing.wav\n";
    // A second load replaces the fixture catalogue. A file that is not there makes a warning, not
    // a failed load, so the rest of the catalogue stays usable.
    ASSERT_TRUE(kit_.LoadCatalogue(dir_ / "ghost.txt", dir_));
    bool logged = false;
    for (const auto& w : warnings_) logged |= w.find("missing.wav") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(kit_.Exists("ghost"));
    kit_.Play("ghost");  // a one-shot of no length ends on the next frame
    kit_.Play("haunt");  // a loop plays on, silently
    kit_.Update(0.02);
    EXPECT_FALSE(kit_.IsPlaying("ghost"));
    EXPECT_TRUE(kit_.IsPlaying("haunt"));
}

TEST_F(AudioKitTest, OddFrameTimesAreIgnored) {
    kit_.Play("click");
    kit_.Update(-1.0);
    kit_.Update(0.0);
    // NaN compares false with everything, so a plain test for dt <= 0 would let it through, and
    // one such frame would turn the play time into NaN for good.
    kit_.Update(std::nan(""));
    EXPECT_DOUBLE_EQ(kit_.PlayTime("click"), 0.0);
}

TEST_F(AudioKitTest, ChannelPlaysAClipByName) {
    // Clips are listed in the order of the catalogue, not sorted: tap comes before ding.
    EXPECT_EQ(kit_.BundleClips("se"), (std::vector<std::string>{"tap", "ding"}));
    EXPECT_EQ(kit_.BundleClips("bgm"), (std::vector<std::string>{"theme"}));
    auto ch = kit_.CreateChannel();
    EXPECT_FALSE(ch->HasClip());
    ch->Play();  // nothing without a clip
    EXPECT_FALSE(ch->IsPlaying());
    ch->SetClip("tap");
    EXPECT_DOUBLE_EQ(ch->ClipLength(), 0.25);
    ch->SetVolume(0.5f);
    ch->Play();
    EXPECT_TRUE(ch->IsPlaying());
    kit_.Update(0.2);
    EXPECT_DOUBLE_EQ(ch->Time(), 0.2);
    // 0.3 s in all, past the 0.25 s of click.wav.
    kit_.Update(0.1);
    EXPECT_FALSE(ch->IsPlaying());
    EXPECT_EQ(ch->Clip(), "tap");  // a finished clip stays on the channel
    // An unknown name empties the channel; the earlier clip is not kept in its place.
    ch->SetClip("nope");
    EXPECT_FALSE(ch->HasClip());
}

TEST_F(AudioKitTest, ChannelLoopsPausesAndIsNotPausedByTheKit) {
    auto ch = kit_.CreateChannel();
    ch->SetClip("theme");
    ch->SetLoop(true);
    ch->Play();
    // Time on a channel is the position within the clip, so 7 s in a 3 s loop read as 1 s. The
    // kit's PlayTime differs here: it gives the total.
    Run(7.0, 0.5);
    EXPECT_TRUE(ch->IsPlaying());
    EXPECT_NEAR(ch->Time(), 1.0, 1e-9);  // 7 s into a 3 s loop
    ch->Pause();
    EXPECT_FALSE(ch->IsPlaying());  // like the engine's audio source
    EXPECT_TRUE(ch->IsPaused());
    kit_.Update(1.0);
    EXPECT_NEAR(ch->Time(), 1.0, 1e-9);
    ch->UnPause();
    kit_.Update(0.5);
    EXPECT_NEAR(ch->Time(), 1.5, 1e-9);
    kit_.PauseAll();
    kit_.Update(0.5);
    EXPECT_TRUE(ch->IsPlaying());  // the sound manager pauses its own channels
    ch->SetLoop(false);
    // The channel ran on through the kit's pause and stands at 2.0 s. With looping switched off
    // during play, 1.5 s more take it past the clip's 3 s, and it ends there instead of wrapping.
    kit_.Update(1.5);
    EXPECT_FALSE(ch->IsPlaying());
    ch->Stop();
    EXPECT_DOUBLE_EQ(ch->Time(), 0.0);
}

TEST_F(AudioKitTest, ChannelOutlivingItsKitIsHarmless) {
    // Declared outside the block, so the kit is destroyed while the channel is still in use.
    std::unique_ptr<AudioChannel> ch;
    {
        AudioKit kit;
        std::string error;
        ASSERT_TRUE(kit.LoadCatalogue(dir_ / "catalogue.txt", dir_, &error)) << error;
        ch = kit.CreateChannel();
        ch->SetClip("ding");
        ch->Play();
    }
    // The clip was playing when the kit went. These calls must cope with a kit that no longer
    // exists; reaching the end of the test is the whole check.
    ch->Play();
    ch->SetVolume(0.3f);
    ch->Stop();
    SUCCEED();
}

// A backend that records what the kit asks of it.
class RecordingBackend : public platform::AudioBackend {
public:
    // Keeps a pointer to the caller's list, which must therefore outlive the kit that owns this
    // backend.
    explicit RecordingBackend(std::vector<std::string>* log) : log_(log) {}
    const char* Name() const override { return "recording"; }
    // Writes the bare file name, because the temp folder differs from run to run. The gain is left
    // out, as are later gain changes, so that the expected lists hold just starts, pauses, resumes
    // and stops.
    void Start(int voice, const fs::path& file, bool loop, float) override {
        log_->push_back("start " + std::to_string(voice) + " " + file.filename().string() +
                        (loop ? " loop" : ""));
    }
    void SetGain(int, float) override {}
    void Pause(int voice) override { log_->push_back("pause " + std::to_string(voice)); }
    void Resume(int voice) override { log_->push_back("resume " + std::to_string(voice)); }
    void Stop(int voice) override { log_->push_back("stop " + std::to_string(voice)); }

private:
    std::vector<std::string>* log_;
};

TEST_F(AudioKitTest, BackendIsToldWhatTheKitDecides) {
    // Declared before the kit and so destroyed after it: the backend can still write here while
    // the kit is being torn down.
    std::vector<std::string> log;
    AudioKit kit(std::make_unique<RecordingBackend>(&log));
    kit.LoadCatalogue(dir_ / "catalogue.txt", dir_);
    kit.Play("click");
    kit.Play("wind");
    kit.PauseAll();
    kit.ResumeAll();
    // Voices are numbered from 1 in the order they begin. A sound that plays through gets a stop
    // of its own, as 0.3 s is past the click's 0.25 s; the looping wind gets none.
    kit.Update(0.3);  // the click has played through
    EXPECT_EQ(log,
              (std::vector<std::string>{"start 1 click.wav", "start 2 wind.wav loop", "pause 1",
                                        "pause 2", "resume 1", "resume 2", "stop 1"}));
}

TEST_F(AudioKitTest, OpenWithoutDeviceUsesTheSilentBackend) {
    AudioKit kit;
    AudioKit::Options options;
    // Asks for silence by name, so no sound card is needed and Open still has to load the
    // catalogue and keep the sound folder.
    options.device = "none";
    options.catalogue = dir_ / "catalogue.txt";
    options.sound_dir = dir_;
    std::string error;
    ASSERT_TRUE(kit.Open(options, &error)) << error;
    EXPECT_STREQ(kit.BackendName(), "none");
    EXPECT_TRUE(kit.Exists("wind"));
    EXPECT_EQ(kit.SoundDir(), dir_);
}

// The window opens the sound device on a thread of its own once its first frame is shown; the
// kit plays silently until then and hands over to the device what should still be heard.
TEST_F(AudioKitTest, ADeviceOpenedInTheBackgroundTakesOverLoopsAndFreshSounds) {
    std::vector<std::string> log;
    // Atomic because the opener can run on another thread while this test reads the count.
    std::atomic<int> opened{0};
    AudioKit kit;
    AudioKit::Options options;
    options.catalogue = dir_ / "catalogue.txt";
    options.sound_dir = dir_;
    options.open_in_background = true;
    // Stands in for the real device. It captures locals by reference, which works because they are
    // declared before the kit and outlive it.
    options.open_device = [&](std::string*) -> std::unique_ptr<platform::AudioBackend> {
        ++opened;
        return std::make_unique<RecordingBackend>(&log);
    };
    ASSERT_TRUE(kit.Open(options));
    EXPECT_STREQ(kit.BackendName(), "none");
    kit.Play("wind");   // a loop
    kit.Play("chime");  // a one-shot begun long before the device is there
    // Leaves the chime halfway through its 1 s: still playing on the silent kit, yet too old to be
    // handed over, since starting it now would be heard late.
    kit.Update(0.5);
    kit.Play("click");  // one begun a moment before
    EXPECT_EQ(opened.load(), 0) << "opened before it was asked to";
    kit.StartDeviceOpen();
    kit.StartDeviceOpen();  // once only
    // Waits about 5 s at the least before giving up. The steps of kit time are tiny on purpose:
    // 5000 of them make 0.05 s, so the 0.25 s click can neither end nor grow old while the device
    // opens.
    for (int i = 0; i < 5000 && std::string(kit.BackendName()) == "none"; ++i) {
        ::usleep(1000);
        kit.Update(1e-5);
    }
    ASSERT_STREQ(kit.BackendName(), "recording");
    EXPECT_EQ(opened.load(), 1);
    // Voices keep the numbers they got while the kit was silent. The chime was voice 2, and it is
    // missing here because it was not handed over.
    EXPECT_EQ(log, (std::vector<std::string>{"start 1 wind.wav loop", "start 3 click.wav"}));
    kit.Play("chime");
    EXPECT_EQ(log.back(), "start 4 chime.wav");
}

TEST_F(AudioKitTest, ADeviceThatFailsToOpenInTheBackgroundLeavesTheKitSilent) {
    AudioKit kit;
    AudioKit::Options options;
    options.catalogue = dir_ / "catalogue.txt";
    options.sound_dir = dir_;
    options.open_in_background = true;
    // The reason goes out through the pointer and a null backend means failure; the kit puts that
    // reason into its warning.
    options.open_device = [](std::string* why) -> std::unique_ptr<platform::AudioBackend> {
        *why = "no card here";
        return nullptr;
    };
    ASSERT_TRUE(kit.Open(options));
    kit.StartDeviceOpen();
    auto said = [&] {
        return std::any_of(warnings_.begin(), warnings_.end(), [](const std::string& w) {
            return w.find("no sound device (no card here)") != std::string::npos;
        });
    };
    // Waits for the warning and not for the backend's name, which is "none" both before and after
    // the failure.
    for (int i = 0; i < 5000 && !said(); ++i) {
        ::usleep(1000);
        kit.Update(0.01);
    }
    EXPECT_TRUE(said());
    EXPECT_STREQ(kit.BackendName(), "none");
    // The kit keeps its books without a device, so game code that asks whether a sound is playing
    // gets the usual answers.
    kit.Play("click");
    EXPECT_TRUE(kit.IsPlaying("click"));
}

TEST_F(AudioKitTest, NextChangeSaysWhenTheKitChangesByItself) {
    const double INF = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(AudioKit&)> set_up;
        // Seconds until something changes without a call: infinity if nothing will, 0 while a fade
        // alters the gain from frame to frame.
        double next;
    };
    // The plain loop is rain, because wind brings a 1 s fade-in from the catalogue and would give
    // 0. The one-shot has 0.25 - 0.1 = 0.15 s left. A paused one-shot counts as infinity, since
    // its time does not move until someone resumes it.
    const Case cases[] = {
        {"nothing playing", [](AudioKit&) {}, INF},
        {"a loop", [](AudioKit& k) { k.Play("rain"); }, INF},
        {"a one-shot: its end",
         [](AudioKit& k) {
             k.Play("click");
             k.Update(0.1);
         },
         0.15},
        {"a fade in", [](AudioKit& k) { k.Play("wind", 1.0); }, 0},
        {"music fading out",
         [](AudioKit& k) {
             k.PlayMusic("song");
             k.StopMusic(1.0);
         },
         0},
        {"everything pausing with a fade",
         [](AudioKit& k) {
             k.Play("wind");
             k.PauseAll(0.5);
         },
         0},
        {"a paused one-shot",
         [](AudioKit& k) {
             k.Play("click");
             k.PauseAll();
         },
         INF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioKit kit;
        ASSERT_TRUE(kit.LoadCatalogue(dir_ / "catalogue.txt", dir_));
        c.set_up(kit);
        // Infinity gets a check of its own, as the difference of two infinities is NaN and has no
        // distance to compare.
        if (std::isinf(c.next))
            EXPECT_TRUE(std::isinf(kit.NextChangeIn())) << kit.NextChangeIn();
        else
            EXPECT_NEAR(kit.NextChangeIn(), c.next, 1e-9);
    }
    // A channel's clip that does not loop ends by itself.
    auto channel = kit_.CreateChannel();
    // Clip ding is chime.wav, 1 s long, so 0.75 s remain after a quarter of a second. This part
    // uses the fixture's kit, where nothing else is playing.
    channel->SetClip("ding");
    channel->Play();
    kit_.Update(0.25);
    EXPECT_NEAR(kit_.NextChangeIn(), 0.75, 1e-9);
    channel->SetLoop(true);
    channel->Play();
    EXPECT_TRUE(std::isinf(kit_.NextChangeIn()));
}

// A frame that changes what is heard counts as a change of the frame; a channel told the
// volume it has (the sound manager does so every frame) changes nothing.
TEST_F(AudioKitTest, OutputChangesCountOnlyWhatTheBackendIsToldAnew) {
    auto channel = kit_.CreateChannel();
    channel->SetClip("theme");
    channel->SetLoop(true);
    // Read after the clip and loop flag are set, so that what follows measures Play alone.
    uint64_t before = kit_.OutputChanges();
    channel->Play();
    EXPECT_GT(kit_.OutputChanges(), before);
    before = kit_.OutputChanges();
    // Ten frames of a loop at a steady volume: position moves on, but the backend has nothing new
    // to hear about and the count must stand still.
    for (int i = 0; i < 10; ++i) {
        channel->SetVolume(1.0f);
        channel->SetMute(false);
        kit_.Update(1.0 / 60);
    }
    EXPECT_EQ(kit_.OutputChanges(), before);
    channel->SetVolume(0.5f);
    EXPECT_EQ(kit_.OutputChanges(), before + 1);
    kit_.Play("wind", 1.0);  // a fade in: every frame a new gain
    // Taken after Play so the start itself is not counted. The channel holds its volume, so the
    // two frames below add one change each, from the fading wind.
    before = kit_.OutputChanges();
    kit_.Update(0.1);
    kit_.Update(0.1);
    EXPECT_EQ(kit_.OutputChanges(), before + 2);
}

TEST(AudioKitDefaults, SoundDirIsNextToTheExecutablesFolder) {
    fs::path exe = fs::read_symlink("/proc/self/exe");
    // Two steps up from the program file: a test at /x/bin/test looks for its sounds in /x/sounds.
    EXPECT_EQ(AudioKit::DefaultSoundDir(), exe.parent_path().parent_path() / "sounds");
}

// ------------------------------------------------------------------------------ SDL_mixer

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // Copied into a string because the pointer from getenv may no longer hold once setenv has
        // run.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // An unset variable is removed again and not left behind as an empty string, which other
        // code could tell apart.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // A bare pointer, so the name has to outlive this object; the callers here pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Writes a 16-bit mono WAV with an audible sine, so that the rendered output can be told from
// silence. Half a second makes 11025 samples, or 22050 bytes of data.
void WriteToneWav(const fs::path& path, double seconds) {
    const int rate = 22050;
    auto samples = static_cast<uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    // Puts out the low byte first, the order WAV needs, whatever the byte order of the machine.
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    out << "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus the
    // samples, so 22086 for half a second.
    put(36 + samples * 2, 4);
    out << "WAVEfmt ";
    // The format block: 16 bytes long, plain PCM, one channel, the sample rate, bytes per second,
    // 2 bytes per frame and 16 bits per sample.
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    out << "data";
    put(samples * 2, 4);
    for (uint32_t i = 0; i < samples; ++i) {
        // Goes through a signed type first, since converting a negative floating-point value
        // straight to an unsigned one is undefined.
        put(static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(i * 0.1))), 2);
    }
}

// SDL's "disk" driver renders the mix into a file: the SDL backend really plays what the kit says.
TEST_F(AudioKitTest, SdlBackendRendersThroughTheDiskDriver) {
    fs::path raw = dir_ / "out.raw";
    // These settings must be in place before the backend opens, and they are put back when the
    // test ends, also when it is skipped.
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", raw.string());
    ScopedEnv delay("SDL_DISKAUDIODELAY", "1");
    WriteToneWav(dir_ / "tone.wav", 0.5);
    std::ofstream(dir_ / "tone.txt") << "[items]\ntone SE once 1 tone.wav\n";
    {
        std::string why;
        auto backend = platform::SdlAudioBackend::Open(&why);
        if (!backend) GTEST_SKIP() << "SDL disk driver not available: " << why;
        AudioKit kit(std::move(backend));
        ASSERT_TRUE(kit.LoadCatalogue(dir_ / "tone.txt", dir_));
        EXPECT_STREQ(kit.BackendName(), "sdl");
        kit.Play("tone");
        kit.PauseAll();
        kit.ResumeAll();
        // Sleeps as long as the kit advances, so SDL has real time to mix what the kit believes it
        // is playing. Thirty frames allow 0.6 s for the 0.5 s tone.
        for (int i = 0; i < 30 && kit.IsPlaying("tone"); ++i) {
            ::usleep(20000);
            kit.Update(0.02);
        }
        EXPECT_FALSE(kit.IsPlaying("tone"));
    }
    // Opened after the block has destroyed the kit and with it the backend, so SDL is no longer
    // being driven while the file is read.
    std::ifstream in(raw, std::ios::binary);
    ASSERT_TRUE(in) << raw;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int loud = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Joins two bytes, low one first. Without the unsigned casts, a byte of 0x80 or more would
        // extend its sign over the other half.
        auto v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                      (static_cast<uint8_t>(bytes[i + 1]) << 8));
        // The tone peaks at 12000, so about nine in ten of its 11025 samples pass 2000. The limit
        // of 1000 leaves ample room for sound lost at the start or end.
        loud += std::abs(v) > 2000;
    }
    EXPECT_GT(loud, 1000) << bytes.size() << " bytes rendered";
}

TEST_F(AudioKitTest, AutoFallsBackToSilentWhenTheDeviceCannotOpen) {
    // SDL knows no driver of this name, so opening fails on machines with and without a sound
    // card.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    AudioKit kit;
    AudioKit::Options options;
    options.device = "auto";
    options.catalogue = dir_ / "catalogue.txt";
    options.sound_dir = dir_;
    // With "auto", a device that does not open is no error: Open still succeeds and the log
    // carries the reason.
    ASSERT_TRUE(kit.Open(options));
    EXPECT_STREQ(kit.BackendName(), "none");
    bool logged = false;
    for (const auto& w : warnings_) logged |= w.find("no sound device") != std::string::npos;
    EXPECT_TRUE(logged);
    kit.Play("click");
    kit.Update(0.3);
    EXPECT_FALSE(kit.IsPlaying("click"));
}

// ------------------------------------------------------------------------------ parse errors

std::string ParseError(const std::string& text) {
    std::string error;
    auto c = AudioCatalogue::Parse(text, "cat.txt", &error);
    // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns nothing.
    EXPECT_FALSE(c.has_value()) << text;
    return error;
}

TEST(AudioCatalogueParse, ErrorsNameTheFileAndLine) {
    const std::string head = "# comment\n[items]\n";
    struct Case {
        std::string line;
        std::string says;
    } cases[] = {
        {"a SE once", "an item needs"},
        {"a Se once 1 a.wav", "unknown category \"Se\""},
        {"a SE twice 1 a.wav", "loop flag \"twice\""},
        {"a SE once 1.5 a.wav", "volume \"1.5\""},
        {"a SE once loud a.wav", "volume \"loud\""},
        {"a SE once 1 a.mp3", "plain .wav file name"},
        {"a SE once 1 ../a.wav", "plain .wav file name"},
        {"a SE once 1 a.wav:-1", "fade-in"},
        {"a SE once 1 a.wav:soon", "fade-in"},
        {"[things]", "unknown section [things]"},
    };
    for (const auto& c : cases) {
        std::string error = ParseError(head + c.line + "\n");
        // With a start position of 0, rfind can match nowhere else, so this asks whether the
        // message begins with the file and line.
        EXPECT_EQ(error.rfind("cat.txt:3: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    EXPECT_EQ(ParseError("a SE once 1 a.wav\n").rfind("cat.txt:1: line outside a section", 0), 0u);
    EXPECT_EQ(ParseError(head + "a SE once 1 a.wav\n\na BGS loop 1 b.wav\n")
                  .rfind("cat.txt:5: duplicate item \"a\"", 0),
              0u);
    EXPECT_EQ(ParseError("[clips]\nmusic x x.wav\n").rfind("cat.txt:2: unknown bundle", 0), 0u);
    // Clip names are unique across bundles, so x in bgm clashes with x in se. A channel is given a
    // clip name with no bundle and could not choose between them.
    EXPECT_EQ(
        ParseError("[clips]\nse x x.wav\nbgm x y.wav\n").rfind("cat.txt:3: duplicate clip", 0), 0u);
}

TEST(AudioCatalogueParse, ReadsItemsSubItemsAndClips) {
    std::string error;
    // Mixes what an edited file may contain: a UTF-8 byte order mark before the first section, a
    // tab between fields, both kinds of line ending and a name outside ASCII.
    auto c = AudioCatalogue::Parse(
        "\xEF\xBB\xBF[items]\r\nbgs_x\tBGS loop 0.25 a.wav:0.5 b.wav\r\n\xE3\x83\x9C SE once 1 "
        "c.wav\n"
        "[clips]\nse c c.wav\n",
        "cat.txt", &error);
    ASSERT_TRUE(c) << error;
    ASSERT_EQ(c->items.size(), 2u);
    const auto& x = c->items[0];
    EXPECT_EQ(x.name, "bgs_x");
    EXPECT_EQ(x.category, platform::AudioCategory::BGS);
    EXPECT_TRUE(x.loop);
    EXPECT_FLOAT_EQ(x.volume, 0.25f);
    ASSERT_EQ(x.sub_items.size(), 2u);
    EXPECT_EQ(x.sub_items[0].file, "a.wav");
    EXPECT_DOUBLE_EQ(x.sub_items[0].fade_in, 0.5);
    // A file with no colon has no fade-in; the value of the file before it is not carried over.
    EXPECT_DOUBLE_EQ(x.sub_items[1].fade_in, 0.0);
    EXPECT_EQ(c->items[1].name, "\xE3\x83\x9C");
    // Files come in order of first use and without repeats: c.wav is named by an item and by a
    // clip but listed once.
    EXPECT_EQ(c->Files(), (std::vector<std::string>{"a.wav", "b.wav", "c.wav"}));
    EXPECT_EQ(c->BundleClips("se"), std::vector<std::string>{"c"});
}

TEST_F(AudioKitTest, LoadErrorNamesThePathAndLine) {
    std::ofstream(dir_ / "bad.txt") << "[items]\nok SE once 1 click.wav\nbad SE once\n";
    AudioKit kit;
    std::string error;
    EXPECT_FALSE(kit.LoadCatalogue(dir_ / "bad.txt", dir_, &error));
    EXPECT_EQ(error.rfind((dir_ / "bad.txt").string() + ":3: ", 0), 0u) << error;
    EXPECT_FALSE(kit.Exists("ok"));  // never half loaded
    kit.Play("ok");                  // and still harmless
}

// --check-assets reads the catalogue the kit would load and names the bad line's file and line.
TEST_F(AudioKitTest, AssetCheckNamesTheCataloguesBadLine) {
    const fs::path catalogue = dir_ / "assets" / "audio" / "catalogue.txt";
    fs::create_directories(catalogue.parent_path());
    std::ofstream(catalogue) << "[items]\nok SE once 1 click.wav\n\nbad SE sometimes 1 b.wav\n";
    // The assets folder is a setting of the whole process. It is put back before the comparison
    // below, so a failure here cannot send later tests to a folder that is gone.
    const fs::path saved = platform::Paths::AssetsDir();
    platform::Paths::SetAssetsDir(dir_ / "assets");
    platform::Engine engine;
    std::vector<std::string> problems;
    for (const auto& p : platform::AssetCheck::RunAll(engine))
        if (p.find("catalogue.txt") != std::string::npos) problems.push_back(p);
    platform::Paths::SetAssetsDir(saved);
    EXPECT_EQ(problems,
              std::vector<std::string>{catalogue.string() +
                                       ":4: loop flag \"sometimes\" must be loop or once"});
}

// ------------------------------------------------------------------------------ the real catalogue

std::string EnvOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    // A variable set to an empty string counts as unset, so the fallback is used.
    return v && *v ? v : fallback;
}

// Every audio item name the game asks of the audio kit: the items played by name, the ambient
// loops by location, the music tracks, the open/close sounds of the shared world and the sounds
// the stages play.
const std::vector<std::string>& PlayedItemNames() {
    // Built on the first call and then shared by reference. Some names, such as "title", stand in
    // two groups; the tests look up or play them twice, which does no harm.
    static const std::vector<std::string> names = {
        // Music tracks.
        "stage",
        "opening",
        "title",
        "title_02",
        "ending_02",
        "bgs",
        // Ambient loops.
        "bgs_forest",
        "bgs_fall",
        "bgs_river",
        "bgs_cave",
        "bgs_cave2",
        "bgs_space",
        // The items played by name, with "open_01" to "open_08" and "ship_01" to
        // "ship_04" spelt out.
        "beam_01",
        "break_01",
        "break_03",
        "btn",
        "btn_cancel",
        "btn_clear",
        "btn_close",
        "btn_hint",
        "btn_item",
        "btn_menu",
        "btn_move_long",
        "btn_start",
        "btn_tap",
        "btn_title",
        "change_01",
        "charge_01",
        "clean_01",
        "cleaner_01",
        "cleaner_02",
        "conect_01",
        "crash_01",
        "ctrl_01",
        "cut_01",
        "drawer_01",
        "drop_01",
        "ending",
        "ending_02",
        "fire_01",
        "gasa_01",
        "gasa_02",
        "gear_01",
        "hammer_01",
        "hammer_02",
        "hammer_03",
        "hungry_01",
        "input_01",
        "input_03",
        "input_04",
        "item_get",
        "knife_01",
        "lever_01",
        "metal_put",
        "noise_01",
        "open",
        "open_01",
        "open_02",
        "open_03",
        "open_04",
        "open_05",
        "open_06",
        "open_07",
        "open_08",
        "opening_02",
        "paper_01",
        "pen_01",
        "pickel_01",
        "pickel_02",
        "repair_01",
        "rub_01",
        "set_01",
        "set_02",
        "sharpener_01",
        "ship_01",
        "ship_02",
        "ship_03",
        "ship_04",
        "shovel_01",
        "sign_01",
        "sign_02",
        "stage_clear",
        "steam_01",
        "title",
        "trolley_01",
        "unlock_01",
        "unlock_02",
        "upscreen",
        "\xE3\x83\x9C\xE3\x82\xBF\xE3\x83\xB3" /* ボタン */,
    };
    return names;
}

// The sound manager's own effect names (the app's effect shortcuts), clips of its "se" bundle.
const std::vector<std::string> SOUND_MANAGER_CLIPS = {"hako_open", "hako_open2", "pura_btn",
                                                      "serif_tap", "keyboard1",  "stage10_err"};

AudioCatalogue RealCatalogue() {
    std::string error;
    // The environment variable wins over the path built into the program, so the tests can be
    // pointed at another source folder.
    auto c = AudioCatalogue::LoadFile(
        fs::path(EnvOr("ESCAPE_SOURCE_DIR", ESCAPE_SOURCE_DIR)) / "assets/audio/catalogue.txt",
        &error);
    EXPECT_TRUE(c) << error;
    // After a failed load the caller gets an empty catalogue and fails on the names it misses,
    // instead of reading an empty optional.
    return c.value_or(AudioCatalogue{});
}

TEST(AudioCatalogueCoverage, EveryPlayedNameIsAnItem) {
    AudioCatalogue c = RealCatalogue();
    for (const auto& name : PlayedItemNames()) EXPECT_NE(c.FindItem(name), nullptr) << name;
    for (const auto& name : SOUND_MANAGER_CLIPS) {
        const auto* clip = c.FindClip(name);
        // ASSERT, since the next line reads through the pointer.
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip->bundle, "se") << name;
    }
    EXPECT_FALSE(c.BundleClips("bgm").empty());
    for (const char* name :
         {"bgs_forest", "bgs_fall", "bgs_river", "bgs_cave", "bgs_cave2", "bgs_space"}) {
        const auto* item = c.FindItem(name);
        ASSERT_NE(item, nullptr);
        // Both properties matter: the category decides which StopCategory call reaches the loop,
        // and without the loop flag the ambience would end after one pass.
        EXPECT_EQ(item->category, platform::AudioCategory::BGS) << name;
        EXPECT_TRUE(item->loop) << name;
    }
    for (const char* name : {"stage", "opening", "title", "title_02", "ending", "ending_02"}) {
        EXPECT_EQ(c.FindItem(name)->category, platform::AudioCategory::Music) << name;
    }
}

TEST(AudioCatalogueCoverage, EveryFileWasGeneratedByTheBuild) {
    AudioCatalogue c = RealCatalogue();
    fs::path sounds = fs::path(EnvOr("ESCAPE_BIN_DIR", ESCAPE_BIN_DIR)) / ".." / "sounds";
    AudioKit kit;
    // Hands over the catalogue already parsed, so the kit and the loops below work from the same
    // items.
    kit.SetCatalogue(c, sounds);
    for (const auto& file : c.Files()) {
        EXPECT_GT(kit.FileLength(file), 0.0) << (sounds / file) << " missing or empty";
    }
    for (const auto& item : c.items) {
        // Only the first file of an item is measured here. Music must last 10 to 20 s and other
        // one-shots at most 5 s; loops outside the music category have no bound.
        double len = kit.FileLength(item.sub_items[0].file);
        if (item.category == platform::AudioCategory::Music) {
            EXPECT_GE(len, 10.0) << item.name;
            EXPECT_LE(len, 20.0) << item.name;
        } else if (!item.loop) {
            EXPECT_LE(len, 5.0) << item.name;
        }
    }
    // Every name of the game, played through the real catalogue, behaves.
    for (const auto& name : PlayedItemNames()) {
        // Stopped again straight away, so voices do not pile up. No frame runs in between, which
        // means even a very short sound must still be playing at the check.
        kit.Play(name);
        EXPECT_TRUE(kit.IsPlaying(name)) << name;
        kit.Stop(name);
    }
}

}  // namespace

// --- The player's volumes ---------------------------------------------------------------------

class GainBackend : public platform::AudioBackend {
public:
    // Keeps the latest gain per voice number in the caller's map, whether it came with the start
    // or later, and drops the entry when the voice stops.
    explicit GainBackend(std::map<int, float>* gains) : gains_(gains) {}
    const char* Name() const override { return "gains"; }
    void Start(int voice, const fs::path&, bool, float gain) override { (*gains_)[voice] = gain; }
    void SetGain(int voice, float gain) override { (*gains_)[voice] = gain; }
    void Pause(int) override {}
    void Resume(int) override {}
    void Stop(int voice) override { gains_->erase(voice); }

private:
    std::map<int, float>* gains_;
};

TEST_F(AudioKitTest, PlayerVolumesAreFactorsTheGamesCategoryVolumesNeverOverwrite) {
    std::map<int, float> gains;
    AudioKit kit(std::make_unique<GainBackend>(&gains));
    ASSERT_TRUE(kit.LoadCatalogue(dir_ / "catalogue.txt", dir_));
    kit.SetPlayerVolume(platform::PlayerVolume::Effects, 0.4f);
    kit.SetPlayerVolume(platform::PlayerVolume::Music, 0.5f);
    // Items and channels draw voice numbers from one count in the order they begin: click 1, rain
    // 2, song 3, then the two channels 4 and 5. The indices into gains below depend on this order.
    kit.Play("click");  // SE
    kit.Play("rain");   // BGS: an effect too
    kit.PlayMusic("song");
    auto channel = kit.CreateChannel();  // the sound manager's effect channel
    channel->SetClip("tap");
    channel->SetVolume(0.5f);
    channel->Play();
    auto music = kit.CreateChannel();
    // A channel belongs to the effects unless told otherwise, as the one above shows; this call
    // moves it under the music volume.
    music->SetPlayerGroup(platform::PlayerVolume::Music);
    music->SetClip("theme");
    music->Play();
    EXPECT_NEAR(kit.Gain("click"), 0.4f, 1e-4);
    EXPECT_NEAR(kit.Gain("rain"), 0.4f, 1e-4);
    EXPECT_NEAR(kit.Gain("song"), 0.5f, 1e-4);
    // An absent voice reads as 0 from the map, so this also fails if the channel was not started.
    EXPECT_NEAR(gains[4], 0.2f, 1e-4) << "effect channel: its own 0.5 x the player's 0.4";
    EXPECT_NEAR(gains[5], 0.5f, 1e-4) << "music channel";

    // An ending lowers the effects and restores them: the player's choice outlives both.
    kit.SetCategoryVolume("SE", 0.5f);
    // Three factors now: item 1.0, category 0.5 and player 0.4 make 0.2. Keeping the player's
    // apart lets the next call return to 0.4 and not to 1.
    EXPECT_NEAR(kit.Gain("click"), 0.2f, 1e-4);
    kit.SetCategoryVolume("SE", 1.0f);
    EXPECT_NEAR(kit.Gain("click"), 0.4f, 1e-4);
    EXPECT_FLOAT_EQ(kit.GetPlayerVolume(platform::PlayerVolume::Effects), 0.4f);

    // A change of the player's applies at once to what plays, channels included.
    kit.SetPlayerVolume(platform::PlayerVolume::Effects, 1.0f);
    // The frame passes the new gains to the backend. It is short enough for the 0.25 s click to be
    // still playing as voice 1.
    kit.Update(0.01);
    EXPECT_NEAR(gains[1], 1.0f, 1e-4);
    EXPECT_NEAR(gains[4], 0.5f, 1e-4);
    EXPECT_NEAR(gains[3], 0.5f, 1e-4) << "the music is not an effect";
    kit.SetPlayerVolume(platform::PlayerVolume::Music, 0.0f);
    kit.Update(0.01);
    EXPECT_NEAR(gains[3], 0.0f, 1e-4);
    EXPECT_NEAR(gains[5], 0.0f, 1e-4);
    // Below the range the volume is held at 0, so a negative value cannot become a negative gain.
    kit.SetPlayerVolume(platform::PlayerVolume::Music, -3.0f);
    EXPECT_FLOAT_EQ(kit.GetPlayerVolume(platform::PlayerVolume::Music), 0.0f);
}
