#!/usr/bin/env bash
# Remakes docs/screenshots/world-continuity.png: the shared world's later states in place, as
# the stages start them (the lines of docs/adding-a-stage.md, under the test stage's controller
# in a scene numbered for the stage), with the software drawing at 540x960:
#   1-3  the cave as stages 5, 6 and 7 start it: the trolley as found with its wheel missing
#        in front of the great stone, the trolley moved up the rails, the stone gone
#   4-5  the cabin as stages 6 and 7 start it: the handle on the right cupboard, the toolbox
#        padlocked, then with its padlock off
#   6-7  the toolbox up close in stages 6 and 7
#   8    the right cupboard door up close with its handle
# Needs ImageMagick's montage for the sheet; without it the single pictures stay in the work
# folder, which is printed. Run from anywhere after a build.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/docs/screenshots"
game="$root/build/bin/escape"
work=$(mktemp -d)
keep_work=${KEEP_WORK:-0}  # KEEP_WORK=1 keeps the work folder
trap '[ "$keep_work" = 1 ] || rm -rf "$work"' EXIT

assets="$work/assets"
mkdir -p "$assets"
for entry in "$root"/assets/*; do
    name=$(basename "$entry")
    case "$name" in scenes) cp -r "$entry" "$assets/$name" ;; *) ln -s "$entry" "$assets/$name" ;; esac
done
scene() {  # scene STAGE START_LOCATION: the world as the stage starts it, shown at a location
    cat <<HEAD
node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node "Up Camera" pos=(0, 0, -10) layer=closeup { Camera kind=closeup }
node "UI Camera" layer=ui { Camera kind=ui }
node Manager {
    Manager00 ui=@UI btn=@UI screen=@World up_screen=@Upscreen item=@Manager
        stage_text=["Stage00/Common"] start_location=$2
        main_camera=@"Main Camera" ui_camera=@"UI Camera" up_camera=@"Up Camera"
    ItemManager item_box=[@ItemBox00, @ItemBox01, @ItemBox02, @ItemBox03, @ItemBox04, @ItemBox05]
}
include "fragments/world.frag"
include "fragments/stage_ui.frag"
HEAD
    awk -v stage="$1" '$0 == "```scene stage=" stage { on = 1; next } on && $0 == "```" { on = 0 } on' \
        "$root/docs/adding-a-stage.md"
}
shot() {  # shot NAME STAGE START_LOCATION [CLOSE-UP OBJECT]
    local name=$1 stage=$2 location=$3 open=${4:-}
    scene "$stage" "$location" > "$assets/scenes/Stage0$stage.scene"
    {
        echo "scene Stage0$stage"
        echo "run 6"
        if [ -n "$open" ]; then
            echo "tap $open"
            echo "run 1"
        fi
        echo "screenshot $work/$name.png 540x960"
    } > "$work/$name.play"
    "$game" --headless --data-dir "$work/data-$name" --set log.stderr_level=warn \
        --set "assets.dir=$assets" --set "audio.catalogue=$root/assets/audio/catalogue.txt" \
        --script "$work/$name.play"
}
shot cave5 5 6
shot cave6 6 6
shot cave7 7 6
shot cabin6 6 1
shot cabin7 7 1
shot toolbox6 6 1 Sc01_Toolbox
shot toolbox7 7 1 Sc01_Toolbox
shot shelf7 7 1 Sc01_BookShelf

if command -v montage > /dev/null; then
    montage "$work"/{cave5,cave6,cave7,cabin6,cabin7,toolbox6,toolbox7,shelf7}.png -tile 4x2 \
        -geometry +6+6 -background '#3a2a20' "$out/world-continuity.png"
else
    keep_work=1
    echo "montage not found: the single pictures are in $work"
fi
echo "screenshots written to $out"
