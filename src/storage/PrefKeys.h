// The catalogue of every stored-settings key, with its type and the default its
// readers pass, so that game code never spells a key or a default twice. Read and write them
// through storage::Prefs (Prefs.h).
//
// Two kinds of key:
// - IntKey, FloatKey, TextKey: read with the default every reader passes.
// - IntMark, FloatMark, TextMark: written, and at most tested for presence; they have no
//   default, so Prefs::Get does not accept them.
// Keys whose readers first test presence and then read the value ("クッキー", "Dpi") are keys
// with a default; every key can be tested with Prefs::Has.
//
// Keys built at run time are functions: n is a stage number written without leading zeros (1 to
// 7), t a hint tab (0, 1, 2), name a cache file's name without its extension.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace storage {

struct IntKey {
    std::string name;
    std::int32_t fallback;
};
struct FloatKey {
    std::string name;
    float fallback;
};
struct TextKey {
    std::string name;
    std::string fallback;
};

struct IntMark {
    std::string name;
};
struct FloatMark {
    std::string name;
};
struct TextMark {
    std::string name;
};

struct PrefKeys {
    // Stage progress and play
    static TextMark ClearStage(int n);  // "ClearStage" + n: "Clear" once stage n is cleared
    static inline const IntMark LAST_STAGE{"LastStage"};
    static inline const IntKey CLEAR_MODE{"clear_mode", 0};
    static inline const FloatKey FADE_MIN{"fade_min", 1.4f};
    static inline const FloatKey FADE_MAX{"fade_max", 2.0f};
    static inline const TextKey USE_TERMINAL{"use_terminal", ""};

    // Items carried from stage 1 into stage 2 ("get" while carried)
    static inline const TextKey ITEM_KNIFE{"item_knife", ""};
    static inline const TextKey ITEM_KNIFE2{"item_knife2", ""};
    static inline const TextKey ITEM_ARM{"item_arm", ""};
    static inline const TextMark ITEM_BASKET{"item_basket"};

    // Hints
    static TextKey HintTab(int n, int t);  // "Hint" + n + "_" + t, default "lock"
    static TextMark HintReset(int n);      // "Hint" + n, the reset mark

    // Title, result and endings
    static inline const IntKey ENDING{"ending", 0};
    static inline const TextKey ENDING_FLG{"ending_flg", "false"};
    static inline const TextMark CHECK_ENDING{"CheckEnding"};
    static inline const TextMark TITLE_EVENTS{"title_events"};
    static inline const TextMark SERVERCHECK{"servercheck"};
    static inline const IntKey REVIEW_FIN{"ReviewFin", 0};

    // Start-up and server values
    static inline const IntKey INSTALL{"INSTALL", 1};
    static inline const FloatMark PAUSE_LIMIT_SECOUND{"PAUSE_LIMIT_SECOUND"};
    static inline const FloatMark MENU_LIMIT_SECOUND{"MENU_LIMIT_SECOUND"};
    static inline const IntMark MENU_LIMIT_COUNT{"MENU_LIMIT_COUNT"};
    static inline const IntMark ADS_KIDOU{"ADS_KIDOU"};
    static inline const IntMark OPTIN{"OPTIN"};
    static inline const TextKey GET_SETTING_XML_TIME{"getSettingXmlTime", "01/01/2000 00:00:00"};
    static inline const TextKey HASH{"hash", "000000000000"};
    // The install cookie: tested for presence, then read (empty if absent). Never log it.
    static inline const TextKey COOKIE{"クッキー", ""};
    static inline const IntKey QUESTIONNAIRE{"アンケート", 0};  // 1: do not offer it again

    // Device and advertising
    static inline const IntKey DPI{"Dpi", 0};  // tested for presence, then read
    static inline const FloatKey DPI_RATIO{"DpiRatio", 0.5f};
    static inline const FloatKey WEB_DPI_RATIO{"WebDpiRatio", 0.5f};
    static inline const TextKey ISTABLET{"istablet", "false"};
    static inline const IntKey TOOL_POS{"ToolPos", 0};
    static inline const IntKey ADCODE_VERSION{"adcode_version", 0};
    // name + "_json": the cache file's last-write time. It has no default of its own; its reader
    // compares it with a time text, which an empty text never equals.
    static TextKey JsonTime(std::string_view name);

    // The player's settings and reading (settings panel, dialogue history, fast-forward)
    static inline const FloatKey MUSIC_VOLUME{"player.music_volume", 1.0f};
    static inline const FloatKey EFFECTS_VOLUME{"player.effects_volume", 1.0f};
    static inline const IntKey TEXT_SPEED{"player.text_speed", 1};      // 0 slow .. 3 instant
    static inline const IntKey SPOT_DISPLAY{"player.spot_display", 1};  // 0 off, 1, 2
    static inline const IntKey OPENING_SEEN{"player.opening_seen", 0};  // 1 once read to its end
    // The lines of text event `event` of scene `scene` the player has read on from: a list of
    // line ranges ("0-4,7").
    static TextKey ReadLines(std::string_view scene, std::string_view event);

    // The stage in progress, kept to continue it (game/framework/StageProgress.h): what it is,
    // the values of the keys it used as they were when it started, and its recorded frames in
    // parts numbered from 1.
    static inline const TextMark STAGE_PROGRESS{"stage_progress"};
    static inline const TextMark STAGE_PROGRESS_KEPT{"stage_progress.kept"};
    static TextMark StageProgressPart(int n);  // "stage_progress." + n

    PrefKeys() = delete;
};

}  // namespace storage
