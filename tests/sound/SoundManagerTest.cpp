// The sound manager on the headless engine, with the audio kit's silent backend opened on a
// small fixture catalogue (tiny WAV files in a temp folder): creation, bundle loading, the
// effect queue, music fades, pause and resume, waiting music requests and the volume table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/AudioKit.h"
#include "sound/SoundManager.h"
#include "support/EngineFixture.h"
#include "support/WavFile.h"

namespace fs = std::filesystem;
using platform::AudioChannel;
using sound::SoundManager;

namespace {

using testing_support::WriteWav;

// More effects than channels, so the queue can be made to overflow.
constexpr int MANY = SoundManager::SE_CHANNEL_NUM + 2;

// The one place that forms these names, so that the catalogue written in SetUp() and the requests
// in the tests agree.
std::string Many(int i) {
    return "fx" + std::to_string(i);
}

}  // namespace

// Each test writes its own catalogue and sound files, so lengths and clip order are known here and
// do not depend on the game's assets. The manager itself is not created in SetUp(), because
// several tests look at it before its first frame.
class SoundManagerTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The process id keeps test programs running side by side apart, and the counter does the
        // same for the tests within one program.
        static std::atomic<int> counter{0};
        dir_ = fs::temp_directory_path() /
               ("escape-sound-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(dir_);
        // The second argument is the length in seconds. Tests below count on these: tap ends after
        // 0.25 s, ding after 1 s, and the music outlasts the fades.
        WriteWav(dir_ / "tap.wav", 0.25);
        WriteWav(dir_ / "ding.wav", 1.0);
        WriteWav(dir_ / "theme.wav", 3.0);
        WriteWav(dir_ / "song2.wav", 3.0);
        std::string text = "[items]\nclick SE once 1.0 tap.wav\n[clips]\n";
        text += "se tap tap.wav\nse ding ding.wav\n";
        // The extra effects all use the one-second file, so none ends while a test fills the
        // channels one frame at a time. They come after tap and ding, which therefore keep the
        // first two places in the clip list.
        for (int i = 0; i < MANY; ++i) text += "se " + Many(i) + " ding.wav\n";
        text += "bgm theme theme.wav\nbgm song2 song2.wav\n";
        // The temporary stream is closed at the end of this statement, so the catalogue is
        // complete on disk before it is loaded.
        std::ofstream(dir_ / "catalogue.txt") << text;
        std::string error;
        ASSERT_TRUE(engine->Audio().LoadCatalogue(dir_ / "catalogue.txt", dir_, &error)) << error;
        listener_ = platform::Log::AddListener(
            [this](platform::LogLevel, std::string_view m) { log_.emplace_back(m); });
    }
    void TearDown() override {
        // The listener holds a pointer to this fixture, so it goes first, before the engine shuts
        // down; the folder is deleted last, when the engine no longer needs the sounds.
        platform::Log::RemoveListener(listener_);
        EngineFixture::TearDown();
        std::error_code ec;
        // The overload with an error code does not throw, so a file that cannot be deleted does
        // not fail the test.
        fs::remove_all(dir_, ec);
    }

    // The manager, started and with both bundles loaded.
    SoundManager* Ready() {
        SoundManager* sm = SoundManager::Instance();
        // Two frames are the minimum: the manager starts in the first and has its bundles in the
        // second.
        Frames(2);
        EXPECT_TRUE(sm->isLoaded("bgm") && sm->isLoaded("se"));
        return sm;
    }
    // Compares whole lines, so a longer message holding the same words is not counted.
    int LogCount(const std::string& line) const {
        int n = 0;
        for (auto& l : log_) n += l == line;
        return n;
    }
    std::vector<std::string> Queue(SoundManager* sm) const {
        return {sm->seRequestQueue.begin(), sm->seRequestQueue.end()};
    }
    // Counts effects only. Music has its own channel and is left out, and a paused effect does not
    // count as playing.
    int Playing(SoundManager* sm) const {
        int n = 0;
        for (auto& ch : sm->seSources) n += ch->IsPlaying();
        return n;
    }

    fs::path dir_;
    int listener_ = 0;
    std::vector<std::string> log_;
};

