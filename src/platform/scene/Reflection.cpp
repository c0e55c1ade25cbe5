/*
 * Turns parsed scene values into typed fields of components, and event text into calls on them.
 * Binding has two phases: plain values are checked and stored at once, while node references and
 * event targets are queued and resolved when the whole tree stands. One context travels through
 * nested values, its field name extended on the way in and restored on the way out, so that an
 * error names the exact spot. Queued work writes through raw pointers to the bound fields, so the
 * objects holding them must stay in place until it has run.
 */
#include "platform/scene/Reflection.h"

#include <cfloat>
#include <cmath>
#include <set>

#include "platform/core/Log.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneIndex.h"

namespace platform {

void BindContext::Error(const std::string& message, int at_line) const {
    if (!errors) return;
    // Only errors of this load count towards the cap. A list shorter than the base counts as zero
    // instead of wrapping round to a huge unsigned number.
    size_t count = errors->size() >= error_base ? errors->size() - error_base : 0;
    if (count > SceneFile::MAX_ERRORS) return;
    if (count == SceneFile::MAX_ERRORS) {
        // The note itself raises the count to one above the cap, so the next call returns at the
        // test above and the note appears once per load. A line of 0 means the caller knew none,
        // and the context's line is used.
        errors->push_back(
            {file, at_line ? at_line : line, "", "", "too many errors; the rest are not shown"});
        return;
    }
    errors->push_back(
        SceneError{file, at_line ? at_line : line, node_path, field, message}.Clipped());
}

// Values that are neither text nor a list of texts are passed over without an error, since the
// field's own codec reports them. An entry of a list is noted with its position, for example
// "frames[2]" for the third entry of a field "frames".
void BindContext::NoteSprites(const SceneValue& v) const {
    if (!sprites) return;
    auto note = [this](const SceneValue& item, const std::string& at_field) {
        if (item.kind == SceneValue::Kind::Text && !item.text.empty())
            sprites->push_back(
                {item.text, file, item.line ? item.line : line, node_path, at_field});
    };
    if (v.kind == SceneValue::Kind::List) {
        for (size_t i = 0; i < v.items.size(); ++i)
            note(v.items[i], field + "[" + std::to_string(i) + "]");
    } else {
        note(v, field);
    }
}

// Without a queue the work is dropped, so a context that has none checks values but leaves
// references unresolved.
void BindContext::Defer(std::function<void(BindContext&)> fn, int at_line) const {
    if (!deferred) return;
    // Each waiting reference holds a copy of its context: their number bounds the load's memory.
    if (deferred->size() >= SceneFile::MAX_REFERENCES) {
        if (deferred->size() == SceneFile::MAX_REFERENCES) {
            Error("more than " + std::to_string(SceneFile::MAX_REFERENCES) +
                      " node references and event bindings in one scene",
                  at_line);
            // This empty entry takes the queue one past the limit, so later calls fail the
            // equality test and are dropped without a further message.
            deferred->push_back([] {});  // reported once
        }
        return;
    }
    // The caller goes on changing its context, such as the field name, while it binds further
    // values. The copy keeps the state of this moment, so an error found later still names the
    // right field.
    BindContext copy = *this;
    deferred->push_back([copy, fn = std::move(fn)]() mutable { fn(copy); });
}

// Paths come in three forms: "." is the node itself, a path starting with "./" or "../" is walked
// from that node, and anything else is looked up from the scene's roots. The index is used once it
// is built; before that the scene is searched directly.
GameObject* BindContext::ResolveNode(const std::string& path, int at_line) const {
    GameObject* found = nullptr;
    if (path == ".") {
        found = node;
    } else if (StartsWith(path, "./") || StartsWith(path, "../")) {
        GameObject* cur = node;
        std::string rest = path;
        // Each leading step is cut off in turn: "../../Door" climbs two parents and leaves "Door"
        // to be found below the second. Climbing past a root makes cur null, which ends the loop
        // and leads to the error below.
        while (cur && (StartsWith(rest, "./") || StartsWith(rest, "../"))) {
            if (StartsWith(rest, "../")) {
                cur = cur->Parent();
                rest = rest.substr(3);
            } else {
                rest = rest.substr(2);
            }
        }
        // An empty rest means that the path was only steps, such as "../", so the node reached is
        // itself the answer.
        if (cur)
            found = rest.empty()              ? cur
                    : index && index->Built() ? index->FindPath(cur, rest)
                                              : cur->FindPath(rest);
    } else if (index && index->Built()) {
        found = index->Find(path);
        // The lookup by name reports its own, more precise error, so its result is returned
        // directly to avoid a second message.
        if (!found) return ResolveByName(path, at_line);
    } else if (scene) {
        found = scene->Find(path);
        if (!found) return ResolveByName(path, at_line);
    }
    if (!found) Error("no node at path '" + path + "'", at_line);
    return found;
}

// Fallback for a path whose full form was not found: "Door/Handle" looks for the one node named
// "Door" anywhere in the scene, then for "Handle" below it. A path without a slash is taken whole
// as the name.
GameObject* BindContext::ResolveByName(const std::string& path, int at_line) const {
    const size_t slash = path.find('/');
    const std::string name = path.substr(0, slash);
    std::vector<GameObject*> named;
    if (index && index->Built()) {
        named = index->Named(name);
    } else if (scene) {
        scene->ForEach([&](GameObject& obj) {
            if (obj.Name() == name) named.push_back(&obj);
        });
    }
    if (named.empty()) {
        Error("no node at path '" + path + "', and no node is named '" + name + "'", at_line);
        return nullptr;
    }
    // Picking one of several would make the binding depend on scene order, so this is an error.
    // The message gives the paths of the first two, and adds dots from the third on.
    if (named.size() > 1) {
        Error("'" + path + "': " + std::to_string(named.size()) + " nodes are named '" + name +
                  "' (" + named[0]->Path() + ", " + named[1]->Path() +
                  (named.size() > 2 ? ", ..." : "") +
                  "); give a path from a root or from a node of a name of its own",
              at_line);
        return nullptr;
    }
    if (slash == std::string::npos) return named[0];
    const std::string rest = path.substr(slash + 1);
    GameObject* found =
        index && index->Built() ? index->FindPath(named[0], rest) : named[0]->FindPath(rest);
    if (!found)
        Error("no node '" + path.substr(slash + 1) + "' under '" + named[0]->Path() + "'", at_line);
    return found;
}

// Returns nullptr without reporting anything, for an unknown type as well as for a missing
// component; the caller words the error. Components of derived types match too.
Component* BindContext::FindComponentByType(const std::string& type_name) const {
    const TypeInfo* type = TypeRegistry::Get().Find(type_name);
    if (!type) return nullptr;
    Component* found = nullptr;
    if (index && index->Built()) {
        found = index->FirstOfType(*type);
        if (found) return found;
    }
    auto search = [&](GameObject& obj) {
        // ForEach goes on to the remaining objects after a match, so this guard is what keeps the
        // first one.
        if (found) return;
        for (auto& c : obj.Components())
            if (c->GetType().IsA(*type)) {
                found = c.get();
                return;
            }
    };
    // A built index has already answered for the scene, so only the persistent scene is left to
    // search in that case.
    if (scene && !(index && index->Built())) scene->ForEach(search);
    if (!found && scene && scene->GetEngine()) scene->GetEngine()->Persistent().ForEach(search);
    return found;
}

// Walks from the type itself up to its bases, so a field of a derived type hides one of the same
// name further up. The pointer refers into the type's own list and would dangle if fields were
// added afterwards.
const FieldInfo* TypeInfo::FindField(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

// Same walk as for fields: the most derived method of that name wins.
const MethodInfo* TypeInfo::FindMethod(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (auto it = t->methods.find(n); it != t->methods.end()) return &it->second;
    return nullptr;
}

// Compares addresses, not names, which relies on each component type having a single TypeInfo. A
// type counts as its own kind.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

TypeRegistry& TypeRegistry::Get() {
    // Components register from static initialisers in their own source files, whose order across
    // files is not fixed. A local static is built on first use, so the registry exists whichever
    // of them comes first.
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::Register(const TypeInfo* info) {
    // The registry keeps the bare pointer, so the type must outlive it. A second type of the same
    // name replaces the first.
    types_[info->name] = info;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
}

// The order is that of the map, by type name, and so does not depend on registration order.
std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : types_) out.push_back(t);
    return out;
}

void Event::Invoke() const {
    // Copy first: a handler may change this event's listeners.
    auto bindings_copy = bindings;
    // A binding whose target was not resolved keeps a null target and is skipped.
    for (auto& b : bindings_copy)
        if (b.target && b.method) b.method->call(*b.target, b.arg);
    // Copied only after the bindings have run, so a listener that a binding adds is still called
    // this time. One added by another listener waits for the next Invoke, and one removed by
    // another listener is still called in this round.
    auto listeners_copy = listeners_;
    for (auto& [id, fn] : listeners_copy) fn();
}

int Event::AddListener(std::function<void()> fn) {
    // Ids count up and are not handed out again after a removal, so an old id cannot remove a
    // newer listener.
    int id = next_listener_++;
    listeners_.emplace_back(id, std::move(fn));
    return id;
}

void Event::RemoveListener(int id) {
    // An id that is not in the list removes nothing.
    std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

// Splits "Manager01.InputAction01(3)" into type "Manager01", method "InputAction01" and argument
// "3". This checks the form only; whether the type and method exist is for the caller to find out.
// On failure type and method are left as they were.
bool Event::ParseCall(const std::string& text, std::string& type, std::string& method,
                      std::string& arg, bool& has_arg, std::string& error) {
    std::string t = Trim(text);
    has_arg = false;
    arg.clear();
    auto paren = t.find('(');
    std::string head = t;
    if (paren != std::string::npos) {
        // The first opening bracket is matched with the very last character, so the argument
        // itself may contain brackets.
        if (t.back() != ')') {
            error = "'" + text + "': missing ')'";
            return false;
        }
        // The length leaves out the head and both brackets: "A.B(3)" has 6 characters with the
        // bracket at 3, which gives 6 - 3 - 2 = 1 character from position 4.
        arg = Trim(t.substr(paren + 1, t.size() - paren - 2));
        has_arg = true;
        head = Trim(t.substr(0, paren));
        // One pair of surrounding quotes is removed after trimming, so quoting is the way to keep
        // spaces at the ends of an argument.
        if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"')
            arg = arg.substr(1, arg.size() - 2);
    }
    // Searched in the head alone, so the dot of an argument such as 0.5 does not matter. Both
    // sides of the dot must be non-empty.
    auto dot = head.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= head.size()) {
        error = "'" + text + "' is not Component.Method or Component.Method(argument)";
        return false;
    }
    type = head.substr(0, dot);
    method = head.substr(dot + 1);
    return true;
}

// Converts the argument text to the kind the method was registered with. The kind is set in the
// result even when the conversion fails, so the result is of use only when this returns true.
bool BindMethodArg(const MethodInfo& method, const std::string& arg, bool has_arg, MethodArg& out,
                   std::string& error) {
    out = {};
    out.kind = method.arg;
    if (method.arg == MethodArg::Kind::None) {
        // Empty brackets are accepted here: "Type.Method()" means the same as "Type.Method". For a
        // method that takes text, the same brackets pass an empty text.
        if (has_arg && !arg.empty()) {
            error = "method " + method.name + " takes no argument";
            return false;
        }
        return true;
    }
    if (!has_arg) {
        error = "method " + method.name + " needs an argument";
        return false;
    }
    switch (method.arg) {
        case MethodArg::Kind::Int: {
            auto v = ParseInt(arg);
            if (!v) {
                error = "method " + method.name + " takes an integer, got '" + arg + "'";
                return false;
            }
            out.i = *v;
            return true;
        }
        case MethodArg::Kind::Float: {
            auto v = ParseDouble(arg);
            if (!v) {
                error = "method " + method.name + " takes a number, got '" + arg + "'";
                return false;
            }
            out.f = static_cast<float>(*v);
            return true;
        }
        case MethodArg::Kind::Bool:
            if (arg != "true" && arg != "false") {
                error = "method " + method.name + " takes true or false, got '" + arg + "'";
                return false;
            }
            out.b = arg == "true";
            return true;
        case MethodArg::Kind::Text:
            out.text = arg;
            return true;
        // Already handled before the switch; the case is there so that the switch names every
        // kind.
        case MethodArg::Kind::None:
            break;
    }
    return true;
}

// Reports its own error and leaves the output alone on failure, so callers just return false.
bool BindNumber(double& out, const SceneValue& v, BindContext& ctx) {
    if (v.kind != SceneValue::Kind::Number) {
        ctx.Error("expected a number, got " + v.Describe(), v.line);
        return false;
    }
    out = v.number;
    return true;
}

bool FieldCodec<bool>::Bind(bool& out, const SceneValue& v, BindContext& ctx) {
    if (v.kind != SceneValue::Kind::Bool) {
        ctx.Error("expected true or false, got " + v.Describe(), v.line);
        return false;
    }
    out = v.boolean;
    return true;
}

bool FieldCodec<int>::Bind(int& out, const SceneValue& v, BindContext& ctx) {
    double d = 0;
    if (!BindNumber(d, v, ctx)) return false;
    // The range is tested while the value is still a double, because casting one that does not fit
    // is undefined. 3.0 passes and 3.5 does not; a NaN is refused by the first comparison, since
    // it is unequal to itself.
    if (std::floor(d) != d || d < -2147483648.0 || d > 2147483647.0) {
        ctx.Error("expected a whole number, got " + v.Describe(), v.line);
        return false;
    }
    out = static_cast<int>(d);
    return true;
}

namespace {
// Numbers of the file are doubles; a field of single precision refuses what it cannot hold.
bool FitsFloat(const std::vector<double>& numbers) {
    // The negated comparison also refuses a NaN, for which "greater than" would be false. A value
    // such as 1e39 is above FLT_MAX, about 3.4e38, and is refused as well.
    for (double d : numbers)
        if (!(std::fabs(d) <= FLT_MAX)) return false;
    return true;
}
}  // namespace

// Only the range is checked; a number in range with more digits than a float holds is rounded
// without an error.
bool FieldCodec<float>::Bind(float& out, const SceneValue& v, BindContext& ctx) {
    double d = 0;
    if (!BindNumber(d, v, ctx)) return false;
    if (!FitsFloat({d})) {
        ctx.Error("the number " + v.Describe() + " is out of range", v.line);
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool FieldCodec<std::string>::Bind(std::string& out, const SceneValue& v, BindContext& ctx) {
    if (v.kind != SceneValue::Kind::Text) {
        ctx.Error("expected a quoted text, got " + v.Describe(), v.line);
        return false;
    }
    out = v.text;
    return true;
}

bool FieldCodec<Vec2>::Bind(Vec2& out, const SceneValue& v, BindContext& ctx) {
    if (v.kind != SceneValue::Kind::Vector || v.numbers.size() != 2 || !FitsFloat(v.numbers)) {
        ctx.Error("expected a vector (x, y), got " + v.Describe(), v.line);
        return false;
    }
    out = {static_cast<float>(v.numbers[0]), static_cast<float>(v.numbers[1])};
    return true;
}

// The third number may be left out: (4, 5) is read as (4, 5, 0).
bool FieldCodec<Vec3>::Bind(Vec3& out, const SceneValue& v, BindContext& ctx) {
    if (v.kind != SceneValue::Kind::Vector || (v.numbers.size() != 2 && v.numbers.size() != 3) ||
        !FitsFloat(v.numbers)) {
        ctx.Error("expected a vector (x, y, z), got " + v.Describe(), v.line);
        return false;
    }
    out = {static_cast<float>(v.numbers[0]), static_cast<float>(v.numbers[1]),
           v.numbers.size() == 3 ? static_cast<float>(v.numbers[2]) : 0.f};
    return true;
}

// Takes either a colour literal or a vector. Vector parts are stored as written, neither scaled
// nor clamped, and a missing alpha becomes 1, so (1, 0, 0) is opaque.
bool FieldCodec<Color>::Bind(Color& out, const SceneValue& v, BindContext& ctx) {
    if (v.kind == SceneValue::Kind::Color) {
        out = v.color;
        return true;
    }
    if (v.kind == SceneValue::Kind::Vector && (v.numbers.size() == 3 || v.numbers.size() == 4) &&
        FitsFloat(v.numbers)) {
        out = {static_cast<float>(v.numbers[0]), static_cast<float>(v.numbers[1]),
               static_cast<float>(v.numbers[2]),
               v.numbers.size() == 4 ? static_cast<float>(v.numbers[3]) : 1.f};
        return true;
    }
    ctx.Error("expected a colour #rrggbb[aa] or (r, g, b[, a]), got " + v.Describe(), v.line);
    return false;
}

// True means only that the value has the right form. The pointer stays null until the queue runs,
// and a path that leads nowhere is reported then, not through this result.
bool FieldCodec<GameObject*>::Bind(GameObject*& out, const SceneValue& v, BindContext& ctx) {
    out = nullptr;
    if (v.kind == SceneValue::Kind::None) return true;
    if (v.kind != SceneValue::Kind::Ref) {
        ctx.Error("expected a node reference (@path), got " + v.Describe(), v.line);
        return false;
    }
    // The queued work writes through this address, so the field must not move before then.
    GameObject** slot = &out;
    std::string path = v.text;
    int line = v.line;
    ctx.Defer([slot, path, line](BindContext& c) { *slot = c.ResolveNode(path, line); }, line);
    return true;
}

namespace {
// Type, method and argument are checked at once, as they need only the registry. The target needs
// the finished tree and is queued, so the binding is stored without one at first.
bool BindOneCall(Event& out, const SceneValue& v, BindContext& ctx) {
    std::string call_text;
    std::string target_path;
    if (v.kind == SceneValue::Kind::Text) {
        call_text = v.text;
    } else if (v.kind == SceneValue::Kind::Record) {
        // A record without a target behaves like the plain text form. One without a call leaves
        // the text empty, which the parser below rejects.
        for (auto& [k, fv] : v.fields) {
            if (k == "call" && fv.kind == SceneValue::Kind::Text)
                call_text = fv.text;
            else if (k == "target" && fv.kind == SceneValue::Kind::Ref)
                target_path = fv.text;
            else {
                ctx.Error(
                    "an event record has call = \"Type.Method(arg)\" and target = @path, not '" +
                        k + "'",
                    v.line);
                return false;
            }
        }
    } else {
        ctx.Error("expected \"Component.Method(argument)\", got " + v.Describe(), v.line);
        return false;
    }
    std::string type, method, arg, error;
    bool has_arg = false;
    if (!Event::ParseCall(call_text, type, method, arg, has_arg, error)) {
        ctx.Error(error, v.line);
        return false;
    }
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    if (!info) {
        ctx.Error("unknown component type '" + type + "' in '" + call_text + "'", v.line);
        return false;
    }
    const MethodInfo* m = info->FindMethod(method);
    if (!m) {
        ctx.Error("component " + type + " has no bindable method '" + method + "'", v.line);
        return false;
    }
    Event::Binding binding;
    binding.method = m;
    binding.text = call_text;
    if (!BindMethodArg(*m, arg, has_arg, binding.arg, error)) {
        ctx.Error(error + " in '" + call_text + "'", v.line);
        return false;
    }
    // The queued work finds this binding again by its index, since later entries may make the
    // vector reallocate. The event itself must stay where it is.
    out.bindings.push_back(binding);
    size_t index = out.bindings.size() - 1;
    Event* event = &out;
    int line = v.line;
    ctx.Defer(
        [event, index, type, target_path, info, line, call_text](BindContext& c) {
            Component* target = nullptr;
            // An explicit target must hold a component of the type or of one derived from it.
            // Without a target, the first such component of the scene is used, then of the
            // persistent scene.
            if (!target_path.empty()) {
                GameObject* node = c.ResolveNode(target_path, line);
                if (!node) return;
                for (auto& comp : node->Components())
                    if (comp->GetType().IsA(*info)) target = comp.get();
                if (!target)
                    c.Error(
                        "node '" + node->Path() + "' has no " + type + " for '" + call_text + "'",
                        line);
            } else {
                target = c.FindComponentByType(type);
                if (!target) c.Error("no " + type + " in the scene for '" + call_text + "'", line);
            }
            // After a failed search this stores null, which Invoke skips.
            event->bindings[index].target = target;
        },
        line);
    return true;
}
}  // namespace

bool FieldCodec<Event>::Bind(Event& out, const SceneValue& v, BindContext& ctx) {
    // Replaces the bindings of an earlier bind, so None gives an event without any. Listeners
    // added by code are kept.
    out.bindings.clear();
    if (v.kind == SceneValue::Kind::None) return true;
    if (v.kind == SceneValue::Kind::List) {
        out.bindings.reserve(v.items.size());  // deferred resolution keeps indexes, not pointers
        bool ok = true;
        // The call stands before "&& ok" so that it runs even after a failure; every bad entry of
        // the list is then reported in one load.
        for (auto& item : v.items) ok = BindOneCall(out, item, ctx) && ok;
        return ok;
    }
    return BindOneCall(out, v, ctx);
}

// The object is untyped: it must be of the type the fields were built for, because their bind
// functions cast it back without a check. Fields that the record does not mention keep their
// values.
bool BindRecord(void* object, const std::vector<FieldInfo>& fields, const std::string& type_name,
                const SceneValue& v, BindContext& ctx) {
    if (v.kind != SceneValue::Kind::Record) {
        ctx.Error("expected a " + type_name + " {field = value ...}, got " + v.Describe(), v.line);
        return false;
    }
    bool ok = true;
    std::set<std::string> given;
    for (auto& [name, value] : v.fields) {
        if (!given.insert(name).second) {
            // A second binding would leave the first one's deferred references pointing into
            // storage the second one replaced.
            std::string outer = ctx.field;
            ctx.field = outer + "." + name;
            ctx.Error("given twice in one record", value.line);
            ctx.field = outer;
            ok = false;
            continue;
        }
        const FieldInfo* f = nullptr;
        for (auto& fi : fields)
            if (fi.name == name) f = &fi;
        std::string outer = ctx.field;
        // Names the nested place for errors: inside "steps[2]", a field "delay" is reported as
        // "steps[2].delay".
        ctx.field = outer + "." + name;
        if (!f) {
            std::string known;
            for (auto& fi : fields) known += (known.empty() ? "" : ", ") + fi.name;
            ctx.Error("unknown field (known: " + known + ")", value.line);
            ok = false;
        } else {
            // Bind comes first so that one bad field does not keep the others from being bound and
            // checked.
            ok = f->bind(object, value, ctx) && ok;
            // Must run before the field name is restored below, since the noted sprites carry that
            // name.
            if (f->names_sprite) ctx.NoteSprites(value);
        }
        ctx.field = outer;
    }
    return ok;
}

}  // namespace platform
