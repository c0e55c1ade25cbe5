/*
 * Keeps a working copy of each ad configuration file on disk and replaces it with a server
 * download when the announced version is higher than the stored one. IDataDeserialize drives the
 * phases in a fixed order, since each leaves something for the next: the name list, the working
 * copies with their stored time stamps, then the announced version. Prefs carries the stamps and
 * the version from one run to the next, while Progress and IsDone tell a waiting caller how far
 * the refresh is. File errors and refused answers are logged and the refresh goes on with the next
 * name.
 */
#include "ads/AdDataUtility.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ads/BannerTagData.h"
#include "ads/JsonCheck.h"
#include "ads/WebViewData.h"
#include "platform/core/Config.h"
#include "platform/core/Paths.h"
#include "platform/core/StringUtil.h"
#include "platform/headless/AssetCheck.h"
#include "platform/services/WebClient.h"
#include "storage/PrefKeys.h"
#include "storage/Prefs.h"

namespace ads {

namespace fs = std::filesystem;
using platform::Log;
using storage::PrefKeys;
using storage::Prefs;

namespace {

// Upper limit for one packed read; the calling thread is held for as long as it lasts.
constexpr std::chrono::seconds PACKED_READ_WAIT{10};
constexpr std::size_t MAX_NAME_BYTES = 100;

// Network failures (no answer, time-out, refused address, body over the client's cap) are
// told apart from answers with an HTTP status, as the logs differ.
bool NetworkFailure(const platform::WebRequest& r) {
    // An error text with a status of 400 or more counts as an answer: a 404 gives false even when
    // an error is set, while an error with status 0 gives true.
    return !r.Error().empty() && r.StatusCode() < 400;
}

// Blocking read of a packed file; empty with `error` set on failure.
std::string ReadPacked(const std::string& relative, std::string& error) {
    // Success leaves `error` untouched, so callers must pass it in empty. They test `error` and
    // not the returned text, because an empty packed file also gives an empty string.
    auto& client = platform::WebClient::App();
    auto r = client.ReadPacked(relative);
    if (!client.Wait(*r, PACKED_READ_WAIT)) {
        error = "the read did not finish";
        return {};
    }
    if (!r->Error().empty()) {
        error = r->Error();
        return {};
    }
    return std::string(r->Text());
}

// Writes next to the target and renames over it, so a working copy is never half written.
bool WriteFileAtomically(const fs::path& path, std::string_view bytes, std::string& error) {
    std::error_code ec;
    // The result is not tested here: if the folder cannot be made, opening the stream below fails
    // and is reported there.
    fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing before the test brings a late write failure, such as a full disk, into the
        // stream's state while the target is still untouched.
        out.flush();
        if (!out) {
            error = "cannot write " + tmp.string();
            out.close();
            fs::remove(tmp, ec);
            return false;
        }
    }
    // The stream is closed by the end of its scope before the rename. Both names lie in the same
    // folder, so this replaces a directory entry and copies no data.
    fs::rename(tmp, path, ec);
    if (ec) {
        error = "cannot replace " + path.string() + ": " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

std::vector<std::string> PackedList(std::string& error) {
    // One name per line. Lines may be empty, so the users of the list have to skip empty names.
    std::string text = ReadPacked(AdDataUtility::FILE_LIST, error);
    if (!error.empty()) return {};
    return platform::Split(text, '\n');
}

// Every name of the packed list must have its packed copy, readable as what it configures.
const platform::AssetCheck ad_config_check(
    "ad configuration files", [](platform::Engine&, std::vector<std::string>& problems) {
        std::string error;
        auto names = PackedList(error);
        if (!error.empty()) {
            // Without the list there are no names to check, so this one problem ends the check.
            problems.push_back(std::string(AdDataUtility::FILE_LIST) + ": " + error);
            return;
        }
        for (const auto& name : names) {
            if (name.empty()) continue;
            // Tested before the name becomes part of a path to read.
            if (!AdDataUtility::IsPlainName(name)) {
                problems.push_back(std::string(AdDataUtility::FILE_LIST) + ": \"" + name +
                                   "\" is not a plain file name");
                continue;
            }
            std::string file = "json/" + name + ".json";
            std::string text = ReadPacked(file, error);
            if (!error.empty()) {
                problems.push_back(file + ": " + error);
                // Cleared because ReadPacked does not do it; otherwise the next good file would be
                // reported with this file's error.
                error.clear();
                continue;
            }
            if (std::string wrong = AdDataUtility::ShapeError(name, text); !wrong.empty())
                problems.push_back(file + ": " + wrong);
        }
    });

}  // namespace

fs::path AdDataUtility::JSON_DIRECTRY() {
    return platform::Paths::PackedDir() / "json";
}

fs::path AdDataUtility::CACHE_DIRECTRY() {
    return platform::Paths::CacheDir();
}

std::string AdDataUtility::ServerJsonRoot() {
    auto& config = platform::Config::App();
    // The parts are joined without adding a slash between root and folder, so the settings must
    // supply it: "root/" and "game" give "root/game/json/".
    return config.Get("server.primary_root") + config.Get("server.game_folder") + "/json/";
}

std::string AdDataUtility::FileUrl(const std::string& filename) {
    return ServerJsonRoot() + platform::WebClient::Escape(filename) + ".json";
}

std::string AdDataUtility::AdCheckUrl() {
    return ServerJsonRoot() + "adcheck.php?version=100&os=android";
}

std::string AdDataUtility::ShapeError(const std::string& filename, std::string_view text) {
    if (std::string error = platform::CheckJsonLimits(text, JsonLimits()); !error.empty())
        return error;
    try {
        // The two files with a type of their own are read by that type's parser and the result is
        // dropped; what counts is whether it throws.
        if (filename == "bannertagdata") {
            BannerTagData::FromJsonText(text);
        } else if (filename == "webviewdata") {
            WebViewData::FromJsonText(text);
        } else if (auto doc = nlohmann::json::parse(text, nullptr, false);
                   doc.is_discarded() || !doc.is_object()) {
            // This parse is told not to throw and marks bad text as discarded instead. Valid JSON
            // of another kind, such as [1,2], is refused as well.
            return "not a JSON object";
        }
    } catch (const nlohmann::json::parse_error&) {
        // Must stay ahead of the std::exception handler, which would otherwise catch parse errors
        // too, as they derive from it.
        return "not a JSON object";
    } catch (const std::exception& e) {
        return std::string("not a ") + filename + " file: " + e.what();
    }
    return {};
}

std::size_t AdDataUtility::MaxAnswerBytes() {
    int n = platform::Config::App().GetInt("ads.json_max_bytes", DEFAULT_MAX_BYTES);
    // Zero or a negative setting falls back to the default, so a setting of -5 gives 1048576 bytes
    // and not a huge unsigned number.
    return n > 0 ? static_cast<std::size_t>(n) : DEFAULT_MAX_BYTES;
}

bool AdDataUtility::IsPlainName(std::string_view name) {
    // Refusing a leading dot rules out "." and ".." as well as hidden files.
    if (name.empty() || name.size() > MAX_NAME_BYTES || name.front() == '.') return false;
    for (char c : name) {
        // Plain ASCII ranges keep the answer independent of the locale. Slashes and backslashes
        // are not in the set, so "a.b" passes and "a/b" does not.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::optional<fs::path> AdDataUtility::CachePath(const std::string& filename) {
    if (!IsPlainName(filename)) return std::nullopt;
    return platform::Paths::Confine(CACHE_DIRECTRY(), filename + ".json");
}

std::string AdDataUtility::TimeStampText(const fs::path& path) {
    std::error_code ec;
    auto t = fs::last_write_time(path, ec);
    // An empty text stands for a time that cannot be read; callers must not take it for a stamp.
    if (ec) return {};
    // Nanoseconds, so that a rewrite within the same second still changes the text.
    auto sys = std::chrono::file_clock::to_sys(t);
    auto ns = std::chrono::floor<std::chrono::nanoseconds>(sys);
    // Splits the UTC time into whole days and the rest of the day. For 90061 seconds after the
    // epoch that is 1 day and 3661 seconds, printed as 1970/01/02 01:01:01.000000000.
    auto days = std::chrono::floor<std::chrono::days>(ns);
    std::chrono::year_month_day ymd{days};
    std::chrono::hh_mm_ss hms{ns - days};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d/%02u/%02u %02lld:%02lld:%02lld.%09lld",
                  static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<long long>(hms.hours().count()),
                  static_cast<long long>(hms.minutes().count()),
                  static_cast<long long>(hms.seconds().count()),
                  static_cast<long long>(hms.subseconds().count()));
    return buf;
}

platform::Routine AdDataUtility::IDataDeserialize(float aftertime) {
    // Must finish first, because GetAllFileName chooses its source by the outcome of this request.
    co_await JsonCheck::IRequestWWW();
    Progress = 0.0f;
    IsDone = false;
    std::vector<std::string> names = GetAllFileName();
    // Runs before the version comparison because it may set the stored version to 0.
    co_await ICacheJsonFile(names);
    co_await IAdCodeCheck();
    if (Prefs::Get(PrefKeys::ADCODE_VERSION) < adcode_version) {
        // Recorded before the download: a failed download is not retried until the next version.
        Prefs::Set(PrefKeys::ADCODE_VERSION, adcode_version);
        co_await IJsonDataDl(names);
    }
    if (aftertime > 0)
        co_await platform::WaitSeconds(aftertime);
    else
        co_await platform::NextFrame();
    // Set outright because the steps need not add up to 1: with no download they reach about 0.5.
    // The frame that follows lets a watcher see the full value before IsDone.
    Progress = 1.0f;
    co_await platform::NextFrame();
    IsDone = true;
}

std::vector<std::string> AdDataUtility::GetAllFileName() {
    if (!JsonCheck::IsError) return JsonCheck::Data();
    std::string error;
    auto names = PackedList(error);
    if (!error.empty()) Log::Warn(std::string("File Empty Contents!: ") + FILE_LIST);
    return names;
}

// The list is taken by value so that it lives in the coroutine's own frame; a reference could
// dangle after the first suspension.
platform::Routine AdDataUtility::ICacheJsonFile(std::vector<std::string> jsonnames) {
    // Also keeps the division below from dividing by zero. With 4 names each step is 0.5 / 4 =
    // 0.125.
    if (jsonnames.empty()) co_return;
    const float step = proces_group_rate() / static_cast<float>(jsonnames.size());
    for (const std::string& name : jsonnames) {
        if (!CachePath(name)) {
            // An empty line of the packed list, or a name no file may have: it has no working
            // copy, and must not force a download on every start.
            if (!name.empty()) Log::Warn("Not a configuration file name: \"" + name + "\"");
        } else if (!IsCacheFile(name)) {
            // A new copy holds the packed contents, which may be older than the server's. With 7
            // stored and 7 announced nothing would be downloaded; after this reset 0 < 7 holds and
            // the files are fetched.
            Prefs::Set(PrefKeys::ADCODE_VERSION, 0);
            CreateCache(name);
        } else if (IsFileTimeStamp(name)) {
            Log::Info("Json Contents: " + name + "\n" + ReadWorkingCopy(name));
        } else {
            std::error_code ec;
            // The path can be dereferenced because the first branch has already dealt with names
            // that have none. Removing first means the changed copy does not survive a failed
            // packed read.
            fs::remove(*CachePath(name), ec);
            CreateCache(name);
        }
        // One file per frame spreads the blocking reads out.
        co_await platform::NextFrame();
        Progress += step;
    }
}

bool AdDataUtility::IsCacheFile(const std::string& filename) {
    auto path = CachePath(filename);
    if (!path) return false;
    Log::Info("Cache File Path: " + path->string());
    std::error_code ec;
    // A folder of that name does not count as a copy.
    bool exists = fs::is_regular_file(*path, ec);
    if (exists)
        Log::Info(filename + " Cache OK");
    else
        Log::Warn(filename + " None Cache");
    return exists;
}

bool AdDataUtility::IsFileTimeStamp(const std::string& filename) {
    auto path = CachePath(filename);
    if (!path) return false;
    std::string now = TimeStampText(*path);
    // The test for empty keeps an unreadable time from matching an empty stored value.
    return !now.empty() && Prefs::Get(PrefKeys::JsonTime(filename)) == now;
}

void AdDataUtility::CreateCache(const std::string& filename) {
    auto path = CachePath(filename);
    if (!path) return;
    std::string error;
    std::string bytes = ReadPacked("json/" + filename + ".json", error);
    if (!error.empty()) {
        Log::Warn(filename + ": File Copy Error! " + error);
        return;
    }
    if (!WriteFileAtomically(*path, bytes, error)) {
        Log::Error(filename + ": " + error);
        return;
    }
    // Taken after the rename, so the stamp belongs to the file now in place; the early returns
    // above leave the old stamp alone.
    LastWriteDateTime(filename);
}

void AdDataUtility::LastWriteDateTime(const std::string& filename) {
    auto path = CachePath(filename);
    std::string stamp = path ? TimeStampText(*path) : std::string();
    if (stamp.empty()) {
        Log::Warn(filename + ": the working copy's time stamp cannot be read");
        return;
    }
    Prefs::Set(PrefKeys::JsonTime(filename), stamp);
    Log::Info("Json Contents: " + filename + "\n" + stamp);
}

platform::Routine AdDataUtility::IAdCodeCheck() {
    const std::string url = AdCheckUrl();
    auto r = platform::WebClient::App().Get(url);
    co_await platform::WebClient::Finished(r);
    const std::string code = std::to_string(r->StatusCode());
    if (NetworkFailure(*r)) {
        Log::Warn(url + " " + code + " " + r->Error());
    } else if (r->StatusCode() == 200) {
        // An empty body leaves adcode_version as it was. Text that is no number gives 0, which is
        // not above a stored version of 0 or more, so no download follows.
        std::string_view body = r->Text();
        if (body.empty())
            Log::Error(url + ": File To Empty!!");
        else
            adcode_version = platform::ParseInt(body).value_or(0);
    } else {
        Log::Error(url + "----->" + code);
    }
}

platform::Routine AdDataUtility::IJsonDataDl(std::vector<std::string> jsonnames) {
    Log::Info("Json Update Start");
    if (jsonnames.empty()) co_return;
    const float step = proces_group_rate() / static_cast<float>(jsonnames.size());
    const platform::WebHeaders headers = {{"Content-Type", "application/json"},
                                          {"Accepted", "application/json"}};
    platform::WebRequestOptions options;
    options.max_redirects = 10;
    for (const std::string& name : jsonnames) {
        // Skipped names add no step here, unlike in the caching phase, so the sum may end below 1
        // until IDataDeserialize sets it.
        if (!CachePath(name)) {
            co_await platform::NextFrame();
            continue;
        }
        const std::string url = FileUrl(name);
        auto r = platform::WebClient::App().Get(url, headers, options);
        co_await platform::WebClient::Finished(r);
        const std::string code = std::to_string(r->StatusCode());
        if (NetworkFailure(*r)) {
            Log::Warn(url + " " + code + " " + r->Error());
        } else if (r->StatusCode() == 200) {
            // A view and not a copy, so the request must be held until JsonUpdate has written the
            // bytes. The size test comes before ShapeError, and that before the write.
            std::string_view body = r->Text();
            if (body.empty()) {
                Log::Error(url + ": Json To Empty!!");
            } else if (body.size() > MaxAnswerBytes()) {
                Log::Error(url + ": answer larger than " + std::to_string(MaxAnswerBytes()) +
                           " bytes");
            } else if (std::string wrong = ShapeError(name, body); !wrong.empty()) {
                Log::Error(url + ": " + wrong + "; the working copy is kept");
            } else {
                JsonUpdate(name, body);
            }
        } else {
            Log::Error(url + "----->" + code);
        }
        // Lets go of this answer before the next request starts, so the bodies do not pile up.
        r.reset();
        Progress += step;
    }
}

void AdDataUtility::JsonUpdate(const std::string& jsonname, std::string_view json) {
    if (jsonname.empty()) return;
    auto path = CachePath(jsonname);
    std::error_code ec;
    // Only an existing copy is replaced; a name whose caching failed gets no file from the
    // download.
    if (path && fs::is_regular_file(*path, ec)) {
        std::string error;
        if (WriteFileAtomically(*path, json, error))
            Log::Info("Json File Update: " + jsonname);
        else
            Log::Error(jsonname + ": " + error);
    } else {
        Log::Warn("File Not Found!: " + jsonname);
    }
    // Without a new stamp the next refresh would take the downloaded file for a foreign change and
    // put the packed one back.
    LastWriteDateTime(jsonname);
}

std::string AdDataUtility::ReadWorkingCopy(const std::string& filename) {
    auto path = CachePath(filename);
    std::error_code ec;
    if (!path || !fs::is_regular_file(*path, ec)) {
        Log::Warn("File Not Found!: " + filename);
        return {};
    }
    // Checked before reading, so an oversized file is not loaded. If the size cannot be read,
    // file_size returns the largest value, which is refused here too.
    if (fs::file_size(*path, ec) > MaxAnswerBytes()) {
        Log::Warn(filename + ": working copy larger than " + std::to_string(MaxAnswerBytes()) +
                  " bytes");
        return {};
    }
    std::ifstream in(*path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace ads