TEST_F(SoundManagerTest, InstanceCreatesOnePersistentManagerThatLoadsItsBundlesOverAFrame) {
    SoundManager* sm = SoundManager::Instance();
    EXPECT_EQ(SoundManager::Instance(), sm);
    ASSERT_EQ(sm->game_object()->Name(), "__SoundManager");
    // In the persistent scene the manager outlives the loading of other scenes, which the copy
    // further down depends on.
    EXPECT_EQ(sm->game_object()->GetScene(), &engine->Persistent());
    ASSERT_NE(sm->bgmSource, nullptr);
    EXPECT_TRUE(sm->bgmSource->Loop());
    for (auto& ch : sm->seSources) ASSERT_NE(ch, nullptr);
    // Creation alone does not wake it: calls made before the first frame meet a manager that is
    // not ready, which later tests make use of.
    EXPECT_FALSE(sm->isAwaken);

    Frames(1);  // started: loading, not loaded yet
    EXPECT_TRUE(sm->isAwaken);
    EXPECT_FALSE(sm->isLoaded("bgm"));
    EXPECT_EQ(sm->loadingAssetBundleList, (std::vector<std::string>{"bgm", "se"}));
    Frames(1);
    EXPECT_TRUE(sm->isLoaded("bgm"));
    EXPECT_TRUE(sm->isLoaded("se"));
    EXPECT_TRUE(sm->loadingAssetBundleList.empty());
    ASSERT_EQ(sm->bgmClips.size(), 2u);
    EXPECT_EQ(sm->bgmClips[0].name, "theme");
    EXPECT_DOUBLE_EQ(sm->bgmClips[0].length, 3.0);
    // tap and ding plus the MANY numbered effects.
    EXPECT_EQ(sm->seClips.size(), 2u + MANY);
    EXPECT_EQ(sm->seClips[1].name, "ding");
    EXPECT_FLOAT_EQ(sm->normalizeDic.at("theme"), 1.0f);
    EXPECT_FLOAT_EQ(sm->normalizeDic.at("tap"), 1.0f);
    EXPECT_EQ(sm->loopCountSettingDic.at("tap"), 1);
    EXPECT_FALSE(sm->bgmDic.contains("tap"));

    sm->loadSE("se");  // already loaded: ignored
    Frames(2);
    EXPECT_EQ(sm->seClips.size(), 2u + MANY);

    // A copy placed in a scene removes itself; the first stays the instance.
    Load(R"SCN(node Copy { SoundManager })SCN");
    Frames(1);
    EXPECT_EQ(Obj("Copy"), nullptr);
    EXPECT_EQ(SoundManager::Instance(), sm);
}

TEST_F(SoundManagerTest, UnknownBundleIsAFailedLoadThatMayBeAskedForAgain) {
    SoundManager* sm = Ready();
    // A bundle the catalogue does not know still leaves the loading list. Left there, it would
    // look like a load under way for good.
    sm->loadBGM("extra");
    Frames(2);
    EXPECT_FALSE(sm->isLoaded("extra"));
    EXPECT_TRUE(sm->loadingAssetBundleList.empty());
}

TEST_F(SoundManagerTest, QueueStartsOneEffectAFrameOnFreeChannelsAndDropsWhenAllAreBusy) {
    SoundManager* sm = Ready();
    for (int i = 0; i < MANY; ++i) sm->playSE(Many(i), 0);
    // The queue holds a name at most once, so its length stays at MANY.
    sm->playSE(Many(0), 0);  // already waiting: not queued twice
    EXPECT_EQ(sm->seRequestQueue.size(), static_cast<size_t>(MANY));

    Frames(1);
    EXPECT_EQ(Playing(sm), 1);
    EXPECT_EQ(sm->seSources[0]->Clip(), Many(0));
    // One effect starts a frame, so after as many frames as there are channels each channel plays
    // the effect of its own number. The two left over make up the queue.
    Frames(SoundManager::SE_CHANNEL_NUM - 1);
    EXPECT_EQ(Playing(sm), SoundManager::SE_CHANNEL_NUM);
    for (int i = 0; i < SoundManager::SE_CHANNEL_NUM; ++i)
        EXPECT_EQ(sm->seSources[i]->Clip(), Many(i)) << i;
    EXPECT_EQ(sm->seRequestQueue.size(), 2u);
    // A request that finds no free channel is thrown away and not kept for later. Each of the two
    // frames takes one, so the queue is empty while the channels still play their first effects.
    Frames(2);  // every channel busy: the last two requests are dropped
    EXPECT_TRUE(sm->seRequestQueue.empty());
    for (int i = 0; i < SoundManager::SE_CHANNEL_NUM; ++i)
        EXPECT_EQ(sm->seSources[i]->Clip(), Many(i)) << i;

    // A finished effect keeps its clip; its channel is free again and is reused first.
    Seconds(1.0);
    EXPECT_EQ(Playing(sm), 0);
    EXPECT_EQ(sm->seSources[0]->Clip(), Many(0));
    sm->playSE("tap", 0);
    Frames(1);
    EXPECT_EQ(sm->seSources[0]->Clip(), "tap");
    EXPECT_TRUE(sm->seSources[0]->IsPlaying());
}

