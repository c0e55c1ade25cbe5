// Scene files (assets/scenes/**): the text format alone, includes resolved against the shipped
// scenes folder. A refused file names its problems; an accepted one is a tree of named nodes.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/scene/SceneFile.h"

namespace {
void Walk(const platform::SceneNodeDecl& node) {
    for (const auto& child : node.children) Walk(child);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<platform::SceneNodeDecl> nodes;
    std::vector<platform::SceneError> errors;
    const bool ok = platform::SceneFile::Parse(std::string(fuzz::Text(data, size)), "fuzz.scene",
                                               (fuzz::SourceDir() / "assets" / "scenes").string(),
                                               nodes, errors);
    FUZZ_CHECK(ok == errors.empty());
    for (const auto& e : errors) FUZZ_CHECK(!e.Format().empty());
    for (const auto& n : nodes) Walk(n);
    return 0;
}
