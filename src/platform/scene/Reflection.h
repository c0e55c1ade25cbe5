// The small reflection table through which the scene loader fills components.
//
// A component class declares each editor field once, with ESCAPE_FIELD in its class body; the
// declaration is also the field's registration. Bindable methods are registered by name:
//
//   class Blinker : public platform::Component {
//       ESCAPE_COMPONENT(Blinker)
//   public:
//       ESCAPE_FIELD(TweenAlpha*, tween);
//       ESCAPE_FIELD(float, period, 0.5f);  // a default value after the name
//       platform::Routine Blink(int times);
//   };
//   // Blinker.cpp, inside the class's namespace:
//   ESCAPE_REGISTER_COMPONENT(Blinker, platform::Component) {
//       type.Method("Blink", &Blinker::Blink);
//   }
//
// ESCAPE_FIELD numbers its field by its line below ESCAPE_COMPONENT, so the registration finds
// the declared fields in declaration order without a list of its own (at most MAX_FIELD_LINES
// lines down; two on one line do not compile). `type.Field(name, &Class::member)` still
// registers a member declared otherwise, such as a base class's. A field whose text (or list of
// texts) names pictures of the sprites folder is registered with `type.SpriteField(...)`
// (`b.SpriteField` in a record), so that the asset check finds a missing picture.
//
// Field types: bool, int, float, double, std::string, Vec2, Vec3, Color, GameObject*, pointers
// to components (a node reference; the node must hold such a component), enumerations with an
// EnumNames() table found by argument-dependent lookup, records with a static
// Reflect(StructBuilder<T>&), Event, AssetRef-like types with their own FieldCodec, and
// std::vector of any of these. Node references are resolved after the whole tree is built,
// so they may point forwards. A reference @Name whose first step names no root node is
// resolved by name: the one node of the scene called Name (then the rest of the path below
// it), so a binding survives the node's move to another parent; a name that several nodes
// share is an error that asks for a path.
//
// Methods bound from events take no argument or one int, float, bool or text argument; a
// method returning Routine is started as a routine of its component.
#pragma once

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"

namespace platform {

class Scene;
class SceneIndex;

// Where a value is being bound, for resolving references and reporting errors.
class BindContext {
public:
    std::string file;
    std::string node_path;
    std::string field;
    int line = 0;
    GameObject* node = nullptr;
    Scene* scene = nullptr;
    std::vector<SceneError>* errors = nullptr;
    size_t error_base = 0;  // errors->size() when the load began: the error cap counts from it
    std::vector<std::function<void()>>* deferred = nullptr;
    // The scene's look-ups once its whole tree exists (deferred work runs then); without it,
    // references are searched in the scene itself.
    const SceneIndex* index = nullptr;
    // Where the sprite names of the fields that name pictures are gathered, when asked for.
    std::vector<SceneSpriteUse>* sprites = nullptr;

    // Records the error; past SceneFile::MAX_ERRORS of one load, one last note and then nothing.
    void Error(const std::string& message, int at_line = 0) const;
    // Runs `fn` once every node of the scene exists (with this context restored); `at_line` is
    // the value's line, for the error when the scene holds too many such references.
    void Defer(std::function<void(BindContext&)> fn, int at_line = 0) const;
    // Resolves a node path as written after '@'; reports an error and returns nullptr if absent.
    // A path whose first step names no root starts at the one node of the scene so named.
    GameObject* ResolveNode(const std::string& path, int at_line) const;
    // Gathers the sprite names of a picture-naming field's value (a text or a list of texts;
    // an empty text names no picture) into `sprites`, if it is set.
    void NoteSprites(const SceneValue& v) const;
    // The first component of the named type in the scene (then the persistent scene).
    Component* FindComponentByType(const std::string& type_name) const;

private:
    GameObject* ResolveByName(const std::string& path, int at_line) const;
};

template <class F, class Enable = void>
struct FieldCodec;  // static bool Bind(F&, const SceneValue&, BindContext&); static std::string
                    // Name();

struct MethodArg {
    enum class Kind { None, Int, Float, Bool, Text };
    Kind kind = Kind::None;
    int i = 0;
    float f = 0;
    bool b = false;
    std::string text;
};

struct MethodInfo {
    std::string name;
    MethodArg::Kind arg = MethodArg::Kind::None;
    std::function<void(Component&, const MethodArg&)> call;
};

struct FieldInfo {
    std::string name;
    std::string type_name;
    std::function<bool(void* object, const SceneValue&, BindContext&)> bind;
    // Its text, or each text of its list, is the name of a picture in the sprites folder
    // (registered with SpriteField); the asset check looks for each picture.
    bool names_sprite = false;
};

class TypeInfo {
public:
    std::string name;
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> factory;  // empty for abstract types
    std::vector<FieldInfo> fields;
    std::map<std::string, MethodInfo> methods;