TEST_F(SoundManagerTest, EffectsAskedForBeforeTheBundleLoadedWaitAndUnknownNamesAreDropped) {
    SoundManager* sm = SoundManager::Instance();
    sm->playSE("nosuch", 0);
    sm->playSE("tap", 0);
    Frames(2);  // started, then loaded: nothing taken off the queue while loading
    EXPECT_EQ(Queue(sm), (std::vector<std::string>{"nosuch", "tap"}));
    // The unknown name uses up this frame's turn, so tap has to wait for the next one. The order
    // of the queue holds even when its head cannot be played.
    Frames(1);
    EXPECT_EQ(Queue(sm), (std::vector<std::string>{"tap"}));
    EXPECT_EQ(Playing(sm), 0);
    Frames(1);
    EXPECT_EQ(sm->seSources[0]->Clip(), "tap");
    EXPECT_TRUE(sm->seSources[0]->IsPlaying());
}

TEST_F(SoundManagerTest, StopSERemovesTheNameFromChannelsAndQueueKeepingTheOrder) {
    SoundManager* sm = SoundManager::Instance();
    sm->playSE("ding", 0);
    // Before the first frame playSE() already queues, but stopSE() does nothing, so the request
    // survives.
    sm->stopSE("ding");  // not awake: nothing
    EXPECT_EQ(Queue(sm), (std::vector<std::string>{"ding"}));
    // One frame to start, one to load, one to take the effect off the queue.
    Frames(3);
    ASSERT_EQ(sm->seSources[0]->Clip(), "ding");

    // ding is queued again while it still plays on channel 0, so that one stop has to find it in
    // both places.
    for (const char* n : {"fx0", "ding", "fx1", "tap"}) sm->playSE(n, 0);
    sm->stopSE("ding");
    EXPECT_EQ(Queue(sm), (std::vector<std::string>{"fx0", "fx1", "tap"}));
    EXPECT_FALSE(sm->seSources[0]->HasClip());
    EXPECT_FALSE(sm->seSources[0]->IsPlaying());

    // fx0 and fx1 start and tap is still waiting, so stopping everything has both channels and
    // queue to clear.
    Frames(2);
    EXPECT_EQ(Playing(sm), 2);
    sm->stopSEAll();
    EXPECT_TRUE(sm->seRequestQueue.empty());
    EXPECT_EQ(Playing(sm), 0);
    for (auto& ch : sm->seSources) EXPECT_FALSE(ch->HasClip());
    sm->playSE("tap", 0);  // the queue works after a stop of everything
    Frames(1);
    EXPECT_EQ(sm->seSources[0]->Clip(), "tap");
}

