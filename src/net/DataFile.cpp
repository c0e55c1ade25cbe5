/*
 * Keeps a table of key=value pairs in mapinfo and moves it between memory and text files. The load
 * methods clear the table and fill it through ReadText and Parse; SetData changes memory only, and
 * nothing reaches the disk until Create writes the whole table. Downloads take a separate path:
 * they are checked with Parse and saved to their own file without touching mapinfo. File names are
 * first confined to the data or assets folder, and failures come back as a Result or are logged.
 */
#include "net/DataFile.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/StringUtil.h"
#include "platform/services/WebClient.h"

namespace net {

namespace fs = std::filesystem;
using platform::Routine;

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";

// The lines of `text` as a line reader sees them: ends at CR LF, LF or CR, and no empty line
// after a final line break.
std::vector<std::string_view> Lines(std::string_view text) {
    // The views point into `text`, so the caller must keep that text alive while it uses the
    // lines.
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // In "a\r\nb" the break is found at 1 and the next line starts at 3, so CR LF counts once.
        // In "a\n\nb" each LF counts, which leaves an empty line between the two.
        start =
            end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

DataFile::Result ReadText(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return DataFile::Result::Fail(path.string() + ": cannot be opened");
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file sets the fail flag on `text`, not on `in`, so it passes this test and reads as
    // an empty string.
    if (in.bad()) return DataFile::Result::Fail(path.string() + ": read error");
    out = text.str();
    // Left in place, the mark would become part of the first key and lookups of that key would
    // miss.
    if (platform::StartsWith(out, BOM)) out.erase(0, BOM.size());
    return {};
}

// Replaces `path` by `text` in one step: a crash mid-write leaves the old file, never half a new
// one.
DataFile::Result WriteText(const fs::path& path, std::string_view text) {
    // The result needs no test here: if the folder is missing, the temporary file cannot be opened
    // and the stream test below reports it.
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // Placed beside the target so that the rename stays within one file system; the process id
    // keeps two running processes from sharing a temporary file.
    const fs::path temp =
        path.parent_path() / (path.filename().string() + ".tmp" + std::to_string(::getpid()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushing brings out write errors before the stream is tested. The enclosing block then
        // closes the file ahead of the rename.
        out.flush();
        if (!out) {
            fs::remove(temp, ec);
            return DataFile::Result::Fail(path.string() + ": cannot be written");
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        return DataFile::Result::Fail(path.string() + ": cannot be replaced: " + ec.message());
    }
    return {};
}

std::optional<fs::path> InDataDir(const std::string& name) {
    return platform::Paths::Confine(platform::Paths::DataDir(), name);
}

}  // namespace

// "a=1&b=2" followed by a line "c=3" gives three pairs, as line breaks and & both separate them.
// On failure, `into` keeps the pairs read before the bad one.
DataFile::Result DataFile::Parse(std::string_view text, const std::string& source,
                                 std::map<std::string, std::string>& into) {
    const auto lines = Lines(text);
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string where = source + ":" + std::to_string(n + 1) + ": ";
        for (const std::string& part : platform::Split(lines[n], '&')) {
            const auto fields = platform::Split(part, '=');
            if (fields.size() < 2) return Result::Fail(where + "'" + part + "' is not key=value");
            // emplace never overwrites, so a repeated key is caught across lines too, and also
            // against anything already in `into`; callers pass an empty map.
            if (!into.emplace(fields[0], fields[1]).second)
                return Result::Fail(where + "key '" + fields[0] + "' appears twice");
        }
    }
    return {};
}

// A refused path, a missing file and a folder all give false; the error code keeps the file system
// call from throwing.
bool DataFile::FileExists(const std::string& path) {
    auto full = InDataDir(path);
    std::error_code ec;
    return full && fs::is_regular_file(*full, ec);
}

DataFile::Result DataFile::DataLoad() {
    auto folder = InDataDir(STAGE_FOLDER);
    std::error_code ec;
    // create_directories returns false for a folder that already exists, so is_directory has to be
    // asked first.
    if (!folder || (!fs::is_directory(*folder, ec) && !fs::create_directories(*folder, ec)))
        return Result::Fail(std::string(STAGE_FOLDER) +
                            ": the folder cannot be made in the data folder");
    return DataLoad(STAGE_FILE);
}

DataFile::Result DataFile::DataLoad(const std::string& path) {
    auto full = InDataDir(path);
    if (!full) return Result::Fail(path + ": refused (not a file name inside the data folder)");
    std::error_code ec;
    // A missing file is not an error: it is created empty, then read like any other, and the load
    // succeeds with no pairs.
    if (!fs::exists(*full, ec)) {
        platform::Log::Warn("StageData: " + full->string() + " is missing; created empty");
        std::ofstream create(*full, std::ios::binary);
        if (!create) return Result::Fail(full->string() + ": missing and cannot be created");
    }
    // Cleared only once the file is known to exist. A read or parse failure after this point does
    // not bring the former pairs back.
    mapinfo.clear();
    std::string text;
    if (Result r = ReadText(*full, text); !r) return r;
    return Parse(text, full->string(), mapinfo);
}

// Unlike DataLoad, this creates nothing: a missing built-in file makes ReadText fail and leaves
// the table empty. A later Create still writes to the data folder.
DataFile::Result DataFile::StandaloneDataLoad() {
    auto full = platform::Paths::Confine(platform::Paths::AssetsDir(), BUILT_IN_FILE);
    if (!full) return Result::Fail(std::string(BUILT_IN_FILE) + ": not inside the assets folder");
    mapinfo.clear();
    std::string text;
    if (Result r = ReadText(*full, text); !r) return r;
    return Parse(text, full->string(), mapinfo);
}

// All pairs are checked while the text is built, so a refused key or value returns before the
// stored file is touched. The pairs b=2 and a=1 are written as the single line "a=1&b=2".
DataFile::Result DataFile::Create() {
    std::string text;
    for (const auto& [key, value] : mapinfo) {  // a std::map walks in key order
        // A key starting with a byte-order mark would lose it when read back (a reader drops
        // the mark at the start of a file).
        if (key.empty() || key.find_first_of("=&\r\n") != std::string::npos ||
            platform::StartsWith(key, BOM))
            return Result::Fail("StageData: key '" + key +
                                "' cannot be stored (empty, starts with a byte-order mark, or "
                                "holds = & or a line break)");
        // Parse keeps only the field after the first =, so a value "x=y" would read back as "x"; &
        // or a line break would split the pair. An empty value is allowed.
        if (value.find_first_of("=&\r\n") != std::string::npos)
            return Result::Fail("StageData: the value of '" + key +
                                "' cannot be stored (holds = & or a line break)");
        if (!text.empty()) text += '&';
        text += key + "=" + value;
    }
    auto full = InDataDir(STAGE_FILE);
    if (!full) return Result::Fail(std::string(STAGE_FILE) + ": not inside the data folder");
    return WriteText(*full, text);
}

// Uses find and not the index operator, so asking for an unknown key adds nothing. An unknown key
// and an empty value both return an empty string.
std::string DataFile::GetData(const std::string& command) {
    auto it = mapinfo.find(command);
    return it == mapinfo.end() ? std::string() : it->second;
}

int DataFile::GetDataCount() {
    return static_cast<int>(mapinfo.size());
}

void DataFile::CommandInfo() {
    for (const auto& [key, value] : mapinfo) platform::Log::Debug("StageData " + key + "=" + value);
}

// Accepts any text and replaces an earlier value; characters that cannot be stored are refused
// later, in Create.
void DataFile::SetData(const std::string& command, const std::string& data) {
    mapinfo[command] = data;
}

// The address is taken by value because the routine goes on after the caller's statement has
// ended.
Routine DataFile::StageDownLoad(std::string url) {
    auto request = platform::WebClient::App().Get(url);
    co_await platform::WebClient::Finished(request);
    if (!request->Succeeded()) {
        platform::Log::Warn("エラー : " + request->Error());
        co_return;
    }
    StoreDownload(std::string(request->Text()), url);
}

// Trailing & and spaces are trimmed from the local copy, so "a=1& " is stored as "a=1".
void DataFile::StoreDownload(std::string body, const std::string& url) {
    if (body.empty()) return;
    while (!body.empty() && (body.back() == '&' || body.back() == ' ')) body.pop_back();
    // Only text of the pair shape is kept: an error page or a cut-off answer is not stored.
    std::map<std::string, std::string> check;
    // The parsed pairs serve only as a test and are dropped; what gets written is the trimmed text
    // itself.
    if (Result r = Parse(body, url, check); !r) {
        platform::Log::Warn("StageData: download not stored: " + r.error);
        return;
    }
    auto full = InDataDir(DOWNLOAD_FILE);
    if (!full) return;
    if (Result r = WriteText(*full, body); !r) platform::Log::Warn("StageData: " + r.error);
}

}  // namespace net
