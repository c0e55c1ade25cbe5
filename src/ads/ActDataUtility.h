// Loads the ad settings asset once from the packed files and keeps it for the run. Changes made
// to the rows (the remote settings download) live in memory only; the file is never written.
#pragma once

#include <memory>
#include <string>

#include "ads/ActDataAsset.h"

namespace ads {

class ActDataUtility {
public:
    // The asset's resource name; the packed file is ASSET_NAME + ".json".
    static constexpr const char* ASSET_NAME = "Data/ActDataAsset";

    // The cached asset, read from Paths::PackedDir() on the first call. A missing or malformed
    // file is logged and gives an empty table (every switch off).
    static ActDataAsset& LoadAsset();
    // Reads and parses the packed asset without caching it; false with `error` set on failure.
    static bool ReadPackedAsset(ActDataAsset& out, std::string& error);
    // Forgets the cached asset, so the next LoadAsset() reads the file again (tests, tools).
    static void Unload();
    // Replaces the cached asset (tests).
    static void SetAsset(ActDataAsset asset);

private:
    static inline std::unique_ptr<ActDataAsset> assetdata;
};

}  // namespace ads
