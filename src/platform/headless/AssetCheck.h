// The asset checker behind `escape --check-assets`: every kind of asset registers a check that
// reads all its files and reports each problem as one message naming the file (and, where it
// applies, the node path, field, event or line). Checks register themselves from static
// initialisers, like the component types.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

class Engine;

class AssetCheck {
public:
    using Fn = std::function<void(Engine& engine, std::vector<std::string>& problems)>;
    AssetCheck(const char* name, Fn fn);

    // Runs every check; returns the problems found (empty when every asset is sound).
    static std::vector<std::string> RunAll(Engine& engine);
    static std::vector<std::string> Names();
};

}  // namespace platform
