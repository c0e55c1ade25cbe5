/*
 * Downloads the settings XML and hands it to subscribers. ILoad takes the address from
 * ServerExamination, waits for the request under the time-out watcher and passes a finished,
 * error-free answer to XMLAnalysis, which replaces doc only after a successful parse and then has
 * Success call the listeners. They read values through RemoteSettings::Read. The document, the
 * listener lists and the flags are static, so all callers share them.
 */
#include "net/LoadXmlUtility.h"

#include <cstdio>

#include "net/RequestWatch.h"
#include "net/ServerExamination.h"
#include "net/XMLDebug.h"
#include "net/XMLExtension.h"
#include "storage/PrefKeys.h"
#include "storage/Prefs.h"

namespace net {

using platform::Routine;
using storage::PrefKeys;
using storage::Prefs;

int LoadXmlUtility::AddOnLoadTimeout(std::function<void()> listener) {
    // One counter serves both listener lists, so an id from one can never remove an entry of the
    // other.
    int id = next_listener_++;
    on_load_timeout_.emplace_back(id, std::move(listener));
    return id;
}

void LoadXmlUtility::RemoveOnLoadTimeout(int id) {
    std::erase_if(on_load_timeout_, [id](const auto& l) { return l.first == id; });
}

void LoadXmlUtility::InvokeOnLoadTimeout() {
    auto listeners = on_load_timeout_;  // a listener may remove itself
    for (auto& [id, fn] : listeners) {
        if (fn) fn();
    }
}

std::string LoadXmlUtility::FormatTime(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, TIME_FORMAT, &local);
    return buf;
}

std::optional<std::time_t> LoadXmlUtility::ParseTime(std::string_view text) {
    std::tm local{};
    char tail = 0;
    std::string s(text);
    // The extra %c catches trailing text: a clean stamp fills six fields, "01/01/2000 00:00:00x"
    // fills seven and is refused, as is a shorter one.
    int n = std::sscanf(s.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &local.tm_mon, &local.tm_mday,
                        &local.tm_year, &local.tm_hour, &local.tm_min, &local.tm_sec, &tail);
    if (n != 6) return std::nullopt;
    // tm counts months from 0 and years from 1900, so 03/05/2024 becomes month 2, year 124;
    // tm_isdst -1 lets mktime work out daylight saving.
    local.tm_mon -= 1;
    local.tm_year -= 1900;
    local.tm_isdst = -1;
    std::time_t t = std::mktime(&local);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return t;
}

bool LoadXmlUtility::IsStale(std::string_view stored, std::time_t now) {
    std::optional<std::time_t> last = ParseTime(stored);
    if (!last || *last > now) return true;
    // With 12:00:00 stored, 12:00:59 is still fresh and 12:01:00 is stale.
    return *last <= now - UPDATE_INTERVAL;
}

void LoadXmlUtility::Faild(std::string_view err) {
    XMLDebug::LogWarning(err);
}

Routine LoadXmlUtility::ResponceCheckForTimeOutWWW(std::shared_ptr<platform::WebRequest> www,
                                                   float timeout) {
    // Taken before www is moved into the watcher, since the time-out message needs it later.
    std::string url = www->Url();
    std::function<void()> on_timeout = [url] {
        XMLDebug::LogWarning("XML Timeout: " + url);
        InvokeOnLoadTimeout();
    };
    Routine watch = RequestWatch::Watch(std::move(www), timeout, IsTimeout, std::move(on_timeout));
    co_await watch;
}

Routine LoadXmlUtility::ILoad() {
    Routine load = ILoad(false);
    co_await load;
}

Routine LoadXmlUtility::ILoad(bool ischeck) {
    if (ischeck) {
        std::time_t now = std::time(nullptr);
        if (!IsStale(Prefs::Get(PrefKeys::GET_SETTING_XML_TIME), now)) {
            XMLDebug::Log("LoadXml:dont update");
            co_return;
        }
        XMLDebug::Log("LoadXml:start update");
        // Stored before the request goes out, so a failed download also holds back the next
        // checked one for a minute.
        Prefs::Set(PrefKeys::GET_SETTING_XML_TIME, FormatTime(now));
    }
    if (!doc) doc = std::make_unique<XmlDocument>();
    const std::string url = ServerExamination::SettingsURL();
    XMLDebug::Log("XMLFilePath------------>" + url);
    std::shared_ptr<platform::WebRequest> www = platform::WebClient::App().Get(url);
    Routine watch = ResponceCheckForTimeOutWWW(www, TIMEOUT);
    co_await watch;
    // Tests the request rather than IsTimeout: the watcher waits one more frame after the time
    // runs out, and an answer that arrives in that frame is still used.
    if (!www->IsDone()) {
        XMLDebug::LogError("File Not Found");
    } else if (!www->Error().empty()) {
        XMLDebug::LogError(www->Error());
    } else {
        XMLAnalysis(www->Text());
    }
}

void LoadXmlUtility::XMLAnalysis(std::string_view data) {
    // Parsed aside: a broken answer must not replace the last good document.
    auto parsed = std::make_unique<XmlDocument>();
    std::string error;
    if (!parsed->Parse(data, error)) {
        XMLDebug::LogWarning("LoadXML Err!!!\n" + error);
        return;
    }
    doc = std::move(parsed);
    Success(*doc);
}

void LoadXmlUtility::Success(const XmlDocument& document) {
    // The settings object only refers to the document, so a listener must copy what it needs
    // during the call; the next good download destroys the old document.
    RemoteSettings settings(document);
    // A listener may unsubscribe while it runs.
    auto listeners = on_loaded_;
    for (auto& [id, listener] : listeners) listener(settings);
}

int LoadXmlUtility::AddOnLoaded(std::function<void(const RemoteSettings&)> listener) {
    int id = next_listener_++;
    on_loaded_.emplace_back(id, std::move(listener));
    return id;
}

void LoadXmlUtility::RemoveOnLoaded(int id) {
    std::erase_if(on_loaded_, [id](const auto& entry) { return entry.first == id; });
}

RemoteSettings::Lookup RemoteSettings::Read(const std::string& path, std::string& text) const {
    std::string message;
    switch (XMLExtension::InnerText(document_, path, text, message)) {
        case XMLExtension::Lookup::BadPath:
            XMLDebug::LogWarning("SetValue Err!!!\n" + message);
            text.clear();
            return Lookup::Unreadable;
        case XMLExtension::Lookup::Missing:
            XMLDebug::LogWarning("LoadXML Err!!!\n" + message);
            text.clear();
            return Lookup::Missing;
        case XMLExtension::Lookup::Found:
            break;
    }
    text = XMLExtension::XMLReplace(text);
    XMLExtension::XMLParamDebug(path, text);
    return Lookup::Found;
}

}  // namespace net
