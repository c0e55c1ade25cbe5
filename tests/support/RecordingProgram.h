// A stand-in for the browser or mail program: a shell script in a folder of its own that writes
// the arguments it was started with, one per line, into a file the test can wait for.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class RecordingProgram {
public:
    RecordingProgram() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "escape-prog-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        out_ = dir_ / "args.txt";
        std::ofstream(Path()) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << out_.string()
                              << ".part && mv " << out_.string() << ".part " << out_.string()
                              << "\n";
        std::filesystem::permissions(Path(), std::filesystem::perms::owner_all);
    }
    ~RecordingProgram() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    RecordingProgram(const RecordingProgram&) = delete;
    RecordingProgram& operator=(const RecordingProgram&) = delete;

    std::filesystem::path Path() const { return dir_ / "program.sh"; }
    // The arguments of its run, waiting up to `wait` for it; empty when it was not started.
    std::vector<std::string> Arguments(
        std::chrono::milliseconds wait = std::chrono::seconds(3)) const {
        auto until = std::chrono::steady_clock::now() + wait;
        while (!std::filesystem::exists(out_) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> args;
        std::ifstream in(out_);
        for (std::string line; std::getline(in, line);) args.push_back(line);
        return args;
    }

    // Forgets the last run, so that Arguments() waits for the next one.
    void Reset() const {
        std::error_code ec;
        std::filesystem::remove(out_, ec);
    }

private:
    std::filesystem::path dir_, out_;
};

}  // namespace testing_support
