/*
 * Keeps the one shared ad settings table: reads it from the packed folder at first use, lets a
 * caller replace or drop it, and overlays values from a remote source. ReadPackedAsset does the
 * file work for both the shared table and the asset check, which reads into a table of its own.
 * References taken from LoadAsset dangle once Unload or SetAsset has run.
 */
#include "ads/ActDataUtility.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/headless/AssetCheck.h"

namespace ads {

namespace {

// The asset is a small table; anything bigger is not our file.
constexpr std::uintmax_t MAX_ASSET_BYTES = 1 << 20;

// The keys the game reads through AdUtility.
constexpr const char* REQUIRED_KEYS[] = {"adenable", "actadrate", "worldisad"};

bool ReadText(const std::filesystem::path& path, std::string& text, std::string& error) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = path.string() + ": cannot be read";
        return false;
    }
    if (size > MAX_ASSET_BYTES) {
        error = path.string() + ": larger than " + std::to_string(MAX_ASSET_BYTES) + " bytes";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // An empty file passes here, since inserting nothing marks s as failed and not in; its empty
    // text is then refused by the parse.
    if (!in) {
        error = path.string() + ": cannot be read";
        return false;
    }
    text = s.str();
    return true;
}

const platform::AssetCheck act_data_check("ad settings", [](platform::Engine&,
                                                            std::vector<std::string>& problems) {
    ActDataAsset asset;
    std::string error;
    if (!ActDataUtility::ReadPackedAsset(asset, error)) {
        problems.push_back(error);
        return;
    }
    // Looked up with GetData, not HasKey, so a key present only in an IOS row is reported too.
    for (const char* key : REQUIRED_KEYS)
        if (!asset.GetData(key))
            problems.push_back(std::string(ActDataUtility::ASSET_NAME) +
                               ".json: no row for this system with the key \"" + key + "\"");
});

}  // namespace

bool ActDataUtility::ReadPackedAsset(ActDataAsset& out, std::string& error) {
    std::string file = std::string(ASSET_NAME) + ".json";
    auto path = platform::Paths::Confine(platform::Paths::PackedDir(), file);
    std::string text;
    if (!path) {
        error = file + ": not inside the packed folder";
        return false;
    }
    if (!ReadText(*path, text, error)) return false;
    if (!ActDataAsset::Parse(text, out, error)) {
        error = path->string() + ": " + error;
        return false;
    }
    return true;
}

ActDataAsset& ActDataUtility::LoadAsset() {
    if (!assetdata) {
        // The empty table is stored before the read, so a failed read is logged once and later
        // calls get that table instead of trying the file again.
        assetdata = std::make_unique<ActDataAsset>();
        std::string error;
        if (!ReadPackedAsset(*assetdata, error))
            platform::Log::Error("ActDataAsset load failed: " + error);
    }
    return *assetdata;
}

void ActDataUtility::Unload() {
    assetdata.reset();
}

void ActDataUtility::SetAsset(ActDataAsset asset) {
    assetdata = std::make_unique<ActDataAsset>(std::move(asset));
}

// Values are collected first and stored last, so one missing path abandons the update before a row
// is touched. The reader must not unload or replace the table, because rows refers into it.
void ActDataUtility::ApplyRemote(const RemoteReader& read) {
    std::vector<Data>& rows = LoadAsset().datas;
    std::vector<std::pair<size_t, std::string>> updates;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Data& row = rows[i];
        if (row.LoadType() == LOAD_TYPE::OFF || row.Key() == "None" ||
            row.DeviceType() == DEVICE_TYPE::IOS) {
            continue;
        }
        // A GAME row with the key "adenable" is read from "settings/game/adenable", one of another
        // type from "settings/adenable".
        std::string path =
            (row.DataType() == DATA_TYPE::GAME ? "settings/game/" : "settings/") + row.Key();
        std::string text;
        if (read(path, text) == RemoteValue::Missing) return;
        // An empty remote text leaves the row's present value.
        if (!text.empty()) updates.emplace_back(i, std::move(text));
    }
    for (auto& [i, value] : updates) rows[i].SetValue(std::move(value));
}

}  // namespace ads
