// The audio catalogue: every named audio item the game plays through the audio kit, and the
// clips of the sound manager's two bundles ("bgm" and "se"). It is a human-editable text file,
// assets/audio/catalogue.txt, whose header documents the format; this is its one parser, used by
// the audio kit at run time and by the build's sound synthesiser (tools/synth), so both always
// agree on what the sound files are.
//
// This file depends on the standard library only: the synthesiser compiles it on its own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class AudioCategory { Music, BGS, SE };

// The two volumes a player sets: music (the "music" category, the sound manager's music
// channel) and effects (the "BGS" and "SE" categories, its effect channels).
enum class PlayerVolume { Music, Effects };

// "music", "BGS", "SE" (the spelling the game uses); nullopt for anything else.
std::optional<AudioCategory> ParseAudioCategory(std::string_view text);
const char* AudioCategoryName(AudioCategory category);

struct AudioSubItem {
    std::string file;      // a plain file name inside the sound folder ("upscreen.wav")
    double fade_in = 0.0;  // seconds of fade-in when this sub-item starts
};

struct AudioItem {
    std::string name;
    AudioCategory category = AudioCategory::SE;
    bool loop = false;
    float volume = 1.0f;                  // 0..1
    std::vector<AudioSubItem> sub_items;  // never empty; a play picks them in turn
    int line = 0;                         // where it was declared
};

struct AudioClip {
    std::string bundle;  // "bgm" or "se"
    std::string name;
    std::string file;
    int line = 0;
};

struct AudioCatalogue {
    std::vector<AudioItem> items;  // in file order
    std::vector<AudioClip> clips;  // in file order (the bundles' clip order)

    // Parses the catalogue text. On a malformed line answers nullopt with `error` set to
    // "<file_name>:<line>: <what is wrong>". The whole file is rejected, never half loaded.
    static std::optional<AudioCatalogue> Parse(std::string_view text, const std::string& file_name,
                                               std::string* error);
    static std::optional<AudioCatalogue> LoadFile(const std::filesystem::path& path,
                                                  std::string* error);

    const AudioItem* FindItem(std::string_view name) const;
    // Clip names are unique over both bundles.
    const AudioClip* FindClip(std::string_view name) const;
    std::vector<std::string> BundleClips(std::string_view bundle) const;
    // Every distinct sound file named by an item or a clip, in first-use order.
    std::vector<std::string> Files() const;
};

}  // namespace platform