TEST_F(SoundManagerTest, LoopCountPlaysAnEffectThatManyTimesOnOneChannelThenClearsIt) {
    SoundManager* sm = Ready();
    sm->setDefaultLoopCountSE("ding", 2);
    sm->playSE("tap", 3);   // 0.25 s, three times
    // A count of 0 asks for the effect's default, set to 2 above; a count above 0, as for tap, is
    // used as given.
    sm->playSE("ding", 0);  // 1 s, its default of two
    Frames(1);
    EXPECT_EQ(sm->countDic.at("tap"), 3);
    Frames(1);
    EXPECT_EQ(sm->countDic.at("ding"), 2);
    ASSERT_EQ(sm->seSources[1]->Clip(), "ding");

    // tap lasts 0.25 s, so by now it has ended at 0.25 s and 0.5 s, and its count has gone from 3
    // to 1.
    Seconds(0.6);  // tap has ended twice and plays its last time
    EXPECT_EQ(sm->countDic.at("tap"), 1);
    EXPECT_TRUE(sm->seSources[0]->IsPlaying());
    EXPECT_EQ(sm->seSources[0]->Clip(), "tap");
    // After about 0.9 s tap's three plays, 0.75 s in all, are over and its entry is gone, while
    // the first second of ding is not.
    Seconds(0.3);
    EXPECT_FALSE(sm->countDic.contains("tap"));
    EXPECT_FALSE(sm->seSources[0]->HasClip());
    EXPECT_EQ(sm->countDic.at("ding"), 2);  // still its first play
    Seconds(0.5);
    EXPECT_EQ(sm->countDic.at("ding"), 1);
    EXPECT_TRUE(sm->seSources[1]->IsPlaying());
    // About 2.1 s from the start, past both plays of ding. An effect with several plays gives up
    // its clip at the end, unlike the single play below.
    Seconds(0.7);
    EXPECT_FALSE(sm->seSources[1]->HasClip());
    EXPECT_TRUE(sm->countDic.empty());

    // A single play keeps its clip once it has finished.
    sm->playSE("tap", 1);
    Seconds(0.5);
    EXPECT_EQ(sm->seSources[0]->Clip(), "tap");
    EXPECT_FALSE(sm->seSources[0]->IsPlaying());
}

TEST_F(SoundManagerTest, MusicFadesInAndOutOverTheirSeconds) {
    SoundManager* sm = Ready();
    // A channel's volume is the product of the music volume, the clip's own factor and the fade.
    // Here full volume is 0.8 * 0.5 = 0.4, and half-way through the fade-in it is 0.2.
    sm->volumeBGM.vol = 0.8f;
    sm->setDefaultVolumeBGM("theme", 0.5f);
    AudioChannel& ch = *sm->bgmSource;

    sm->playFadeBGM("theme", 1.0);
    EXPECT_TRUE(ch.IsPlaying());
    EXPECT_FLOAT_EQ(ch.Volume(), 0.0f);  // silent from its first sample
    Seconds(0.5);
    EXPECT_NEAR(ch.Volume(), 0.8 * 0.5 * 0.5, 1e-4);
    EXPECT_TRUE(sm->IsFadePlaying);
    Seconds(0.5);
    EXPECT_NEAR(ch.Volume(), 0.4, 1e-4);
    // The fade reaches its end value first; the flag is down one frame later.
    Frames(1);
    EXPECT_FALSE(sm->IsFadePlaying);
    EXPECT_NEAR(ch.Volume(), 0.4, 1e-4);

    sm->stopFadeBGM(2.0);
    Seconds(1.0);
    // Half of the two seconds have passed, so half of 0.4 is left.
    EXPECT_NEAR(ch.Volume(), 0.2, 1e-4);
    EXPECT_TRUE(sm->IsFadeStopping);
    // 1.95 s into the fade the clip is still there; the next step reaches 2.05 s, when the channel
    // is stopped and emptied.
    Seconds(0.95);
    EXPECT_EQ(ch.Clip(), "theme");  // still fading near the end
    Seconds(0.1);
    EXPECT_FALSE(ch.HasClip());
    EXPECT_FALSE(ch.IsPlaying());
    EXPECT_FALSE(sm->IsFadeStopping);

    // New music during a fade-out ends the fade at once and plays at full volume.
    sm->playBGM("theme");
    sm->stopFadeBGM(2.0);
    Seconds(1.0);
    EXPECT_TRUE(sm->playBGM("song2"));
    EXPECT_FALSE(sm->IsFadeStopping);
    // The elapsed time is put at the full length of the fade, which is how the cut-off fade counts
    // as finished.
    EXPECT_DOUBLE_EQ(sm->FadeDeltaTime, 2.0);
    Frames(1);
    // song2 has no factor of its own set, so it plays at 0.8 * 1 and takes over neither theme's
    // 0.5 nor the state of the fade.
    EXPECT_NEAR(ch.Volume(), 0.8, 1e-4);
    // Runs past the point where the old fade would have ended, to show that it does not stop the
    // new music.
    Seconds(2.0);
    EXPECT_EQ(ch.Clip(), "song2");

    // A fade-in of no length starts at full volume.
    sm->stopBGM();
    // Zero seconds must not be divided by; the volume is full at once, before any frame.
    sm->playFadeBGM("theme", 0);
    EXPECT_NEAR(ch.Volume(), 0.4, 1e-4);
    Frames(1);
    EXPECT_NEAR(ch.Volume(), 0.4, 1e-4);
}

