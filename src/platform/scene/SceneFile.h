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
//   }
//
// Node properties: active (bool), pos, rot (Euler degrees), scale (vectors), layer
// (world | closeup | ui; inherited from the parent when not given).
// Values: numbers, "texts" (\" \\ \n escapes), true/false, vectors (1, 2, 3), colours
// #rrggbb or #rrggbbaa, lists [a, b], records {key = value ...}, node references @Path/To/Node,
// @./Child, @../Sibling, @. (paths from the scene root unless they start with . or ..),
// bare words (enumeration names), and none.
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
};

struct SceneComponentDecl {
    std::string type;
    std::vector<SceneField> fields;
    int line = 0;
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
};

class SceneFile {
public:
    // Parses `text` (named `file` in messages); includes are resolved against `include_root`
    // (fragments may include fragments; a cycle is an error). Returns the top-level nodes.
    static bool Parse(const std::string& text, const std::string& file,
                      const std::string& include_root, std::vector<SceneNodeDecl>& out,
                      std::vector<SceneError>& errors);
    static bool ParseFile(const std::string& path, const std::string& display_name,
                          const std::string& include_root, std::vector<SceneNodeDecl>& out,
                          std::vector<SceneError>& errors);
};

}  // namespace platform
