// escape-synth: writes every sound file named by the audio catalogue as a 16-bit PCM mono WAV.
//
//   escape-synth --catalogue assets/audio/catalogue.txt --out build/sounds [--stamp FILE]
//
// The build runs it (cmake/sounds.cmake) so no sound is committed as a binary. Output is
// deterministic: the same catalogue and sources give byte-identical files. A file is rewritten
// only when its bytes change, so its time stamp says when its sound last changed.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Dsp.h"
#include "Recipes.h"
#include "platform/services/AudioCatalogue.h"

namespace fs = std::filesystem;

namespace {

void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string WavBytes(const synth::Buffer& samples) {
    const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + data_bytes);
    out += "RIFF";
    PutLe(out, 36 + data_bytes, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);               // fmt chunk size
    PutLe(out, 1, 2);                // PCM
    PutLe(out, 1, 2);                // mono
    PutLe(out, synth::RATE, 4);      // sample rate
    PutLe(out, synth::RATE * 2, 4);  // byte rate
    PutLe(out, 2, 2);                // block align
    PutLe(out, 16, 2);               // bits per sample
    out += "data";
    PutLe(out, data_bytes, 4);
    for (float v : samples) {
        float c = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
        auto s = static_cast<int16_t>(std::lround(c * 32767.0f));
        PutLe(out, static_cast<uint16_t>(s), 2);
    }
    return out;
}

bool WriteIfChanged(const fs::path& path, const std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream old;
        old << in.rdbuf();
        if (old.str() == bytes) return true;
    }
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    return !ec;
}

int Usage(const std::string& error) {
    std::cerr << "escape-synth: " << error << "\n"
              << "usage: escape-synth --catalogue FILE --out DIR [--stamp FILE]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string catalogue_path, out_dir, stamp;
    CLI::App cli("Writes every sound file named by the audio catalogue as a 16-bit PCM mono WAV.",
                 "escape-synth");
    cli.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);  // last wins
    // Checked after parsing rather than marked required, so an unknown word is named first.
    cli.add_option("--catalogue", catalogue_path, "the audio catalogue to read (required)")
        ->type_name("FILE");
    cli.add_option("--out", out_dir, "the folder to write the sounds into (required)")
        ->type_name("DIR");
    cli.add_option("--stamp", stamp, "a file to write once every sound is written")
        ->type_name("FILE");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        return Usage(e.what());
    }
    if (catalogue_path.empty() || out_dir.empty())
        return Usage("--catalogue and --out are required");

    std::string error;
    auto catalogue = platform::AudioCatalogue::LoadFile(catalogue_path, &error);
    if (!catalogue) {
        std::cerr << "escape-synth: " << error << "\n";
        return 1;
    }
    std::error_code ec;
    fs::create_directories(out_dir, ec);
    if (ec) {
        std::cerr << "escape-synth: cannot create " << fs::path(out_dir) << ": " << ec.message()
                  << "\n";
        return 1;
    }

    // Sounds are independent: render them on every core, then write them in catalogue order.
    const std::vector<std::string> files = catalogue->Files();
    std::vector<synth::Buffer> rendered(files.size());
    std::vector<char> fallback(files.size(), 0);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < files.size();) {
            std::string stem = files[i].substr(0, files[i].size() - 4);  // ends in ".wav"
            if (!synth::RenderRecipe(stem, rendered[i])) {
                rendered[i] = synth::FallbackSound(stem);
                fallback[i] = 1;
            }
        }
    };
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();

    int written = 0, fallbacks = 0;
    double seconds = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (fallback[i]) {
            std::cerr << "escape-synth: warning: no recipe for " << files[i]
                      << ", writing a generic blip\n";
            ++fallbacks;
        }
        seconds += static_cast<double>(rendered[i].size()) / synth::RATE;
        if (!WriteIfChanged(fs::path(out_dir) / files[i], WavBytes(rendered[i]))) {
            std::cerr << "escape-synth: cannot write " << (fs::path(out_dir) / files[i]) << "\n";
            return 1;
        }
        ++written;
    }
    if (!stamp.empty()) {
        std::ofstream(stamp, std::ios::trunc) << written << " files\n";
    }
    std::printf("escape-synth: %d sound files (%.0f s of audio, %d without a recipe) in %s\n",
                written, seconds, fallbacks, out_dir.c_str());
    return 0;
}