TEST_F(SoundManagerTest, PlayBGMOfThePlayingMusicAnswersFalseWithoutRestartingIt) {
    SoundManager* sm = Ready();
    EXPECT_FALSE(sm->playBGM(""));
    ASSERT_TRUE(sm->playBGM("theme"));
    Seconds(1.0);
    double t = sm->bgmSource->Time();
    EXPECT_GT(t, 0.9);
    // False means that nothing was started: an empty name gives it, and so does the music already
    // on. The unchanged time shows that it was not begun again.
    EXPECT_FALSE(sm->playBGM("theme"));
    EXPECT_DOUBLE_EQ(sm->bgmSource->Time(), t);

    sm->stopBGM();
    EXPECT_FALSE(sm->bgmSource->HasClip());
    // Stopping empties the channel, but the name of the last music is remembered, and that is what
    // starts again here.
    sm->rePlayBGM();
    EXPECT_EQ(sm->bgmSource->Clip(), "theme");
    EXPECT_TRUE(sm->bgmSource->IsPlaying());
}

TEST_F(SoundManagerTest, PlayBGMBeforeTheManagerIsReadyRetriesOnceAFrameThenPlays) {
    SoundManager* sm = SoundManager::Instance();
    // True means that the request was accepted, not that music is heard; until the clip is there
    // the request waits and is checked again every frame.
    EXPECT_TRUE(sm->playBGM("theme"));
    EXPECT_FALSE(sm->bgmSource->HasClip());
    EXPECT_TRUE(sm->IsBGMWaiting());
    int frames = 0;
    // The limit of ten frames keeps the test from hanging if the music never starts.
    while (!sm->bgmSource->IsPlaying() && frames < 10) {
        EXPECT_EQ(LogCount("_playBGM()theme"), frames + 1);  // one line per failed check
        Frames(1);
        ++frames;
    }
    EXPECT_LE(frames, 3);
    EXPECT_EQ(sm->bgmSource->Clip(), "theme");
    EXPECT_EQ(sm->lastBgm, "theme");
    EXPECT_FALSE(sm->IsBGMWaiting());
    int lines = LogCount("_playBGM()theme");
    Frames(3);
    EXPECT_EQ(LogCount("_playBGM()theme"), lines);
}

TEST_F(SoundManagerTest, NewerMusicRequestReplacesOneStillWaiting) {
    SoundManager* sm = Ready();
    EXPECT_TRUE(sm->playBGM("nosuch"));  // never arrives: waits
    Frames(3);
    // One line from the call itself and one from each of the three frames.
    EXPECT_EQ(LogCount("_playBGM()nosuch"), 4);
    EXPECT_TRUE(sm->playBGM("theme"));
    Frames(3);
    // Still 4, so the old request is gone. Had it been kept, it would have logged in each frame
    // and could have replaced theme later.
    EXPECT_EQ(LogCount("_playBGM()nosuch"), 4);
    EXPECT_FALSE(sm->IsBGMWaiting());
    EXPECT_EQ(sm->bgmSource->Clip(), "theme");

    sm->playBGM("nosuch");
    sm->stopBGM();  // a stop drops the waiting request too
    EXPECT_FALSE(sm->IsBGMWaiting());
}