    const FieldInfo* FindField(const std::string& n) const;
    const MethodInfo* FindMethod(const std::string& n) const;
    bool IsA(const TypeInfo& other) const;
};

class TypeRegistry {
public:
    static TypeRegistry& Get();
    void Register(const TypeInfo* info);
    const TypeInfo* Find(const std::string& name) const;
    std::vector<const TypeInfo*> All() const;

private:
    std::map<std::string, const TypeInfo*> types_;
};

// An event bound in the scene ("BtnManager.BtnTap", "Manager01.InputAction01(3)"), with
// listeners code may add. Invoke calls the bindings in order, then the listeners.
class Event {
public:
    struct Binding {
        Component* target = nullptr;
        const MethodInfo* method = nullptr;
        MethodArg arg;
        std::string text;  // as written, for messages
    };
    std::vector<Binding> bindings;

    void Invoke() const;
    int AddListener(std::function<void()> fn);
    void RemoveListener(int id);
    bool Empty() const { return bindings.empty() && listeners_.empty(); }

    // Parses "Type.Method" or "Type.Method(arg)"; false with a message when malformed.
    static bool ParseCall(const std::string& text, std::string& type, std::string& method,
                          std::string& arg, bool& has_arg, std::string& error);

private:
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int next_listener_ = 1;
};

bool BindMethodArg(const MethodInfo& method, const std::string& arg, bool has_arg, MethodArg& out,
                   std::string& error);

// --- Codecs ---------------------------------------------------------------------------------

bool BindNumber(double& out, const SceneValue& v, BindContext& ctx);

template <>
struct FieldCodec<bool> {
    static std::string Name() { return "boolean"; }
    static bool Bind(bool& out, const SceneValue& v, BindContext& ctx);
};
template <>
struct FieldCodec<int> {
    static std::string Name() { return "integer"; }
    static bool Bind(int& out, const SceneValue& v, BindContext& ctx);
};
template <>
struct FieldCodec<float> {
    static std::string Name() { return "number"; }
    static bool Bind(float& out, const SceneValue& v, BindContext& ctx);
};
template <>
struct FieldCodec<double> {
    static std::string Name() { return "number"; }
    static bool Bind(double& out, const SceneValue& v, BindContext& ctx) {
        return BindNumber(out, v, ctx);
    }
};
template <>
struct FieldCodec<std::string> {
    static std::string Name() { return "text"; }
    static bool Bind(std::string& out, const SceneValue& v, BindContext& ctx);
};
template <>
struct FieldCodec<Vec2> {
    static std::string Name() { return "2D vector"; }
    static bool Bind(Vec2& out, const SceneValue& v, BindContext& ctx);
};
template <>
struct FieldCodec<Vec3> {
    static std::string Name() { return "3D vector"; }
    static bool Bind(Vec3& out, const SceneValue& v, BindContext& ctx);
};
template <>
struct FieldCodec<Color> {
    static std::string Name() { return "colour"; }
    static bool Bind(Color& out, const SceneValue& v, BindContext& ctx);
};
template <>
struct FieldCodec<GameObject*> {
    static std::string Name() { return "node reference"; }
    static bool Bind(GameObject*& out, const SceneValue& v, BindContext& ctx);
};
template <>
struct FieldCodec<Event> {
    static std::string Name() { return "event"; }
    static bool Bind(Event& out, const SceneValue& v, BindContext& ctx);
};

template <class C>
struct FieldCodec<C*, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static std::string Name() { return "reference to a node with " + C::StaticType().name; }
    static bool Bind(C*& out, const SceneValue& v, BindContext& ctx) {
        out = nullptr;
        if (v.kind == SceneValue::Kind::None) return true;
        if (v.kind != SceneValue::Kind::Ref) {
            ctx.Error("expected a node reference (@path), got " + std::string(v.KindName()),
                      v.line);
            return false;
        }
        C** slot = &out;
        std::string path = v.text;
        int line = v.line;
        ctx.Defer(
            [slot, path, line](BindContext& c) {
                GameObject* node = c.ResolveNode(path, line);
                if (!node) return;
                C* comp = node->GetComponent<C>();
                if (!comp)
                    c.Error("node '" + node->Path() + "' has no " + C::StaticType().name, line);
                *slot = comp;
            },
            line);
        return true;
    }
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { EnumNames(e) } -> std::convertible_to<std::span<const std::pair<E, const char*>>>;
};

