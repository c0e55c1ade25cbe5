// The app settings holder: a persistent singleton whose class-wide values the other layers read.
// Host names, identifiers, store and social addresses and ad unit ids are configuration settings
// of the same names (config/default.ini, settings.ini, --set); the rest are fixed defaults.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/scene/Reflection.h"
#include "platform/scene/Singleton.h"

namespace app {

class MainController : public platform::Singleton<MainController> {
    ESCAPE_COMPONENT(MainController)
public:
    // Fallbacks of the stored limits when the app server cannot be reached.
    static constexpr float PAUSELIMITSECOUND = 10;
    static constexpr float MENULIMITSECOUND = 10;
    static constexpr int MENULIMITCOUNT = 3;
    static constexpr bool DEBUGMODE = false;
    static constexpr const char* DBVERSION = "1.0.0";
    static constexpr const char* APPNAMEEN = "envelmo";
    static constexpr const char* SNSMESSAGE = "脱出ゲーム\nQuillon\nアプリURL = ";

    static std::string VERSION();  // setting "VERSION", default "1.0.0"
    static std::string APPNAME();  // setting "APPNAME", default "velmo"
    static std::string BUNDLE();   // setting "BUNDLE", default "com.quillon.escape"
    static std::string DOMAIN();   // setting "DOMAIN": host (and port) of the app server
    static std::string ANDROID_STORE_URL();
    static std::string TWITTER_URL();
    static std::string LINE_URL();
    static std::string PRIVASY_URL();
    static std::string MAIL_ADDRESS();
    // Declared for the other mobile platform and the maker's pages; nothing reads them yet.
    static std::string iOS_STORE_URL();
    static std::string DEVELOPPER_iOS_URL();
    static std::string DEVELOPPER_ANDROID_URL();
    static std::string MEDIATION_IOS_REWARD();
    static std::string MEDIATION_IOS_INTERSTITIAL();
    static std::string MEDIATION_IOS_BANNER();
    static std::string MEDIATION_IOS_MREC();
    // Set from the init record; mirrors ads::AdSettings::APPLY_CHECK, which the ad facade reads.
    static bool APPLY_CHECK();
    static void SetAPPLY_CHECK(bool value);

    // The resource bundle "myresources" of the packed files (its path once found).
    static inline std::optional<std::filesystem::path> myresources;
    static inline bool assetBundleComplete = false;
    static void loadResource();

    // Sound-effect shortcuts through the sound manager.
    static void PlaySE_mokuzai_btn();
    static void PlaySE_mokuzai_open();
    static void PlaySE_panel_btn();
    static void PlaySE_tetu_btn();
    static void PlaySE_UI_btn();
    static void PlaySE_UI_keybord();
    static void PlaySE_UI_faild();

    void Awake() override;
    void Start() override;
};

}  // namespace app
