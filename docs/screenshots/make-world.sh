#!/usr/bin/env bash
# Remakes the screenshots of the shared world, the cast and the girl with the software drawing:
#   girl-closeup.png      her close-up when she is met (Stage 1's play-through), over the veil
#   closeup-veil.png      an item close-up over the veil (the gear picked up in Stage 1)
#   cast-dialogue.png     every speaker in the dialogue frame, placed left, right, centre and
#                         two or three at once, each with one of its faces
#   world-stage7.png      the world as stage 7 starts it, with everything the earlier stages did
#   keypad.png            a keypad of the key prefab laid out as docs/adding-a-stage.md shows
# The cast, the world and the keypad are shown by small scenes of a copy of the assets (the
# game's own scenes, text and pictures, with the extra scenes and one text added); the world
# scene takes its lines from docs/adding-a-stage.md. A contact sheet needs ImageMagick's
# montage; without it the single pictures stay in the work folder, which is printed. Run from
# anywhere after a build.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/docs/screenshots"
game="$root/build/bin/escape"
work=$(mktemp -d)
keep_work=${KEEP_WORK:-0}  # KEEP_WORK=1 keeps the work folder
trap '[ "$keep_work" = 1 ] || rm -rf "$work"' EXIT

run() {  # run SCRIPT DATA-DIR [ASSETS-DIR]
    local assets=${3:-$root/assets}
    "$game" --headless --data-dir "$2" --set log.stderr_level=warn \
        --set "assets.dir=$assets" --set "audio.catalogue=$root/assets/audio/catalogue.txt" \
        --script "$1"
}

# --- The girl's close-up and an item close-up, from Stage 1's play-through
awk -v out="$work" '
  { print }
  $0 == "expect dialogue \"awake\"" { print "screenshot " out "/girl-closeup.png 540x960" }
  $0 == "expect dialogue \"You got a gear.\"" { print "screenshot " out "/closeup-veil.png 540x960" }
' "$root/tests/play/stage01.play" > "$work/stage01.play"
run "$work/stage01.play" "$work/data1"
cp "$work/girl-closeup.png" "$work/closeup-veil.png" "$out/"

