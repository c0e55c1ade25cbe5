/*
 * Turns parsed node declarations into objects and components in two passes, and can check a scene
 * file by building its scene and throwing it away. The first pass creates the tree depth first and
 * binds values, while work that needs the whole tree is queued as functions. The index is then
 * built over the finished tree and the queue is run. Problems go into the caller's error list
 * without stopping the build, and success is judged by whether that list grew.
 */
#include "platform/scene/SceneLoader.h"

#include <filesystem>
#include <set>

#include "platform/core/Paths.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneIndex.h"

namespace platform {

namespace {

// Takes a bare word or a quoted text, so layer=ui and layer="ui" mean the same. On failure `out`
// is left unset.
bool ParseLayer(const SceneValue& v, Layer& out) {
    if (v.kind != SceneValue::Kind::Word && v.kind != SceneValue::Kind::Text) return false;
    if (v.text == "world")
        out = Layer::World;
    else if (v.text == "closeup")
        out = Layer::CloseUp;
    else if (v.text == "ui")
        out = Layer::UI;
    else
        return false;
    return true;
}

// The state one build shares between its nodes. Every BindContext points at the error list, the
// deferred list and the index held here, so a Builder must stay where it is until the deferred
// functions have run.
struct Builder {
    Builder(Engine& e, Scene& s, std::vector<SceneError>& errs, std::vector<SceneSpriteUse>* spr)
        : engine(e), scene(s), errors(errs), error_base(errs.size()), sprites(spr) {}

    Engine& engine;
    Scene& scene;
    std::vector<SceneError>& errors;
    size_t error_base;
    std::vector<SceneSpriteUse>* sprites;
    std::vector<std::function<void()>> deferred;
    SceneIndex index;

    void BuildNode(const SceneNodeDecl& decl, GameObject* parent, int depth) {
        GameObject* obj = scene.CreateObject(decl.name, parent);
        // The parent's layer is set before the properties are read, so that a layer property of
        // the node itself wins over the inherited one.
        if (parent) obj->SetLayer(parent->GetLayer());
        BindContext ctx;
        ctx.file = decl.file;
        ctx.node_path = obj->Path();
        ctx.node = obj;
        ctx.scene = &scene;
        ctx.errors = &errors;
        ctx.error_base = error_base;
        ctx.deferred = &deferred;
        // The index is still empty while nodes are being built. Only deferred functions, which run
        // after index.Build, can look anything up in it.
        ctx.index = &index;
        ctx.sprites = sprites;
        if (decl.name.empty()) ctx.Error("a node needs a name", decl.line);
        // Top-level nodes have depth 1, so level 64 is accepted and level 65 is an error.
        // Returning here skips the node's properties, components and children, which also ends the
        // recursion.
        if (depth > SceneFile::MAX_DEPTH) {
            ctx.Error(
                "nodes nested deeper than " + std::to_string(SceneFile::MAX_DEPTH) + " levels",
                decl.line);
            return;
        }
        std::set<std::string> given;
        for (auto& p : decl.props) {
            ctx.field = p.name;
            if (!p.file.empty()) ctx.file = p.file;
            // The first value stays in force; a repeated property is reported and not bound.
            if (!given.insert(p.name).second) {
                ctx.Error("given twice", p.line);
                continue;
            }
            if (p.name == "active") {
                bool active = true;
                if (FieldCodec<bool>::Bind(active, p.value, ctx)) obj->SetActive(active);
            } else if (p.name == "pos") {
                Vec3 v;
                if (FieldCodec<Vec3>::Bind(v, p.value, ctx)) obj->SetLocalPosition(v);
            } else if (p.name == "rot") {
                Vec3 v;
                if (FieldCodec<Vec3>::Bind(v, p.value, ctx)) obj->SetLocalRotation(v);
            } else if (p.name == "scale") {
                Vec3 v;
                float s = 0;
                if (p.value.kind == SceneValue::Kind::Number) {
                    if (FieldCodec<float>::Bind(s, p.value, ctx)) obj->SetLocalScale({s, s, s});
                } else if (FieldCodec<Vec3>::Bind(v, p.value, ctx)) {
                    // A scale of two numbers keeps depth unscaled: scale=(2, 3) sets (2, 3, 1),
                    // and the single number scale=2 sets (2, 2, 2).
                    if (p.value.numbers.size() == 2) v.z = 1;
                    obj->SetLocalScale(v);
                }
            } else if (p.name == "layer") {
                Layer layer;
                if (ParseLayer(p.value, layer))
                    obj->SetLayer(layer);
                else
                    ctx.Error("layer is world, closeup or ui, got " + p.value.Describe(), p.line);
            } else {
                ctx.Error("unknown node property (known: active, pos, rot, scale, layer)", p.line);
            }
        }
        // Component errors must not carry the name or file of the last property, which may come
        // from an extend in another file.
        ctx.field.clear();
        ctx.file = decl.file;
        for (auto& cdecl : decl.components) BuildComponent(cdecl, obj, ctx);
        for (auto& child : decl.children) BuildNode(child, obj, depth + 1);
    }

