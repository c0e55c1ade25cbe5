// escape-devserver: a local development server that speaks every endpoint of the maker's
// servers (the app server's init request and in-house ad page, the escape-game server's app log,
// settings XML and probe, ad configuration, share texts, questionnaire), so the game and its
// service layer run and are tested on one machine. See tools/devserver/README.md.
#include <netdb.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "DevServer.h"

namespace fs = std::filesystem;

namespace {

// What the command line gives beyond the server's own options. An empty port_file means none is
// written, and an empty data_dir means the content folder is searched for.
struct Args {
    devserver::ServerOptions server;
    bool allow_remote = false;
    bool https_explicit_cert = false;
    std::string port_file;
    std::string data_dir;
};

// "auto" gives 0, any free port. A plain "0" gives the same, unless `zero_disables` is set, when
// it gives kDisabled. Text that is not wholly a number from 0 to 65535, such as "80x" or "65536",
// gives nullopt.
std::optional<int> ParsePort(const std::string& text, bool zero_disables) {
    if (text == "auto") return 0;
    int port = -1;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec != std::errc() || p != text.data() + text.size() || port < 0 || port > 65535)
        return std::nullopt;
    if (port == 0 && zero_disables) return devserver::ServerOptions::kDisabled;
    return port;
}

// Follows the link Linux keeps to the running binary, so the result does not depend on how the
// program was started. If the link cannot be read, the current folder stands in.
fs::path ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

// build/bin/escape-devserver -> build/devcert; a build folder of another name falls back to the
// source tree's build/devcert.
fs::path DefaultCertDir() {
    fs::path bin = ExecutableDir();
    std::error_code ec;
    for (fs::path dir :
         {bin.parent_path() / "devcert", bin.parent_path().parent_path() / "build" / "devcert"}) {
        // Only the certificate is looked for here; main checks for the key as well.
        if (fs::exists(dir / "server.crt", ec)) return dir;
    }
    // Neither folder has a certificate: the first one is returned all the same, so that main can
    // name it in its hint on where to make one.
    return bin.parent_path() / "devcert";
}

// Looks for the content folder in order: the source tree named by the environment, the tree two
// levels above the binary's folder, the folder of this source file as the compiler was given it,
// and the current folder.
fs::path DefaultContentDir() {
    std::error_code ec;
    std::vector<fs::path> candidates;
    // A variable that is set but empty counts as not set; it would otherwise yield a path relative
    // to the current folder.
    if (const char* src = std::getenv("ESCAPE_SOURCE_DIR"); src && *src)
        candidates.push_back(fs::path(src) / "tools" / "devserver" / "content");
    candidates.push_back(ExecutableDir().parent_path().parent_path() / "tools" / "devserver" /
                         "content");
    candidates.push_back(fs::path(__FILE__).parent_path() / "content");
    candidates.push_back(fs::current_path() / "tools" / "devserver" / "content");
    // init.json marks a real content folder; a folder that merely has the right name is passed
    // over.
    for (const auto& c : candidates)
        if (fs::is_regular_file(c / "init.json", ec)) return c;
    return candidates[1];
}

// Resolves the host and accepts it only if every address it stands for is loopback. With false,
// `error` holds a message ready to print, whether the name did not resolve or led elsewhere.
bool IsLoopbackHost(const std::string& host, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* result = nullptr;
    int rc = getaddrinfo(host.c_str(), nullptr, &hints, &result);
    if (rc != 0) {
        error = "cannot resolve --host " + host + ": " + gai_strerror(rc);
        return false;
    }
    bool all_loopback = result != nullptr;
    for (addrinfo* ai = result; ai; ai = ai->ai_next) {
        char text[NI_MAXHOST] = {};
        getnameinfo(ai->ai_addr, ai->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST);
        if (!devserver::IsLoopbackAddress(text)) all_loopback = false;
    }
    freeaddrinfo(result);
    if (!all_loopback)
        error = "--host " + host +
                " is not a loopback address; the development server is for this machine (add "
                "--allow-remote to serve other machines on purpose)";
    return all_loopback;
}

