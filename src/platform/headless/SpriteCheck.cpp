// The asset check of the pictures: every SVG of the sprites folder declares its size in pixels,
// and renders with librsvg's rsvg-convert, which the build renders it with. A picture the build
// rendered (its PNG is up to date) rendered; any other is rendered here into a scratch folder to
// find out, and what rsvg-convert says of a failure is the problem's text.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/Config.h"
#include "platform/headless/AssetCheck.h"
#include "platform/scene/SpriteFiles.h"

extern char** environ;

namespace platform {

namespace {

namespace fs = std::filesystem;

// Gives an empty string when the file cannot be opened; Render then reports a failure without a
// message.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture whose time equals its source's still counts as up to date. Each query has its own
// error code, so that success of the second cannot clear a failure of the first; a missing file on
// either side gives false.
bool UpToDate(const fs::path& png, const fs::path& svg) {
    std::error_code a, b;
    auto png_time = fs::last_write_time(png, a);
    auto svg_time = fs::last_write_time(svg, b);
    return !a && !b && png_time >= svg_time;
}

// Renders `svg` with rsvg-convert into `out`: nullopt when it rendered, else why not (the
// program's own message, or that it cannot be run).
std::optional<std::string> Render(const fs::path& svg, const fs::path& out, const fs::path& log) {
    std::string output = "--output=" + out.string();
    std::string input = svg.string();
    char program[] = "rsvg-convert";
    char format[] = "--format=png";
    // The arguments go to the program directly, without a shell, so spaces in a path need no
    // quoting. The array holds pointers into the locals above, which must outlive the spawn call.
    char* argv[] = {program, format, output.data(), input.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Truncating the log on each run keeps an earlier picture's message out of this one's problem
    // text.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number directly instead of setting errno; no child exists
    // then, so there is nothing to wait for.
    if (failed) return "rsvg-convert (package librsvg2-bin) cannot be run to check it";
    int status = 0;
    // A signal can interrupt the wait; stopping there would leave the child unreaped and its
    // status unknown.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::error_code ec;
    // Exit code 0 is not enough: the output must exist and hold data. On an error file_size
    // returns the largest value, which passes the test for > 0, hence the look at ec after it.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::file_size(out, ec) > 0 && !ec)
        return std::nullopt;
    // 127 is the usual exit code of a child that could not execute its program.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return "rsvg-convert (package librsvg2-bin) cannot be run to check it";
    std::string said = ReadAll(log);
    while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
    if (said.empty()) said = "it failed without a message";
    return "rsvg-convert cannot render it: " + said;
}

const AssetCheck sprite_check("sprites", [](Engine&, std::vector<std::string>& problems) {
    const SpriteFiles files = SpriteFiles::FromConfig(Config::App());
    std::error_code ec;
    if (!fs::is_directory(files.SpriteDir(), ec)) return;
    std::vector<fs::path> svgs;
    for (auto it = fs::recursive_directory_iterator(files.SpriteDir(), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".svg") svgs.push_back(it->path());
    // Directory order is unspecified; sorting lists the problems in the same order on each run.
    std::sort(svgs.begin(), svgs.end());

    fs::path scratch;
    // Makes the scratch folder at the first picture that needs it, so a run with nothing to render
    // creates none. mkdtemp replaces the X's in place, which is why it gets a writable string; on
    // failure scratch stays empty, and the caller tests for that.
    auto scratch_dir = [&]() -> const fs::path& {
        if (scratch.empty()) {
            std::string tmpl = (fs::temp_directory_path(ec) / "escape-sprites-XXXXXX").string();
            if (mkdtemp(tmpl.data())) scratch = tmpl;
        }
        return scratch;
    };
    for (const fs::path& svg : svgs) {
        const fs::path relative = svg.lexically_relative(files.SpriteDir());
        const std::string name = (fs::path("sprites") / relative).string();
        auto declared = SvgDeclaredSize(ReadAll(svg));
        if (!declared) {
            problems.push_back(name +
                               ": declares no width and height in pixels (its size on "
                               "the 1080x1920 screen)");
            continue;
        }
        const fs::path png = files.RenderedPath(relative);
        // A current PNG only has its size compared: an SVG declaring 200x100 with a 100x100 PNG is
        // a problem. Either way the picture is not rendered again.
        if (files.RenderedDirServes() && fs::is_regular_file(png, ec) && UpToDate(png, svg)) {
            auto rendered = PngFileSize(png);
            if (rendered != declared) {
                std::ostringstream m;
                m << name << ": declares " << declared->first << "x" << declared->second
                  << " pixels, but its rendered picture " << png.string() << " is not that size";
                problems.push_back(m.str());
            }
            continue;
        }
        const fs::path& dir = scratch_dir();
        if (dir.empty()) {
            problems.push_back(name + ": no scratch folder to render it in");
            continue;
        }
        // Pictures are rendered one at a time, so they can share these two file names.
        if (auto why = Render(svg, dir / "picture.png", dir / "rsvg.log"))
            problems.push_back(name + ": " + *why);
    }
    if (!scratch.empty()) fs::remove_all(scratch, ec);
});

}  // namespace

}  // namespace platform
