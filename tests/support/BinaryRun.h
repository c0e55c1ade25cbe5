// Runs one of the project's binaries (build/bin) as a player or tester would, with its standard
// output and error captured separately, for tests of the command-line tools and the game binary.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

struct BinaryRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// build/bin, from the environment the tests run in (or the build's own folder).
inline std::filesystem::path BinDir() {
    const char* bin = std::getenv("ESCAPE_BIN_DIR");
    return bin && *bin ? std::filesystem::path(bin) : std::filesystem::path(ESCAPE_BIN_DIR);
}

// Runs `program` (a binary of build/bin) with `args`; `scratch` receives the captured streams.
inline BinaryRun RunBinary(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& scratch) {
    std::filesystem::create_directories(scratch);
    std::string command = ShellQuote((BinDir() / program).string());
    for (const auto& a : args) command += " " + ShellQuote(a);
    command += " </dev/null >" + ShellQuote((scratch / "out").string()) + " 2>" +
               ShellQuote((scratch / "err").string());
    BinaryRun run;
    const int status = std::system(command.c_str());
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadWholeFile(scratch / "out");
    run.err = ReadWholeFile(scratch / "err");
    return run;
}

// The same with the arguments as one line of shell words (the test's own, unquoted).
inline BinaryRun RunBinaryLine(const std::string& program, const std::string& args,
                               const std::filesystem::path& scratch) {
    std::filesystem::create_directories(scratch);
    std::string command = ShellQuote((BinDir() / program).string()) + " " + args + " </dev/null >" +
                          ShellQuote((scratch / "out").string()) + " 2>" +
                          ShellQuote((scratch / "err").string());
    BinaryRun run;
    const int status = std::system(command.c_str());
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadWholeFile(scratch / "out");
    run.err = ReadWholeFile(scratch / "err");
    return run;
}

// The same with its scratch folder made and removed here.
inline BinaryRun RunBinaryLine(const std::string& program, const std::string& args) {
    static int count = 0;
    auto scratch = std::filesystem::temp_directory_path() /
                   ("escape-run-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
    BinaryRun run = RunBinaryLine(program, args, scratch);
    std::filesystem::remove_all(scratch);
    return run;
}

}  // namespace testing_support