// 0: go on; -1: done (help shown); else the exit code.
int ParseArgs(int argc, char** argv, Args& args) {
    CLI::App cli(
        "Serves the maker's endpoints on loopback over http and https (see "
        "tools/devserver/README.md).",
        "escape-devserver");
    cli.footer(
        "DEVCERT is build/devcert beside the binary's bin/ folder, as made by "
        "scripts/make-dev-cert.sh.\nStops cleanly on SIGINT and SIGTERM.");
    // Set before the options are added, because CLI11 copies these defaults into an option when it
    // is created.
    cli.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);  // last wins
    // Ports are read as text, since "auto" is allowed and "0" means different things for the two;
    // ParsePort turns them into numbers after the parse.
    std::string http_port, https_port;
    cli.add_option("--host", args.server.host,
                   "address to listen on (default 127.0.0.1; loopback only unless "
                   "--allow-remote)")
        ->type_name("ADDR");
    cli.add_flag("--allow-remote", args.allow_remote,
                 "allow a --host that is not a loopback address (control endpoints still "
                 "answer loopback clients only)");
    cli.add_option("--http-port", http_port, "http port (default 8931; 0 or auto: any free port)")
        ->type_name("N");
    cli.add_option("--https-port", https_port,
                   "https port (default 8932; auto: any free port; 0: no https)")
        ->type_name("N");
    CLI::Option* cert = cli.add_option("--cert", args.server.cert_file,
                                       "server certificate, PEM (default: DEVCERT/server.crt)")
                            ->type_name("FILE");
    CLI::Option* key = cli.add_option("--key", args.server.key_file,
                                      "its private key, PEM (default: "
                                      "DEVCERT/server.key)")
                           ->type_name("FILE");
    cli.add_option("--data", args.data_dir,
                   "content folder (default: tools/devserver/content of the source tree)")
        ->type_name("DIR");
    cli.add_option("--record", args.server.record_file,
                   "append every request to FILE as one JSON line")
        ->type_name("FILE");
    cli.add_option("--answers", args.server.answers_file,
                   "append every questionnaire answer taken to FILE as one JSON line")
        ->type_name("FILE");
    cli.add_option("--port-file", args.port_file,
                   "once listening, write {\"http\":N,\"https\":N,\"pid\":N} to FILE "
                   "(removed again at a clean exit)")
        ->type_name("FILE");
    cli.add_flag("--quiet", args.server.quiet, "no line per request on standard output");
    // CLI11 reports a help request as an exception derived from ParseError, so it has to be caught
    // before the general case, or --help would end as an error with code 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        cli.exit(e);
        return -1;
    } catch (const CLI::ParseError& e) {
        std::cerr << "escape-devserver: " << e.what() << "\n"
                  << "(escape-devserver --help lists the options)\n";
        return 2;
    }
    // The tuples carry pointers, so the copies made by the loop still write into args.
    for (auto [flag, text, zero_disables, port] :
         {std::tuple{"--http-port", &http_port, false, &args.server.http_port},
          std::tuple{"--https-port", &https_port, true, &args.server.https_port}}) {
        // A flag not given leaves the default port of ServerOptions in place.
        if (!cli.count(flag)) continue;
        auto parsed = ParsePort(*text, zero_disables);
        if (!parsed) {
            std::cerr << "escape-devserver: " << flag << " takes a port number or auto, got '"
                      << *text << "'\n";
            return 2;
        }
        *port = *parsed;
    }
    const bool cert_given = cert->count() > 0, key_given = key->count() > 0;
    // Either flag sets this, but the check below lets only both or neither through, so for main it
    // means that both paths came from the user.
    args.https_explicit_cert = cert_given || key_given;
    if (cert_given != key_given) {
        std::cerr << "escape-devserver: --cert and --key go together\n";
        return 2;
    }
    return 0;
}