template <NamedEnum E>
struct FieldCodec<E> {
    static std::string Name() { return "name"; }
    static bool Bind(E& out, const SceneValue& v, BindContext& ctx) {
        auto table = EnumNames(E{});
        if (v.kind == SceneValue::Kind::Word || v.kind == SceneValue::Kind::Text) {
            for (auto& [value, name] : table)
                if (v.text == name) {
                    out = value;
                    return true;
                }
        }
        std::string names;
        for (auto& [value, name] : table) names += (names.empty() ? "" : ", ") + std::string(name);
        ctx.Error("expected one of " + names + ", got " + v.Describe(), v.line);
        return false;
    }
};

template <class S>
class StructBuilder;

template <class F>
inline constexpr bool IsSpriteNameField =
    std::is_same_v<F, std::string> || std::is_same_v<F, std::vector<std::string>>;

template <class S>
concept ReflectedStruct = std::is_class_v<S> && requires(StructBuilder<S>& b) {
    S::Reflect(b);
};

template <class S>
class StructBuilder {
public:
    template <class F>
    StructBuilder& Field(const char* name, F S::*member) {
        fields.push_back(FieldInfo{name, FieldCodec<F>::Name(),
                                   [member](void* obj, const SceneValue& v, BindContext& ctx) {
                                       return FieldCodec<F>::Bind(static_cast<S*>(obj)->*member, v,
                                                                  ctx);
                                   }});
        return *this;
    }
    // A field naming a picture of the sprites folder (a text, or a list of texts).
    template <class F>
    StructBuilder& SpriteField(const char* name, F S::*member) {
        static_assert(IsSpriteNameField<F>, "a sprite field is a text or a list of texts");
        Field(name, member);
        fields.back().names_sprite = true;
        return *this;
    }
    std::vector<FieldInfo> fields;
};

bool BindRecord(void* object, const std::vector<FieldInfo>& fields, const std::string& type_name,
                const SceneValue& v, BindContext& ctx);

