// Loads the ad settings asset once from the packed files and keeps it for the run. Changes made
// to the rows (the remote settings download) live in memory only; the file is never written.
#pragma once

#include <functional>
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

    // How a remote refresh reads the value of a row's path ("settings/KEY" for APPLI rows,
    // "settings/game/KEY" for GAME rows): Found with the text, Missing when the document has no
    // such element (it is not the settings document), Unreadable for a path that is no XPath.
    enum class RemoteValue { Found, Missing, Unreadable };
    using RemoteReader = std::function<RemoteValue(const std::string& path, std::string& text)>;
    // Refreshes the rows from a settings document: rows switched OFF, keyed "None" or for the
    // other mobile system are skipped, an empty value keeps the row's. A Missing row stops the
    // refresh and changes nothing, rather than apply half a document.
    static void ApplyRemote(const RemoteReader& read);

private:
    static inline std::unique_ptr<ActDataAsset> assetdata;
};

}  // namespace ads