    // The context is taken by value, so the file and field set here do not leak into the node's
    // next component or its children.
    void BuildComponent(const SceneComponentDecl& decl, GameObject* obj, BindContext ctx) {
        if (!decl.file.empty()) ctx.file = decl.file;
        const TypeInfo* type = TypeRegistry::Get().Find(decl.type);
        if (!type) {
            ctx.Error("unknown component type '" + decl.type + "'", decl.line);
            return;
        }
        if (!type->factory) {
            ctx.Error("component type '" + decl.type + "' cannot be placed in a scene", decl.line);
            return;
        }
        auto comp = type->factory();
        // The pointer is taken before comp is moved into the object, because the fields are bound
        // after that.
        Component* raw = comp.get();
        obj->Attach(std::move(comp));  // the scene is not live: no hooks run yet
        std::set<std::string> given;
        for (auto& f : decl.fields) {
            ctx.field = decl.type + "." + f.name;
            if (!f.file.empty()) ctx.file = f.file;
            // Binding a field twice would leave the first binding's deferred references
            // pointing into storage the second one replaced.
            if (!given.insert(f.name).second) {
                ctx.Error("given twice", f.line);
                continue;
            }
            const FieldInfo* info = type->FindField(f.name);
            if (!info) {
                ctx.Error("unknown field", f.line);
                continue;
            }
            info->bind(raw, f.value, ctx);
            if (info->names_sprite) ctx.NoteSprites(f.value);
        }
    }
};

}  // namespace

std::unique_ptr<Scene> SceneLoader::Build(Engine& engine, const std::string& scene_name,
                                          const std::vector<SceneNodeDecl>& nodes,
                                          std::vector<SceneError>& errors,
                                          std::vector<SceneSpriteUse>* sprites) {
    auto scene = std::make_unique<Scene>(scene_name, &engine);
    size_t before = errors.size();
    Builder b(engine, *scene, errors, sprites);
    for (auto& n : nodes) b.BuildNode(n, nullptr, 1);
    // References are resolved once every node exists, so they may point forwards.
    b.index.Build(*scene);
    // These run even when the first pass found errors, so bad references are reported in the same
    // go. A deferred function must not add to the list, as that could invalidate the iterators of
    // this loop.
    for (auto& fn : b.deferred) fn();
    // The caller's list may already hold errors, so only growth since entry counts as failure.
    if (errors.size() != before) return nullptr;
    return scene;
}

bool SceneLoader::Check(Engine& engine, const std::string& scene_name,
                        std::vector<SceneError>& errors, std::vector<SceneSpriteUse>* sprites) {
    std::vector<SceneNodeDecl> nodes;
    std::string path = engine.SceneFilePath(scene_name);
    size_t before = errors.size();
    if (!std::filesystem::exists(path)) {
        errors.push_back(
            {scene_name + ".scene", 0, "", "", "scene '" + scene_name + "' does not exist"});
        return false;
    }
    // What parsed is bound even after a syntax error, so one run reports every problem.
    SceneFile::ParseFile(path, scene_name + ".scene", (Paths::AssetsDir() / "scenes").string(),
                         nodes, errors);
    auto scene = Build(engine, scene_name, nodes, errors, sprites);
    // Both tests are needed. With two syntax errors, Build starts counting at 2 and may still
    // return a scene, but the list has grown from 0 to 2 since Check began, so the result is
    // false.
    return scene != nullptr && errors.size() == before;
}

}  // namespace platform