# --- A copy of the assets with the extra scenes
assets="$work/assets"
mkdir -p "$assets"
for entry in "$root"/assets/*; do
    name=$(basename "$entry")
    case "$name" in scenes | text) cp -r "$entry" "$assets/$name" ;; *) ln -s "$entry" "$assets/$name" ;; esac
done
header() {  # header START_LOCATION: the test stage's controller over the shared world
    cat <<EOF
node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node "Up Camera" pos=(0, 0, -10) layer=closeup { Camera kind=closeup }
node "UI Camera" layer=ui { Camera kind=ui }
node Manager {
    Manager00 ui=@UI btn=@UI screen=@World up_screen=@Upscreen item=@Manager
        stage_text=["Shots/Common"] start_location=$1
        main_camera=@"Main Camera" ui_camera=@"UI Camera" up_camera=@"Up Camera"
    ItemManager item_box=[@ItemBox00, @ItemBox01, @ItemBox02, @ItemBox03, @ItemBox04, @ItemBox05]
}
include "fragments/world.frag"
include "fragments/stage_ui.frag"
EOF
}

# The cast: one passage that brings each speaker on, started from the dialogue view.
mkdir -p "$assets/text/Shots"
cat > "$assets/text/Shots/Common.txt" <<'EOF'
@0 the cast
Man Single_Left face=face_man_2: A workshop! Someone has been working here, and not long ago.
Girl Multi_Right face=face_girl_3: It's grandpa's workshop. He fixed everything in the valley here.
Trader Single_Center face=face_trader_3: Ho there! Fine wares from over the hills, for anyone with a shiny stone.
Guest_01 Multi_Left face=face_guest_01_1: The ship needs a part we don't carry. Can you make one?
Guest_02 Multi_Right face=face_guest_02_2: You made it fly again? With a chip from a controller?
Guest_03 Single_Center face=face_guest_03_3: Well now, what a fine young repairer you've become.
End
EOF
{
    header 3
    cat <<'EOF'
# A tap on the workshop opens the dialogue view (the close-up named after it); a tap in that
# view starts the passage.
extend @World/Location3 {
    node TextUp pos=(0, 0, -0.6) { BoxCollider size=(10.8, 19.2, 0.1) }
}
extend @Upscreen/Common/TextUp {
    node Shots_Talk pos=(0, 0, -0.1) { BoxCollider size=(10.8, 19.2, 0.1)  TapEventTrigger On_Press="Manager00.UseTest" }
}
EOF
} > "$assets/scenes/CastShots.scene"
{
    echo "scene CastShots"
    echo "run 6"
    echo "tap TextUp"
    echo "run 1"
    echo "tap Shots_Talk"
    for i in 1 2 3 4 5 6; do
        echo "run 3"
        echo "screenshot $work/cast-$i.png 540x960"
        [ "$i" = 6 ] || echo "tap BtnTap"
    done
} > "$work/cast.play"
run "$work/cast.play" "$work/data2" "$assets"

# The world as stage 7 starts it: the test stage's controller in a scene numbered 7, with the
# stage's documented lines, walked from the cabin round the locations.
{
    header 1
    awk '$0 == "```scene stage=7" { on = 1; next } on && $0 == "```" { on = 0 } on' \
        "$root/docs/adding-a-stage.md"
} > "$assets/scenes/Stage07.scene"
cat > "$work/world.play" <<EOF
scene Stage07
run 6
screenshot $work/world-1.png 540x960
tap Sc01_BookShelf
run 1
screenshot $work/world-2.png 540x960
tap BtnBack
run 1
tap Sc01_Machine
run 1
screenshot $work/world-3.png 540x960
tap BtnBack
run 1
tap BtnMoveRight
run 2
screenshot $work/world-4.png 540x960
tap BtnMoveRight
run 2
screenshot $work/world-5.png 540x960
tap BtnMoveRight
run 2
screenshot $work/world-6.png 540x960
tap BtnMoveRight
run 2
screenshot $work/world-7.png 540x960
tap Sc05_Move
run 2
screenshot $work/world-8.png 540x960
EOF
run "$work/world.play" "$work/data3" "$assets"

# A keypad of the key prefab in the test stage's box close-up.
{
    header 0
    echo 'extend @Upscreen {'
    echo '    node Shots_Pad {'
    echo '        SpriteRenderer sprite="up_sc01_lock" size=(10, 12)'
    n=0
    for key in 1 2 3 4 5 6 7 8 9 101 0 100; do
        x=$(awk -v c=$((n % 3)) 'BEGIN { printf "%.1f", (c - 1) * 1.8 }')
        y=$(awk -v r=$((n / 3)) 'BEGIN { printf "%.1f", 2.4 - r * 1.8 }')
        n=$((n + 1))
        [ "$key" = 101 ] && continue
        picture=$key
        [ "$key" = 100 ] && picture=check
        echo "        instance \"prefabs/KeyPadKey.scene\" name=Shots_Key_$key pos=($x, $y, -0.1) SpriteRenderer.sprite=\"keypad_key_$picture\""
    done
    echo '    }'
    echo '}'
    echo 'extend @World/Location0 { node Shots_Pad pos=(0, 0, -0.6) { BoxCollider size=(10.8, 19.2, 0.1) } }'
} > "$assets/scenes/KeyShots.scene"
printf 'scene KeyShots\nrun 6\ntap Shots_Pad\nrun 1\nscreenshot %s 540x960\n' "$work/keypad.png" \
    > "$work/keypad.play"
run "$work/keypad.play" "$work/data4" "$assets"
cp "$work/keypad.png" "$out/"

if command -v montage > /dev/null; then
    montage "$work"/cast-{1,2,3,4,5,6}.png -tile 6x1 -geometry +6+6 -background '#3a2a20' \
        "$out/cast-dialogue.png"
    montage "$work"/world-{1,2,3,4,5,6,7,8}.png -tile 4x2 -geometry +6+6 -background '#3a2a20' \
        "$out/world-stage7.png"
else
    keep_work=1
    echo "montage not found: the single pictures are in $work"
fi
echo "screenshots written to $out"