TEST_F(SoundManagerTest, MuteOnPausesEverythingAndMuteOffResumesOnTheNextFrame) {
    SoundManager* sm = Ready();
    sm->playBGM("theme");
    sm->playSE("ding", 0);
    sm->playSE("fx0", 0);
    Frames(2);
    ASSERT_EQ(Playing(sm), 2);

    sm->MuteOn();
    sm->MuteOn();  // already paused: nothing
    EXPECT_TRUE(sm->isPause);
    // The music and the two effects. The second MuteOn() neither lists them again nor logs a
    // second time.
    EXPECT_EQ(sm->pauseList.size(), 3u);
    EXPECT_EQ(LogCount("停止したサウンド数3"), 1);
    EXPECT_FALSE(sm->bgmSource->IsPlaying());
    EXPECT_EQ(Playing(sm), 0);

    sm->playSE("tap", 0);  // waits while paused
    sm->playBGM("song2");  // new music is held paused too
    // Longer than either effect lasts, so only a real pause can leave them unfinished.
    Seconds(2.0);
    EXPECT_EQ(Queue(sm), (std::vector<std::string>{"tap"}));
    EXPECT_TRUE(sm->bgmSource->IsPaused());
    EXPECT_EQ(sm->bgmSource->Clip(), "song2");

    sm->MuteOff();
    EXPECT_FALSE(sm->isPause);
    // Resuming is only noted here and carried out in the next frame.
    EXPECT_TRUE(sm->_fukkiAction);
    EXPECT_TRUE(sm->bgmSource->IsPaused());  // not before the next frame
    Frames(1);
    EXPECT_TRUE(sm->bgmSource->IsPlaying());
    // The paused channels must resume before the queue looks for a free one; otherwise tap would
    // take channel 0, which is silent but not free. It gets channel 2 instead.
    EXPECT_EQ(sm->seSources[0]->Clip(), "ding");  // resumed, not taken by the queued effect
    EXPECT_TRUE(sm->seSources[0]->IsPlaying());
    EXPECT_EQ(sm->seSources[1]->Clip(), "fx0");
    EXPECT_EQ(sm->seSources[2]->Clip(), "tap");
    EXPECT_TRUE(sm->pauseList.empty());
    EXPECT_EQ(LogCount("サウンドのネーム__SoundManager"), 3);
    // Two frames before the pause and one after it; the two muted seconds add nothing.
    EXPECT_NEAR(sm->seSources[0]->Time(), 3.0 / 60, 1e-9);  // the pause held its place
}

TEST_F(SoundManagerTest, MuteOffAfterTwoMuteOnsResumesEverything) {
    SoundManager* sm = Ready();
    sm->playBGM("theme");
    sm->MuteOn();
    // Pausing is a state and not a count, so a single MuteOff() undoes any number of MuteOn()
    // calls.
    sm->MuteOn();
    sm->MuteOff();
    Frames(1);
    EXPECT_TRUE(sm->bgmSource->IsPlaying());
    EXPECT_FALSE(sm->isPause);
}

TEST_F(SoundManagerTest, DefaultVolumeScalesChannelsAndIsStoredAtZeroOrAbove) {
    struct Case {
        float set;
        float stored;
    };
    // Values below zero are stored as zero. With an effect volume of 0.8 and a music volume of
    // 0.5, a factor of 0.25 gives 0.2 on the effect channel and 0.125 on the music channel.
    const Case cases[] = {{0.5f, 0.5f}, {0.25f, 0.25f}, {0.0f, 0.0f}, {-3.0f, 0.0f}};
    SoundManager* sm = Ready();
    sm->volumeSE.vol = 0.8f;
    sm->volumeBGM.vol = 0.5f;
    sm->playSE("ding", 0);
    sm->playBGM("theme");
    Frames(1);
    for (const Case& c : cases) {
        sm->setDefaultVolumeSE("ding", c.set);
        sm->setDefaultVolumeBGM("theme", c.set);
        Frames(1);
        EXPECT_FLOAT_EQ(sm->normalizeDic.at("ding"), c.stored) << c.set;
        EXPECT_NEAR(sm->seSources[0]->Volume(), c.stored * 0.8, 1e-5) << c.set;
        EXPECT_NEAR(sm->bgmSource->Volume(), c.stored * 0.5, 1e-5) << c.set;
    }
    // An effect silenced by its factor starts silent, and a name outside the table plays at 0.
    sm->normalizeDic.erase("fx0");
    sm->playSE("fx0", 0);
    Frames(1);
    EXPECT_EQ(sm->seSources[1]->Clip(), "fx0");
    EXPECT_FLOAT_EQ(sm->seSources[1]->Volume(), 0.0f);
    // Mute flags reach the channels every frame.
    sm->volumeSE.mute = true;
    sm->volumeBGM.mute = true;
    // ding has not ended yet, so channel 0 is still in use; the flags are copied to the channels
    // by the manager's frame, not when they are set.
    Frames(1);
    EXPECT_TRUE(sm->seSources[0]->Mute());
    EXPECT_TRUE(sm->bgmSource->Mute());
}

