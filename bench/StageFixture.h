// The stage-like scene the render and window benchmarks draw: a full-screen background, about
// 300 pictures in the world, a close-up and the toolbars, and about 30 labels (English and
// Japanese, some wrapped, some with colour markup). Some pictures are SVG files of a scratch
// assets folder, some have none and draw as placeholders.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/scene/Engine.h"
#include "platform/sdl/SoftwareRenderer.h"

namespace bench_support {

namespace fs = std::filesystem;

namespace fs = std::filesystem;

// Pairs of sprite name and SVG body. The background must stay first: the scene picks its other
// pictures from index 1 on. Bodies after the first are drawn for a 64x64 canvas.
inline const char* PICTURES[][2] = {
    {"bg_room",
     "<rect width='108' height='192' fill='#5a4a3a'/><rect y='120' width='108' height='72' "
     "fill='#3a2a1a'/>"},
    {"ball", "<circle cx='32' cy='32' r='30' fill='#e0c040'/>"},
    {"box",
     "<rect x='2' y='2' width='60' height='60' rx='6' fill='#a06030' stroke='#402010' "
     "stroke-width='4'/>"},
    {"leaf", "<ellipse cx='32' cy='32' rx='30' ry='14' fill='#40a040' fill-opacity='0.8'/>"},
    {"frame",
     "<rect x='4' y='4' width='56' height='56' fill='none' stroke='#ffffff' stroke-width='8'/>"},
};
// Follows the table, so an added picture joins the rotation by itself, which also changes what the
// scene draws.
inline constexpr int PICTURE_COUNT = sizeof(PICTURES) / sizeof(PICTURES[0]);

// Writes each picture to sprites/<name>.svg in a folder named after the process id, so benchmark
// processes running side by side keep apart. Within one process the path is always the same. The
// caller removes the folder.
inline fs::path MakeAssets() {
    fs::path dir = fs::temp_directory_path() / ("escape-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir / "sprites");
    for (auto& p : PICTURES) {
        const bool bg = std::string(p[0]) == "bg_room";
        // The stream is a temporary, so the file is closed by the end of the statement and
        // complete before anything reads it.
        std::ofstream(dir / "sprites" / (std::string(p[0]) + ".svg"))
            << "<svg xmlns='http://www.w3.org/2000/svg' width='" << (bg ? 108 : 64) << "' height='"
            << (bg ? 192 : 64) << "'>" << p[1] << "</svg>";
    }
    return dir;
}

// Builds the scene as text. The fixed seed repeats the same layout from run to run, which keeps
// figures comparable; adding or reordering random draws moves every later object. Benchmarks look
// up "Bg" and "L0" by name, so those nodes must keep their names and components.
inline std::string StageScene() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-5, 5), y(-9, 9), size(0.6f, 2.2f);
    std::ostringstream s;
    s << "node \"Main Camera\" pos=(0, 0, -10) { Camera kind=main }\n";
    s << "node Location {\n  node Bg pos=(0, 0, 20) { SpriteRenderer sprite=\"bg_room\" "
         "size=(10.8, 19.2) }\n";
    // i = 4 takes the missing "St01_Thing4", while i = 7 takes PICTURES[1 + 7 % 4], the "frame".
    // That makes 192 pictures and 48 placeholders.
    for (int i = 0; i < 240; ++i) {
        // Four in five have a picture; the rest are placeholders, as in a stage being made.
        std::string sprite = i % 5 == 4 ? "St01_Thing" + std::to_string(i % 40)
                                        : PICTURES[1 + i % (PICTURE_COUNT - 1)][0];
        float w = size(rng);
        // Depths 0 to 6 stay in front of the background at 20, and every eleventh object is turned
        // by 15 degrees, so rotated drawing is timed too.
        s << "  node S" << i << " pos=(" << x(rng) << ", " << y(rng) << ", " << (i % 7)
          << ") rot=(0, 0, " << (i % 11 == 0 ? 15 : 0) << ") { SpriteRenderer sprite=\"" << sprite
          << "\" size=(" << w << ", " << w << ") order=" << (i % 3) << " }\n";
    }
    s << "}\nnode Closeup layer=closeup pos=(0, 0, -1) {\n";
    s << "  node Panel { SpriteRenderer size=(9, 9) color=#202020e0 }\n";
    // Five columns by four rows, centred on the panel. The row is an integer division: i = 7 gives
    // column 2 and row 1, so x = 0 and y = -0.8.
    for (int i = 0; i < 20; ++i)
        s << "  node C" << i << " pos=(" << (i % 5 - 2) * 1.6 << ", " << (i / 5 - 1.5) * 1.6
          << ", -0.1) { SpriteRenderer sprite=\"" << PICTURES[1 + i % (PICTURE_COUNT - 1)][0]
          << "\" size=(1.4, 1.4) }\n";
    s << "}\nnode UI layer=ui {\n";
    s << "  node TopBar pos=(0, 880, 0) { UISprite width=1080 height=160 color=#000000c0 }\n";
    s << "  node BottomBar pos=(0, -760, 0) { UISprite width=1080 height=400 color=#000000c0 }\n";
    for (int i = 0; i < 10; ++i)
        s << "  node ItemBox0" << i << " pos=(" << -405 + i * 90
          << ", 880, 0) { UISprite sprite=\"frame\" width=80 height=80 }\n";
    // Four rows of seven inside the bottom bar, y from -620 to -890. Odd buttons show "box"; even
    // ones name an icon that has no file and become placeholders.
    for (int i = 0; i < 28; ++i)
        s << "  node Btn" << i << " pos=(" << -450 + (i % 7) * 150 << ", " << -620 - (i / 7) * 90
          << ", 0) { UISprite sprite=\"" << (i % 2 ? "box" : "BtnIcon" + std::to_string(i))
          << "\" width=120 height=70 }\n";
    const char* texts[] = {
        "Location 1",
        "[ffcc00]Key[-] found",
        "古い箱がある。",
        "It will not open.",
        "この扉は[ff4040]鍵[-]がかかっている。",
        "Hint 1",
        "Hint 2",
        "Answer",
        "A long line of dialogue that wraps over the width of the frame at the bottom of the "
        "screen.",
        "長い台詞は枠の幅で折り返されて、二行か三行になる。",
    };
    for (int i = 0; i < 30; ++i) {
        // The last two of the ten texts are the long ones, so 6 of the 30 labels are wide, centred
        // and allowed to grow; the others sit in three columns.
        const bool wrapped = i % 10 >= 8;
        s << "  node L" << i << " pos=(" << (wrapped ? 0 : -300 + (i % 3) * 300) << ", "
          << 700 - i * 45 << ", 0) { UILabel text=\"" << texts[i % 10]
          << "\" width=" << (wrapped ? 1000 : 300) << " height=40 font_size=" << (wrapped ? 40 : 32)
          << " grow=" << (wrapped ? "true" : "false") << " }\n";
    }
    s << "}\n";
    return s.str();
}

// Owns the scratch folder and the engine showing the scene. Keep one alive at a time: a second in
// the same process would share the folder, and whichever is destroyed first would delete it for
// both.
struct Fixture {
    // Initialised before the constructor body runs, so the pictures are on disk by the time the
    // assets folder is set.
    fs::path assets = MakeAssets();
    std::unique_ptr<platform::Engine> engine;
    Fixture() {
        // The pictures are SVG files without rendered PNGs: that they are rasterised at run
        // time is no news here.
        platform::Log::SetStderrLevel(platform::LogLevel::Warn);
        platform::Paths::SetAssetsDir(assets);
        platform::InstallTextMetrics();
        engine = std::make_unique<platform::Engine>();
        std::vector<platform::SceneError> errors;
        if (!engine->LoadSceneFromText("Bench", StageScene(), false, &errors)) {
            std::string all;
            for (auto& e : errors) all += e.Format() + "\n";
            throw std::runtime_error(all);
        }
    }
    // The engine goes before the folder its pictures come from. The error_code overload keeps a
    // failed removal from throwing out of the destructor.
    ~Fixture() {
        engine.reset();
        std::error_code ec;
        fs::remove_all(assets, ec);
    }
};

}  // namespace bench_support
