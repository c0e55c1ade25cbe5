/*
 * Turns the engine's live objects into a flat list of paint commands. Build appends the World
 * layer, the CloseUp layer and then the UI to one vector, so the position in the vector is the
 * paint order. Each builder reads an object's components, drops what cannot be seen, and lets
 * PlaceRect turn the world matrix into a centre, size, turn and flips on the screen. World sprites
 * are sorted here, while UI objects arrive already ordered by the engine. Text also passes through
 * ColourLines, which gives the wrapped lines their run colours back.
 */
#include "platform/scene/DrawList.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SpriteRenderer.h"
#include "platform/scene/UILabel.h"
#include "platform/scene/UIScrollView.h"
#include "platform/scene/UISprite.h"

namespace platform {

namespace {

constexpr float RAD_TO_DEG = 57.29577951308232f;

// The screen rectangle of a local rectangle w x h around an object's origin, from where its
// origin and unit axes land on the screen. Works the same for world and UI objects, whatever
// the mapping from their space to the screen.
template <class ToScreen>
bool PlaceRect(const Mat4& world, float w, float h, ToScreen to_screen, DrawCommand& cmd) {
    // Mapping the origin and the two unit axis points is enough, because the mapping is taken to
    // be linear. At 100 pixels per unit and no rotation, ax is (100, 0) and ay is (0, -100), so a
    // 2 x 3 rectangle becomes 200 x 300 pixels.
    Vec3 o = world.TransformPoint({0, 0, 0});
    Vec2 c = to_screen(o);
    Vec2 ax = to_screen(world.TransformPoint({1, 0, 0})) - c;
    Vec2 ay = to_screen(world.TransformPoint({0, 1, 0})) - c;
    float lx = std::hypot(ax.x, ax.y), ly = std::hypot(ay.x, ay.y);
    // A scale of zero on either axis leaves no direction to read the turn from.
    if (lx < 1e-6f || ly < 1e-6f) return false;
    cmd.center = c;
    cmd.size = {std::fabs(w) * lx, std::fabs(h) * ly};
    if (cmd.size.x < 1e-3f || cmd.size.y < 1e-3f) return false;
    // Unmirrored, the local y axis points up the screen: a positive cross product is a mirror.
    // The turn is read from the y axis, which a horizontal mirror leaves alone.
    float cross = ax.x * ay.y - ax.y * ay.x;
    // An upright y axis gives atan2(-100, 0) = -90 degrees, hence the 90 added to reach 0. The sum
    // can go up to 270, so the next line brings it back into -180 to 180: 200 becomes -160.
    float turn = std::atan2(ay.y, ay.x) * RAD_TO_DEG + 90.f;
    if (turn > 180.f) turn -= 360.f;
    cmd.rotation = std::fabs(turn) < 1e-3f ? 0.f : turn;
    // A mirrored matrix and a negative width cancel each other. A vertical mirror in the matrix
    // also ends up here: ay = (0, 100) gives a turn of 180 and a positive cross product, and a
    // half turn with flip_x is the same picture as a vertical flip.
    cmd.flip_x = (cross > 0) != (w < 0);
    cmd.flip_y = h < 0;
    // Anything wholly off the screen is not drawn (the bound covers every rotation).
    float r = 0.5f * std::hypot(cmd.size.x, cmd.size.y);
    return c.x + r >= 0 && c.x - r <= Engine::SCREEN_WIDTH && c.y + r >= 0 &&
           c.y - r <= Engine::SCREEN_HEIGHT;
}

// Carries the sort keys next to the command, as DrawCommand itself holds no depth.
struct WorldEntry {
    DrawCommand cmd;
    float z;
    int order;
    size_t index;
};

void BuildWorldLayer(const Engine& engine, Layer layer, std::vector<DrawCommand>& out) {
    const Camera* cam = engine.MainCamera();
    float cam_z = cam ? cam->game_object()->WorldPosition().z : -10.f;
    auto to_screen = [&engine](Vec3 p) { return engine.WorldToScreen(p); };
    std::vector<WorldEntry> entries;
    size_t index = 0;
    engine.ForEachObject([&](GameObject& obj) {
        if (obj.GetLayer() != layer || obj.IsDestroyed()) return;
        for (auto& c : obj.Components()) {
            auto* sr = dynamic_cast<const SpriteRenderer*>(c.get());
            if (!sr || !sr->enabled) continue;
            // Activity is looked up only once an enabled sprite is found, and it holds for the
            // whole object, so this leaves the object and not just the component.
            if (!obj.ActiveInHierarchy()) return;
            Mat4 world = obj.WorldMatrix();
            float z = world.Translation().z;
            if (z <= cam_z) continue;  // behind the camera
            // The index is used up even when the sprite is dropped below. The gaps do no harm,
            // since only the relative order counts.
            WorldEntry e{DrawCommand{}, z, sr->order, index++};
            e.cmd.kind = DrawCommand::Kind::Sprite;
            e.cmd.layer = layer;
            e.cmd.source = &obj;
            e.cmd.sprite = sr->sprite;
            e.cmd.color = sr->color;
            if (e.cmd.color.a <= 0) continue;
            if (!PlaceRect(world, sr->size.x, sr->size.y, to_screen, e.cmd)) continue;
            entries.push_back(std::move(e));
        }
    });
    // Sprites at z 5 come before those at z 2, so the nearer ones paint over them. The index
    // settles the remaining ties in the order the objects were visited, which keeps equal sprites
    // from swapping places between frames.
    std::stable_sort(entries.begin(), entries.end(), [](const WorldEntry& a, const WorldEntry& b) {
        if (a.z != b.z) return a.z > b.z;
        if (a.order != b.order) return a.order < b.order;
        return a.index < b.index;
    });
    for (auto& e : entries) out.push_back(std::move(e.cmd));
}

void BuildUILayer(const Engine& engine, std::vector<DrawCommand>& out) {
    auto to_screen = [&engine](Vec3 p) { return engine.UIToScreen(p); };
    for (GameObject* obj : engine.UIDrawOrder()) {
        if (!obj->ActiveInHierarchy()) continue;
        Mat4 world = obj->WorldMatrix();
        std::optional<Rect> clip;
        bool clip_known = false;
        for (auto& c : obj->Components()) {
            if (!c->enabled) continue;
            // The clip is worked out once, at the object's first enabled widget, and then reused
            // for its other components.
            if (!clip_known && dynamic_cast<const UIWidget*>(c.get())) {
                clip_known = true;
                if (Rect r; UIScrollView::ClipOf(*obj, r)) clip = r;
            }
            DrawCommand cmd;
            cmd.layer = Layer::UI;
            cmd.source = obj;
            cmd.clip = clip;
            if (auto* sprite = dynamic_cast<const UISprite*>(c.get())) {
                cmd.kind = DrawCommand::Kind::Sprite;
                cmd.sprite = sprite->sprite;
                cmd.color = sprite->FinalColor();
                if (cmd.color.a <= 0) continue;
                if (!PlaceRect(world, sprite->width, sprite->height, to_screen, cmd)) continue;
                out.push_back(std::move(cmd));
            } else if (auto* label = dynamic_cast<const UILabel*>(c.get())) {
                cmd.kind = DrawCommand::Kind::Text;
                cmd.color = label->FinalColor();
                if (cmd.color.a <= 0 || label->VisibleCount() == 0 || label->font_size <= 0)
                    continue;
                // The box of a label without a wrap width still needs a size to be placed;
                // its lines are aligned about the position then.
                float w = std::max(label->width, 1.f);
                float h = std::max(label->height, 1.f);
                if (!PlaceRect(world, w, h, to_screen, cmd)) continue;
                // PlaceRect made size.y from h times the vertical scale, so this division gives
                // that scale back. A box 40 high drawn at half scale is 20 pixels high, the factor
                // is 0.5, and a font size of 32 becomes 16.
                float px_per_unit = cmd.size.y / h;
                // Done after placing, because PlaceRect rejects a rectangle without width.
                if (label->width <= 0) cmd.size.x = 0;
                cmd.font_size = label->font_size * px_per_unit;
                cmd.line_height = label->font_size * label->line_spacing * px_per_unit;
                cmd.align = label->alignment;
                cmd.lines =
                    DrawList::ColourLines(label->WrapLines(), label->VisibleRuns(), cmd.color);
                out.push_back(std::move(cmd));
            }
        }
    }
}

}  // namespace

DrawList DrawList::Build(const Engine& engine) {
    DrawList list;
    list.commands_.reserve(512);
    BuildWorldLayer(engine, Layer::World, list.commands_);
    BuildWorldLayer(engine, Layer::CloseUp, list.commands_);
    BuildUILayer(engine, list.commands_);
    return list;
}

// Floats are compared exactly, so the smallest movement counts as a different painting.
bool SamePainting(const DrawCommand& a, const DrawCommand& b) {
    return a.kind == b.kind && a.layer == b.layer && a.center == b.center && a.size == b.size &&
           a.rotation == b.rotation && a.flip_x == b.flip_x && a.flip_y == b.flip_y &&
           a.color == b.color && a.clip == b.clip && a.sprite == b.sprite && a.lines == b.lines &&
           a.font_size == b.font_size && a.line_height == b.line_height && a.align == b.align;
}

bool DrawList::SamePainting(const DrawList& other) const {
    // The four-iterator form makes lists of different length unequal. The platform:: prefix is
    // needed because the member function hides the free one of the same name.
    return std::equal(
        commands_.begin(), commands_.end(), other.commands_.begin(), other.commands_.end(),
        [](const DrawCommand& a, const DrawCommand& b) { return platform::SamePainting(a, b); });
}

// The pointer leads into this list's own vector and must not outlive the list.
const DrawCommand* DrawList::Find(const std::string& object_name) const {
    for (auto& c : commands_)
        if (c.source && c.source->Name() == object_name) return &c;
    return nullptr;
}

std::vector<DrawLine> DrawList::ColourLines(const std::vector<std::string>& lines,
                                            const std::vector<TextRun>& runs, Color tint) {
    // The wrapped lines are pieces of the runs' plain text, in order, minus the line breaks and
    // the spaces trimmed at wrap points; finding each piece from where the last one ended
    // gives every character back its run.
    std::string plain;
    // Holds where each run ends in the joined text: runs "ab" and "cd ef" give 2 and 7.
    std::vector<size_t> run_end;
    std::vector<Color> run_color;
    for (const TextRun& r : runs) {
        plain += r.text;
        run_end.push_back(plain.size());
        // A run that is not tinted keeps its own colour but still takes the tint's alpha, so it
        // fades with its label.
        Color c = r.tinted ? r.color * tint : Color{r.color.r, r.color.g, r.color.b, tint.a};
        run_color.push_back(c);
    }
    std::vector<DrawLine> out;
    size_t cursor = 0;
    for (const std::string& line : lines) {
        DrawLine dl;
        size_t pos = line.empty() ? std::string::npos : plain.find(line, cursor);
        if (pos == std::string::npos) {
            // A line that cannot be found is painted whole in the tint, and the cursor stays put
            // so later lines can still match.
            if (!line.empty()) dl.spans.push_back({line, tint});
            out.push_back(std::move(dl));
            continue;
        }
        size_t end = pos + line.size();
        // Picks the first run that ends after pos. With run ends 2 and 7, the line "abcd" starts
        // in run 0 and is cut into "ab" and "cd", while "ef", found at 5, starts in run 1.
        size_t run = std::upper_bound(run_end.begin(), run_end.end(), pos) - run_end.begin();
        for (size_t at = pos; at < end && run < run_end.size(); ++run) {
            size_t stop = std::min(end, run_end[run]);
            // An empty run in the middle of a line has nothing to add.
            if (stop <= at) continue;
            std::string piece = plain.substr(at, stop - at);
            if (!dl.spans.empty() && dl.spans.back().color == run_color[run])
                dl.spans.back().text += piece;
            else
                dl.spans.push_back({std::move(piece), run_color[run]});
            at = stop;
        }
        cursor = end;
        out.push_back(std::move(dl));
    }
    return out;
}

}  // namespace platform
