/*
 * Gives other code static access to settings, the ad-suppression flag, the resource bundle's path
 * and a few sound effects. The setting getters keep nothing: each call asks the configuration
 * again. The component itself has little to do: Awake settles which instance stays and keeps a
 * root object across scenes, and Start looks for the bundle.
 */
#include "app/MainController.h"

#include "ads/AdSettings.h"
#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "sound/SoundManager.h"

namespace app {

using platform::Config;

ESCAPE_REGISTER_COMPONENT(MainController, platform::Component) {}

std::string MainController::VERSION() {
    return Config::App().Get("VERSION", "1.0.0");
}
std::string MainController::APPNAME() {
    return Config::App().Get("APPNAME", "velmo");
}
std::string MainController::BUNDLE() {
    return Config::App().Get("BUNDLE", "com.quillon.escape");
}
std::string MainController::DOMAIN() {
    return Config::App().Get("DOMAIN", "127.0.0.1:8932");
}
std::string MainController::ANDROID_STORE_URL() {
    return Config::App().Get("ANDROID_STORE_URL");
}
std::string MainController::TWITTER_URL() {
    return Config::App().Get("TWITTER_URL");
}
std::string MainController::LINE_URL() {
    return Config::App().Get("LINE_URL");
}
std::string MainController::PRIVASY_URL() {
    return Config::App().Get("PRIVASY_URL");
}
std::string MainController::MAIL_ADDRESS() {
    return Config::App().Get("MAIL_ADDRESS");
}
std::string MainController::iOS_STORE_URL() {
    return Config::App().Get("iOS_STORE_URL");
}
std::string MainController::DEVELOPPER_iOS_URL() {
    return Config::App().Get("DEVELOPPER_iOS_URL");
}
std::string MainController::DEVELOPPER_ANDROID_URL() {
    return Config::App().Get("DEVELOPPER_ANDROID_URL");
}
std::string MainController::MEDIATION_IOS_REWARD() {
    return Config::App().Get("MEDIATION_IOS_REWARD");
}
std::string MainController::MEDIATION_IOS_INTERSTITIAL() {
    return Config::App().Get("MEDIATION_IOS_INTERSTITIAL");
}
std::string MainController::MEDIATION_IOS_BANNER() {
    return Config::App().Get("MEDIATION_IOS_BANNER");
}
std::string MainController::MEDIATION_IOS_MREC() {
    return Config::App().Get("MEDIATION_IOS_MREC");
}

// The flag lives in the ad layer's AdSettings with no copy here, so a value written on either side
// is seen by both.
bool MainController::APPLY_CHECK() {
    return ads::AdSettings::APPLY_CHECK.load();
}
void MainController::SetAPPLY_CHECK(bool value) {
    ads::AdSettings::APPLY_CHECK = value;
}

// A found path is kept in a static member, so later calls return at once, whichever instance makes
// them. When the bundle is absent nothing is recorded, and the next call looks again.
// assetBundleComplete says only that the path was found; the bundle is not opened.
void MainController::loadResource() {
    if (myresources) return;
    std::filesystem::path bundle = platform::Paths::PackedDir() / "myresources";
    std::error_code ec;
    // With ec, a file system error counts as absence and does not throw.
    if (!std::filesystem::exists(bundle, ec)) {
        // Nothing reads the bundle's contents; its absence only means nothing is cached.
        platform::Log::Debug("myresources: no bundle in the packed files");
        return;
    }
    myresources = bundle;
    assetBundleComplete = true;
}

void MainController::Awake() {
    if (!CheckInstance()) return;
    if (!game_object()->Parent()) game_object()->DontDestroyOnLoad();
}

void MainController::Start() {
    loadResource();
}

namespace {
// A SoundManager instance must exist before a shortcut is used, as the pointer is followed
// directly.
void PlaySE(const char* name) {
    sound::SoundManager::Instance()->playSE(name);
}
}  // namespace

void MainController::PlaySE_mokuzai_btn() {
    PlaySE("hako_open2");
}
void MainController::PlaySE_mokuzai_open() {
    PlaySE("hako_open");
}
void MainController::PlaySE_panel_btn() {
    PlaySE("pura_btn");
}
void MainController::PlaySE_tetu_btn() {
    PlaySE("pura_btn");
}
void MainController::PlaySE_UI_btn() {
    PlaySE("serif_tap");
}
void MainController::PlaySE_UI_keybord() {
    PlaySE("keyboard1");
}
void MainController::PlaySE_UI_faild() {
    PlaySE("stage10_err");
}

}  // namespace app