TEST_F(SoundManagerTest, DefaultVolumeBeforeTheLoadIsKeptAndTheLoadSaysAlreadyAdded) {
    SoundManager* sm = SoundManager::Instance();
    sm->setDefaultVolumeSE("tap", 0.3f);  // not awake: ignored
    EXPECT_FALSE(sm->normalizeDic.contains("tap"));
    Frames(1);  // awake, still loading
    // Awake but not loaded, the manager accepts the factor. The load in the next frame finds the
    // entry, logs it and leaves it at 0.3, while ding gets its entry without such a line.
    sm->setDefaultVolumeSE("tap", 0.3f);
    Frames(1);
    EXPECT_FLOAT_EQ(sm->normalizeDic.at("tap"), 0.3f);
    EXPECT_EQ(LogCount("tap追加済み"), 1);
    EXPECT_EQ(LogCount("ding追加済み"), 0);
}

TEST_F(SoundManagerTest, MissingMusicEntryRebuildsTheTableAtOneAndSkipsThatFrame) {
    SoundManager* sm = Ready();
    sm->setDefaultVolumeSE("tap", 0.2f);
    sm->setDefaultVolumeBGM("theme", 0.5f);
    sm->playBGM("theme");
    Frames(1);
    ASSERT_NEAR(sm->bgmSource->Volume(), 0.5, 1e-5);
    // Only music is treated this way: its missing entry resets the whole table, so the 0.2 of tap
    // is lost as well. A missing effect entry, tested above, just plays at 0.
    sm->normalizeDic.erase("theme");
    Frames(1);
    EXPECT_FLOAT_EQ(sm->normalizeDic.at("tap"), 1.0f);
    EXPECT_FLOAT_EQ(sm->normalizeDic.at("theme"), 1.0f);
    EXPECT_EQ(sm->normalizeDic.size(), sm->seClips.size() + sm->bgmClips.size());
    EXPECT_NEAR(sm->bgmSource->Volume(), 0.5, 1e-5);  // not updated in the rebuilding frame
    Frames(1);
    // The rebuilt factor of 1 is heard one frame later than it is stored.
    EXPECT_NEAR(sm->bgmSource->Volume(), 1.0, 1e-5);
}

TEST_F(SoundManagerTest, SetBGMClipTakesOnlyValuesFromZeroToOneWhileMusicIsOn) {
    struct Case {
        float clip;
        float kept;
    };
    const Case cases[] = {{0.3f, 0.3f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {1.5f, 1.0f}, {-0.1f, 1.0f}};
    SoundManager* sm = Ready();
    // Without a clip on the music channel the call is ignored and the factor stays at 1.
    sm->SetBGMClip(0.3f);  // no music on the channel
    EXPECT_FLOAT_EQ(sm->bgmClipVol, 1.0f);
    for (const Case& c : cases) {
        sm->stopBGM();
        sm->playBGM("theme");  // puts the factor back at 1
        sm->SetBGMClip(c.clip);
        // A value out of range is ignored and not brought to the nearest limit: -0.1 leaves the
        // factor at 1, where a limit would have made it 0.
        Frames(1);
        EXPECT_FLOAT_EQ(sm->bgmClipVol, c.kept) << c.clip;
        EXPECT_NEAR(sm->bgmSource->Volume(), c.kept, 1e-5) << c.clip;
    }
}

// The game's catalogue holds every clip the app asks the manager for.
class SoundManagerGameCatalogue : public testing_support::EngineFixture {};

TEST_F(SoundManagerGameCatalogue, HoldsEveryClipTheAppAsksFor) {
    std::string error;
    // The real catalogue and sound folder, so this test fails when a clip is renamed or removed
    // there while the app still asks for it.
    ASSERT_TRUE(engine->Audio().LoadCatalogue(platform::Paths::AssetsDir() / "audio/catalogue.txt",
                                              platform::AudioKit::DefaultSoundDir(), &error))
        << error;
    SoundManager* sm = SoundManager::Instance();
    Frames(2);
    for (const char* se :
         {"hako_open", "hako_open2", "pura_btn", "serif_tap", "keyboard1", "stage10_err"})
        EXPECT_TRUE(sm->seDic.contains(se)) << se;
    // These checks do not stop at the first failure, so one run names every clip that is missing.
    for (const char* bgm : {"stage", "opening", "title", "title_02", "ending", "ending_02"})
        EXPECT_TRUE(sm->bgmDic.contains(bgm)) << bgm;
    sm->playSE("serif_tap", 0);
    Frames(1);
    EXPECT_TRUE(sm->seSources[0]->IsPlaying());
    // A length above zero shows that there is sound behind the entry, not just a name in the
    // catalogue.
    EXPECT_GT(sm->seSources[0]->ClipLength(), 0);
}