bool WritePortFile(const std::string& path, const devserver::DevServer& server) {
    // The temporary file is made beside the target, so the rename stays on one file system; the
    // pid keeps two servers from sharing a temporary name.
    std::string tmp = path + ".tmp." + std::to_string(getpid());
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << "{\"http\":" << server.HttpPort() << ",\"https\":" << server.HttpsPort()
            << ",\"pid\":" << getpid() << "}\n";
        // Also catches a file that could not be opened, as the stream is then already in a failed
        // state. The block closes the file before the rename.
        if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);  // atomic: a reader sees no half-written file
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    // The -1 for shown help becomes exit code 0; other non-zero results are exit codes already.
    if (int rc = ParseArgs(argc, argv, args)) return rc < 0 ? 0 : rc;

    std::string error;
    // With --allow-remote the host is not even resolved here; a bad name is then left for Bind to
    // deal with.
    if (!args.allow_remote && !IsLoopbackHost(args.server.host, error)) {
        std::cerr << "escape-devserver: " << error << "\n";
        return 2;
    }

    args.server.content_dir = args.data_dir.empty() ? DefaultContentDir() : fs::path(args.data_dir);
    std::error_code ec;
    if (!fs::is_directory(args.server.content_dir, ec)) {
        std::cerr << "escape-devserver: no content folder " << args.server.content_dir << "\n";
        return 2;
    }
    // Default certificate paths are filled in only if https is wanted and the user named no files.
    // If the defaults are missing, the server goes on with http alone, whereas a certificate the
    // user named is kept, and one that does not load makes Bind fail.
    if (args.server.https_port != devserver::ServerOptions::kDisabled &&
        !args.https_explicit_cert) {
        fs::path dir = DefaultCertDir();
        args.server.cert_file = (dir / "server.crt").string();
        args.server.key_file = (dir / "server.key").string();
        if (!fs::exists(args.server.cert_file, ec) || !fs::exists(args.server.key_file, ec)) {
            std::cerr << "escape-devserver: no certificate in " << dir
                      << ", https is off (make one with scripts/make-dev-cert.sh " << dir.string()
                      << ")\n";
            args.server.https_port = devserver::ServerOptions::kDisabled;
        }
    }

    // Signals are taken by sigwait below, so every thread started from here on blocks them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // A new thread inherits the signal mask of the one that creates it, so this must come before
    // the server starts its threads. If one of them left SIGTERM unblocked, the signal could go
    // there and end the process without Stop.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    // Writing to a connection the client has closed then returns an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    devserver::DevServer server(args.server);
    if (!server.Bind(error)) {
        std::cerr << "escape-devserver: " << error << "\n";
        return 1;
    }
    // Bind comes first because it settles the real port numbers. The port file is written only
    // after Start, so a script waiting for it finds a server already listening.
    server.Start();
    if (!args.port_file.empty() && !WritePortFile(args.port_file, server)) {
        std::cerr << "escape-devserver: cannot write the port file " << args.port_file << "\n";
        server.Stop();
        return 1;
    }
    std::cout << "escape-devserver: http://" << args.server.host << ":" << server.HttpPort();
    if (server.HttpsPort() > 0)
        std::cout << " and https://" << args.server.host << ":" << server.HttpsPort();
    std::cout << " (content " << args.server.content_dir.string();
    if (!args.server.record_file.empty()) std::cout << ", record " << args.server.record_file;
    std::cout << ", pid " << getpid() << ")" << std::endl;

    int exit_code = 0;
    for (;;) {
        // Waits at most 200 ms at a time, so that a listener that failed on its own is noticed by
        // the Failed() check without any signal arriving.
        timespec tick{0, 200 * 1000 * 1000};
        int sig = sigtimedwait(&stop_signals, nullptr, &tick);
        if (sig == SIGINT || sig == SIGTERM) {
            std::cout << "escape-devserver: " << (sig == SIGINT ? "SIGINT" : "SIGTERM")
                      << ", stopping" << std::endl;
            break;
        }
        // EAGAIN is the ordinary end of a tick without a signal, and EINTR an interrupted wait;
        // both go on to the Failed() check.
        if (sig < 0 && errno != EAGAIN && errno != EINTR) {
            std::cerr << "escape-devserver: sigtimedwait: " << std::strerror(errno) << "\n";
            exit_code = 1;
            break;
        }
        if (server.Failed()) {
            std::cerr << "escape-devserver: a listener stopped unexpectedly\n";
            exit_code = 1;
            break;
        }
    }
    server.Stop();
    // Reached after a signal and after a failure in the loop alike, so no port file is left
    // pointing at a server that has ended. The error code is ignored: a file already gone is no
    // problem.
    if (!args.port_file.empty()) fs::remove(args.port_file, ec);
    return exit_code;
}
