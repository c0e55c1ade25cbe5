// The scene text format: a parsed, not yet instantiated, scene or fragment.
//
//   # comment to the end of the line
//   node "Main Camera" pos=(0, 0, -10) {      # node NAME [prop=value ...] [{ body }]
//       Camera kind=main                       # a component with fields on its line ...
//       BoxCollider {                          # ... or in a block over several lines
//           size = (10.8, 19.2, 0.1)
//       }
//       UIButton on_click="BtnManager.BtnTap"
//           on_press="Sound.Click"                 # a field line continues the component above
//       node Child layer=ui active=false { }
//       include "fragments/toolbar.frag"       # splices a fragment's nodes in here
//       instance "prefabs/Key.scene" name=Key_3 pos=(1, 0, 0)   # a copy of a ready-made node
//   }
//   extend @World/Location1/Sc01_Box active=false BoxCollider.enabled=false {
//       SpriteRenderer sprite="sc01_box_open"  # changes fields of a component the node has
//       add TweenAlpha from=1 to=0 duration=1  # `add`: a component the node does not have yet
//       node St01_Pen pos=(0.4, -0.9, -0.2) { }    # a new child
//   }
//
// Node properties: active (bool), pos, rot (Euler degrees), scale (vectors), layer
// (world | closeup | ui; inherited from the parent when not given).
// Values: numbers, "texts" (\" \\ \n escapes), true/false, vectors (1, 2, 3), colours
// #rrggbb or #rrggbbaa, lists [a, b], records {key = value ...}, node references @Path/To/Node,
// @./Child, @../Sibling, @. (paths from the scene root unless they start with . or ..),
// bare words (enumeration names), and none. A field, property or record key is given once.
//
// instance "FILE" [name=NAME] [prop=value ...] [Type.field=value ...] [{ body }] places a copy
// of the one root node of a ready-made scene file (a prefab: references inside it are written
// relative, @./Child) where it stands, renamed to NAME. Its properties and `Type.field` values
// override the copy's; the body is an extend body for the copy.
//
// extend @PATH [prop=value ...] [Type.field=value ...] [{ body }], at the top level of a scene
// or fragment, changes a node made anywhere in the scene: a fragment, an instance, an earlier
// extend. Every extend applies once the whole file is read, includes and instances in place,
// in the order the extends are written (an include's extends stand where the include does), so
// a later extend sees what an earlier one added and a stage's extends of the shared world,
// written in its own file, come after the fragment that made it. In an extend body:
//   - a component line changes the fields it names in the node's one component of that exact
//     type (an error when the node has none or several); `add Type ...` adds a new component;
//   - node, instance and include lines add children (an error when a child of that name is
//     there already: extend that one instead);
//   - references resolve against the extended node (@. is the node itself).
// An unknown path, a missing component, an unknown field and a value of the wrong type are
// errors naming the file and line of the extend and the path of the node.
//
// Limits, so that no file can exhaust the loader: 64 levels of nesting (nodes, blocks, lists,
// records, counted across included files, and the depth of the finished tree), 16 levels of
// include and instance, 4 MiB per file and 16 MiB for everything one scene reads, 1000 files
// read, 20000 nodes and 20000 components, 1000 extends, 100000 node references and event
// bindings. Reading stops after 100 errors.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

struct SceneRecordField;

struct SceneValue {
    enum class Kind { None, Number, Text, Bool, Vector, Color, List, Record, Ref, Word };
    Kind kind = Kind::None;
    double number = 0;
    bool boolean = false;
    std::string text;  // Text, Ref (the path), Word, and a Number's source text
    std::vector<double> numbers;
    Color color;
    std::vector<SceneValue> items;
    std::vector<SceneRecordField> fields;  // a record's, in file order
    int line = 0;

    const char* KindName() const;
    std::string Describe() const;
};

// One key = value of a record value. A class of its own, not a pair: a vector of pairs of the
// still incomplete SceneValue does not compile with clang.
struct SceneRecordField {
    SceneRecordField(std::string n, SceneValue v) : name(std::move(n)), value(std::move(v)) {}
    std::string name;
    SceneValue value;
};

struct SceneField {
    std::string name;
    SceneValue value;
    int line = 0;
    std::string file;  // where it was written: an extend may set it on a node of another file
};

struct SceneComponentDecl {
    std::string type;
    std::vector<SceneField> fields;
    int line = 0;
    std::string file;
    bool add = false;  // in an extend or instance body: a new component rather than a change
};

struct SceneNodeDecl {
    std::string name;
    std::vector<SceneField> props;
    std::vector<SceneComponentDecl> components;
    std::vector<SceneNodeDecl> children;
    std::string file;  // the file the node was written in (fragments keep their own)
    int line = 0;
};

struct SceneError {
    std::string file;
    int line = 0;
    std::string node_path;
    std::string field;
    std::string message;
    std::string Format() const;
    // The error with each part cut to a readable length: a name or literal in it may be as long
    // as the file.
    SceneError Clipped() const;
};

// A sprite name written in a scene, with where it is written (the asset check looks for its
// picture).
struct SceneSpriteUse {
    std::string sprite;
    std::string file;
    int line = 0;
    std::string node_path;
    std::string field;
};

class SceneFile {
public:
    static constexpr int MAX_DEPTH = 64;
    static constexpr int MAX_INCLUDE_DEPTH = 16;
    static constexpr size_t MAX_FILE_BYTES = size_t{4} << 20;
    static constexpr size_t MAX_TOTAL_BYTES = size_t{16} << 20;
    static constexpr size_t MAX_FILES = 1000;
    static constexpr size_t MAX_NODES = 20000;
    static constexpr size_t MAX_COMPONENTS = 20000;
    static constexpr size_t MAX_EXTENDS = 1000;
    static constexpr size_t MAX_REFERENCES = 100000;
    static constexpr size_t MAX_ERRORS = 100;

    // Parses `text` (named `file` in messages); includes and instances are resolved against
    // `include_root` (fragments may include fragments; a cycle is an error) and every extend is
    // applied. Returns the top-level nodes of the finished tree.
    static bool Parse(const std::string& text, const std::string& file,
                      const std::string& include_root, std::vector<SceneNodeDecl>& out,
                      std::vector<SceneError>& errors);
    static bool ParseFile(const std::string& path, const std::string& display_name,
                          const std::string& include_root, std::vector<SceneNodeDecl>& out,
                          std::vector<SceneError>& errors);
};

}  // namespace platform
