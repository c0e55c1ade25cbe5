// The remote settings: a settings XML on the maker's escape-game server, whose values refresh
// the ad settings table in memory. This layer only fetches and reads the document; whoever owns
// the table subscribes with AddOnLoaded and reads its rows through RemoteSettings::Read (the app
// links the ad layer's table to it).
//
// The document's root is "settings"; a row of kind APPLI is the element settings/KEY, a row of
// kind GAME the element settings/game/KEY, and the element text (white space removed) is the
// value. Rows switched OFF, rows keyed "None" and rows for the other mobile system are not
// touched; an empty element keeps the row's value.
//
// A download asked for with the freshness check runs at most once a minute (the start time is
// stored under "getSettingXmlTime"). A failed, timed-out or malformed answer leaves the table
// as it was: the new values are applied only when every row the download may touch was found.
// Messages go through XMLDebug (silent unless switched on).
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/XmlDocument.h"
#include "platform/core/Routine.h"
#include "platform/services/WebClient.h"

namespace net {

// A settings document that has been read, handed to the listeners of LoadXmlUtility.
class RemoteSettings {
public:
    enum class Lookup {
        Found,       // `text` holds the element's text with its white space removed
        Missing,     // no element at the path: this is not the settings document
        Unreadable,  // the path cannot be read as XML (logged); use no value
    };
    explicit RemoteSettings(const XmlDocument& document) : document_(document) {}
    // The value at `path` ("settings/KEY", "settings/game/KEY"), logged through XMLDebug.
    Lookup Read(const std::string& path, std::string& text) const;

private:
    const XmlDocument& document_;
};

class LoadXmlUtility {
public:
    static constexpr float TIMEOUT = 10.0f;             // seconds of game time
    static constexpr std::time_t UPDATE_INTERVAL = 60;  // seconds between checked downloads
    static constexpr const char* TIME_FORMAT = "%m/%d/%Y %H:%M:%S";  // "01/01/2000 00:00:00"

    // The last settings document read; made on the first download.
    static inline std::unique_ptr<XmlDocument> doc;
    static inline bool IsLoadComplete = false;
    // Cleared when the watcher starts, set when it runs out.
    static inline bool IsTimeout = false;

    // Called when a download runs out of time; answers an id for RemoveOnLoadTimeout.
    static int AddOnLoadTimeout(std::function<void()> listener);
    static void RemoveOnLoadTimeout(int id);
    // Called with every well-formed document read; answers an id for RemoveOnLoaded.
    static int AddOnLoaded(std::function<void(const RemoteSettings&)> listener);
    static void RemoveOnLoaded(int id);

    // A download without the freshness check.
    static platform::Routine ILoad();
    static platform::Routine ILoad(bool ischeck);
    // Parses `data`; a document that is not well-formed, or larger or deeper than
    // XmlDocument::DEFAULT_LIMITS, is logged and changes nothing.
    static void XMLAnalysis(std::string_view data);
    // Hands the document to the listeners (the settings table applies it; see above).
    static void Success(const XmlDocument& document);
    static void Faild(std::string_view err);
    static platform::Routine ResponceCheckForTimeOutWWW(std::shared_ptr<platform::WebRequest> www,
                                                        float timeout);

    // Local date-time text in TIME_FORMAT, and back (nullopt when it does not read).
    static std::string FormatTime(std::time_t time);
    static std::optional<std::time_t> ParseTime(std::string_view text);
    // Whether a download with the freshness check may run at `now`: the stored start time is
    // at least UPDATE_INTERVAL old, does not read, or lies in the future (the clock was set
    // back; waiting for it could take years).
    static bool IsStale(std::string_view stored, std::time_t now);

    LoadXmlUtility() = delete;

private:
    static void InvokeOnLoadTimeout();
    static inline std::vector<std::pair<int, std::function<void()>>> on_load_timeout_;
    static inline std::vector<std::pair<int, std::function<void(const RemoteSettings&)>>>
        on_loaded_;
    static inline int next_listener_ = 1;
};

}  // namespace net
