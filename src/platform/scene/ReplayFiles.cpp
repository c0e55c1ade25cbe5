/*
 * Writes a run's frames to a recording file and finds the recordings kept from earlier runs. Open
 * removes old files, creates a new one and writes the header. OnFrame then gathers frames in
 * pending_, Flush turns them into text, and Close writes the rest and the end line. The static
 * functions need no open writer: they list the recordings, name the newest and build a header.
 */
#include "platform/scene/ReplayFiles.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/Engine.h"
#include "platform/services/WebClient.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// run-20260102-030405-1234.replay: sorted by name, oldest first.
std::string FileName() {
    // The process id keeps apart two runs that start within the same second.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string("run-") + stamp + "-" + std::to_string(::getpid()) +
           ReplayFileWriter::EXTENSION;
}

}  // namespace

// A run that ends in order gets its end line here at the latest; the file of a crashed run has
// none.
ReplayFileWriter::~ReplayFileWriter() {
    Close();
}

std::vector<fs::path> ReplayFileWriter::List(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // A folder that does not exist sets ec and gives an empty list; the error_code overloads keep
    // this loop from throwing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        // Open deletes from this list, so the test on both prefix and extension also keeps other
        // files in the folder from being removed.
        if (p.extension() == EXTENSION && StartsWith(p.filename().string(), "run-") &&
            it->is_regular_file(ec))
            files.push_back(p);
    }
    std::sort(files.begin(), files.end());
    return files;
}

fs::path ReplayFileWriter::AppFolder() {
    return Paths::DataDir() / FOLDER;
}

std::optional<fs::path> ReplayFileWriter::Latest() {
    auto files = List(AppFolder());
    if (files.empty()) return std::nullopt;
    return files.back();
}

std::string ReplayFileWriter::ReportBody() {
    std::optional<fs::path> latest = Latest();
    if (!latest) return {};
    // Only the text is escaped: the path may hold spaces or '&', while "&body=" must stay as the
    // separator of the mail address.
    return "&body=" + WebClient::Escape("The recording of my last run, to attach to this mail: " +
                                        latest->string());
}

bool ReplayFileWriter::Open(const fs::path& folder, const ReplayRecording& header,
                            std::string* error) {
    // A recording still open gets its frames and end line before path_ and out_ are reused.
    Close();
    std::error_code ec;
    fs::create_directories(folder, ec);
    auto files = List(folder);
    // With 7 files and KEEP at 5, indexes 0 to 2 go and 4 stay, so the new file makes 5. Adding to
    // i avoids an unsigned subtraction that would wrap for short lists.
    for (size_t i = 0; i + (KEEP - 1) < files.size(); ++i) fs::remove(files[i], ec);
    path_ = folder / FileName();
    out_.open(path_, std::ios::binary | std::ios::trunc);
    if (!out_) {
        std::string why = "cannot write the run's recording " + path_.string();
        Log::Warn("replay: " + why);
        if (error) *error = why;
        path_.clear();
        return false;
    }
    out_ << ReplayLog::FormatHeader(header);
    out_.flush();
    pending_.clear();
    // FormatFrames carries this value from one batch to the next; a new file must start without
    // the last file's.
    last_seconds_.reset();
    return true;
}

void ReplayFileWriter::Close() {
    if (!out_.is_open()) return;
    Flush();
    out_ << "end\n";
    out_.close();
}

void ReplayFileWriter::OnFrame(const ReplayFrame& frame, FrameOrigin origin) {
    // The frames a resume runs are its own recording's; the run holds the frame they ran in.
    if (!out_.is_open() || origin == FrameOrigin::Resumed || origin == FrameOrigin::Settled) return;
    ReplayLog::Append(pending_, frame);
    // One item of pending_ may stand for several frames, so its size is not the frame count.
    if (ReplayLog::TakesAction(frame) || ReplayLog::FrameCount(pending_) >= FLUSH_FRAMES) Flush();
}

void ReplayFileWriter::Flush() {
    if (pending_.empty()) return;
    out_ << ReplayLog::FormatFrames(pending_, &last_seconds_);
    out_.flush();
    pending_.clear();
}

ReplayRecording ReplayFileWriter::HeaderFor(const Engine& engine, const Config& config,
                                            const std::vector<std::string>& config_prefixes,
                                            const std::vector<std::string>& secret_keys) {
    ReplayRecording r;
    r.game_version = config.Get("VERSION");
    r.seed = engine.Seed();
    for (const auto& [name, value] : config.Describe()) {
        // Tested before the prefixes, so a wanted prefix cannot let a secret name through.
        if (Config::IsSecret(name)) continue;
        bool wanted = std::any_of(config_prefixes.begin(), config_prefixes.end(),
                                  [&](const std::string& p) { return StartsWith(name, p); });
        if (wanted) r.config.emplace_back(name, value);
    }
    for (Settings::Entry& e : Settings::App().List()) {
        if (std::find(secret_keys.begin(), secret_keys.end(), e.key) != secret_keys.end()) continue;
        r.store.push_back(std::move(e));
    }
    return r;
}

}  // namespace platform