template <ReflectedStruct S>
struct FieldCodec<S> {
    static const std::vector<FieldInfo>& Fields() {
        static const std::vector<FieldInfo> fields = [] {
            StructBuilder<S> b;
            S::Reflect(b);
            return b.fields;
        }();
        return fields;
    }
    static std::string Name() { return "record"; }
    static bool Bind(S& out, const SceneValue& v, BindContext& ctx) {
        return BindRecord(&out, Fields(), "record", v, ctx);
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string Name() { return "list of " + FieldCodec<T>::Name(); }
    static bool Bind(std::vector<T>& out, const SceneValue& v, BindContext& ctx) {
        if (v.kind != SceneValue::Kind::List) {
            ctx.Error("expected a list [..], got " + std::string(v.KindName()), v.line);
            return false;
        }
        // Deferred references point into the elements: size the list once, never grow it later.
        out.clear();
        out.resize(v.items.size());
        bool ok = true;
        for (size_t i = 0; i < v.items.size(); ++i) {
            std::string outer = ctx.field;
            ctx.field = outer + "[" + std::to_string(i) + "]";
            ok = FieldCodec<T>::Bind(out[i], v.items[i], ctx) && ok;
            ctx.field = outer;
        }
        return ok;
    }
};

// --- Component types ----------------------------------------------------------------------

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // A field of T or of a base class of T that is not a registered type of its own.
    template <class F, class B>
    requires std::is_base_of_v<B, T> TypeBuilder& Field(const char* name, F B::*member) {
        info_.fields.push_back(
            FieldInfo{name, FieldCodec<F>::Name(),
                      [member](void* obj, const SceneValue& v, BindContext& ctx) {
                          return FieldCodec<F>::Bind(
                              static_cast<T*>(static_cast<Component*>(obj))->*member, v, ctx);
                      }});
        return *this;
    }
    // A field naming a picture of the sprites folder (a text, or a list of texts).
    template <class F, class B>
    requires std::is_base_of_v<B, T> TypeBuilder& SpriteField(const char* name, F B::*member) {
        static_assert(IsSpriteNameField<F>, "a sprite field is a text or a list of texts");
        Field(name, member);
        info_.fields.back().names_sprite = true;
        return *this;
    }

    TypeBuilder& Method(const char* name, void (T::*fn)()) {
        return Add(name, MethodArg::Kind::None,
                   [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); });
    }
    TypeBuilder& Method(const char* name, void (T::*fn)(int)) {
        return Add(name, MethodArg::Kind::Int,
                   [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(a.i); });
    }
    TypeBuilder& Method(const char* name, void (T::*fn)(float)) {
        return Add(name, MethodArg::Kind::Float,
                   [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(a.f); });
    }
    TypeBuilder& Method(const char* name, void (T::*fn)(bool)) {
        return Add(name, MethodArg::Kind::Bool,
                   [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(a.b); });
    }
    TypeBuilder& Method(const char* name, void (T::*fn)(std::string)) {
        return Add(name, MethodArg::Kind::Text,
                   [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(a.text); });
    }
    TypeBuilder& Method(const char* name, void (T::*fn)(const std::string&)) {
        return Add(name, MethodArg::Kind::Text,
                   [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(a.text); });
    }
    TypeBuilder& Method(const char* name, Routine (T::*fn)()) {
        return Add(name, MethodArg::Kind::None, [fn, name](Component& c, const MethodArg&) {
            c.StartRoutine((static_cast<T&>(c).*fn)(), name);
        });
    }
    TypeBuilder& Method(const char* name, Routine (T::*fn)(float)) {
        return Add(name, MethodArg::Kind::Float, [fn, name](Component& c, const MethodArg& a) {
            c.StartRoutine((static_cast<T&>(c).*fn)(a.f), name);
        });
    }
    TypeBuilder& Method(const char* name, Routine (T::*fn)(int)) {
        return Add(name, MethodArg::Kind::Int, [fn, name](Component& c, const MethodArg& a) {
            c.StartRoutine((static_cast<T&>(c).*fn)(a.i), name);
        });
    }

private:
    TypeBuilder& Add(const char* name, MethodArg::Kind arg,
                     std::function<void(Component&, const MethodArg&)> call) {
        info_.methods[name] = MethodInfo{name, arg, std::move(call)};
        return *this;
    }
    TypeInfo& info_;
};

// --- Fields declared with ESCAPE_FIELD ---------------------------------------------------

inline constexpr int MAX_FIELD_LINES = 512;

// The slot of a declared field: its line below its class's ESCAPE_COMPONENT (0 is the
// class's own empty sentinel, which hides the base class's declared fields).
template <int N>
struct FieldSlot {};

// Registers T's declared fields in line order. A friend of every component class, so fields
// declared in a private section are found too.
template <class T>
struct DeclaredFields {
    static void Register(TypeBuilder<T>& type) {
        RegisterBlocks(type, std::make_integer_sequence<int, MAX_FIELD_LINES / BLOCK>{});
    }

private:
    // The slots go in blocks: clang refuses a fold expression of more than 256 terms.
    static constexpr int BLOCK = 64;
    static_assert(MAX_FIELD_LINES % BLOCK == 0);
    template <int... B>
    static void RegisterBlocks(TypeBuilder<T>& type, std::integer_sequence<int, B...>) {
        (RegisterBlock<B * BLOCK>(type, std::make_integer_sequence<int, BLOCK>{}), ...);
    }
    template <int FIRST, int... N>
    static void RegisterBlock(TypeBuilder<T>& type, std::integer_sequence<int, N...>) {
        (RegisterAt<FIRST + N + 1>(type), ...);
    }
    template <int N>
    static void RegisterAt(TypeBuilder<T>& type) {
        if constexpr (requires { T::EscapeDeclaredField(FieldSlot<N>{}, type); })
            T::EscapeDeclaredField(FieldSlot<N>{}, type);
    }
};

template <class T>
TypeInfo* MakeComponentType(const char* name, const TypeInfo& base,
                            void (*reflect)(TypeBuilder<T>&)) {
    auto* info = new TypeInfo();  // lives for the whole run, like the class itself
    info->name = name;
    info->base = &base;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info->factory = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    }
    TypeBuilder<T> builder(*info);
    DeclaredFields<T>::Register(builder);
    reflect(builder);
    TypeRegistry::Get().Register(info);
    return info;
}

}  // namespace platform

#define ESCAPE_COMPONENT(Class)                                                                   \
public:                                                                                           \
    static const ::platform::TypeInfo& StaticType();                                              \
    const ::platform::TypeInfo& GetType() const override {                                        \
        return StaticType();                                                                      \
    }                                                                                             \
    using EscapeSelf = Class;                                                                     \
    static constexpr int EscapeFieldsFrom = __LINE__;                                             \
    static void EscapeDeclaredField(::platform::FieldSlot<0>, ::platform::TypeBuilder<Class>&) {} \
    template <class>                                                                              \
    friend struct ::platform::DeclaredFields;                                                     \
                                                                                                  \
private:

// Declares a field (default-initialised, or from the values after its name) and registers it
// under its own name. The registration is a template so that the field's type need only be
// complete where the class is registered.
#define ESCAPE_FIELD(Type, name, ...)                                                             \
    Type name{__VA_ARGS__};                                                                       \
    template <class EscapeOwner = EscapeSelf>                                                     \
    static void EscapeDeclaredField(::platform::FieldSlot<__LINE__ - EscapeFieldsFrom>,           \
                                    ::platform::TypeBuilder<EscapeOwner>& type) {                 \
        type.Field(#name, &EscapeOwner::name);                                                    \
    }                                                                                             \
    static_assert(                                                                                \
        __LINE__ > EscapeFieldsFrom && __LINE__ - EscapeFieldsFrom < ::platform::MAX_FIELD_LINES, \
        "ESCAPE_FIELD " #name " must follow ESCAPE_COMPONENT within MAX_FIELD_LINES")

#define ESCAPE_REGISTER_COMPONENT(Class, Base)                                                    \
    static void Reflect_##Class(::platform::TypeBuilder<Class>& type);                            \
    const ::platform::TypeInfo& Class::StaticType() {                                             \
        static const ::platform::TypeInfo* info =                                                 \
            ::platform::MakeComponentType<Class>(#Class, Base::StaticType(), &Reflect_##Class);   \
        return *info;                                                                             \
    }                                                                                             \
    [[maybe_unused]] static const ::platform::TypeInfo& registered_##Class = Class::StaticType(); \
    static void Reflect_##Class([[maybe_unused]] ::platform::TypeBuilder<Class>& type)
