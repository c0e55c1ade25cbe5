#!/usr/bin/env bash
# Feeds hostile scene files of about 1 MiB to the game binary, once to `--check-assets` and once
# as a scene a headless script loads and runs for a few frames, and prints for each the exit
# code, the seconds and the peak memory. A sound loader answers each with an error (exit 1),
# or loads it, well within 5 s and 256 MiB; a crash shows as an exit code above 128.
#
#   bench/hostile-scenes.sh [build/bin/escape]
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
escape="${1:-$root/build/bin/escape}"
work="$(mktemp -d "${TMPDIR:-/tmp}/escape-hostile-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# An assets folder that is the shipped one plus the hostile scene H.scene.
assets="$work/assets"
mkdir -p "$assets/scenes"
for entry in "$root"/assets/*; do
    [ "$(basename "$entry")" = scenes ] || ln -s "$entry" "$assets/"
done
# Copies: a scene's includes must not lead out of its folder, links included.
cp -R "$root"/assets/scenes/. "$assets/scenes/"
# Files the hostile scenes include and instance, in a folder of their own that the check of the
# shipped prefabs does not read.
mkdir -p "$assets/scenes/hostile"
printf 'node Again { include "hostile//loop.frag" }\n' > "$assets/scenes/hostile/loop.frag"
for i in $(seq 0 5); do
    {
        echo "node P$i {"
        for k in $(seq 0 9); do echo "  instance \"hostile/P$((i + 1)).scene\" name=N$k"; done
        echo "}"
    } > "$assets/scenes/hostile/P$i.scene"
done
echo 'node P6 { }' > "$assets/scenes/hostile/P6.scene"

MIB=1048576
fill() { head -c "$MIB" /dev/zero | tr '\0' "$1"; }
repeat() { # TEXT COUNT
    local text="$1" n="$2" out="$1"
    while [ "${#out}" -lt $((n * ${#text})) ]; do out="$out$out"; done
    printf '%s' "${out:0:$((n * ${#text}))}"
}

make_case() { # NAME, writes $assets/scenes/H.scene
    local f="$assets/scenes/H.scene"
    case "$1" in
        deep-lists) { printf 'node A { UpscreenManager sc01_gear='; fill '['; } > "$f" ;;
        deep-records) { printf 'node A { UI_Toolbar top='; repeat '{ obj = ' 130000; } > "$f" ;;
        deep-nodes) repeat 'node a {' 130000 > "$f" ;;
        unexpected) fill '$' > "$f" ;;
        long-colour) { printf 'node A { SpriteRenderer color=#'; fill 'f'; printf ' }\n'; } > "$f" ;;
        long-number) { printf 'node A { SpriteRenderer order=1'; fill '0'; printf ' }\n'; } > "$f" ;;
        long-text) { printf 'node A { SpriteRenderer sprite="'; fill 'x'; printf '" }\n'; } > "$f" ;;
        many-nodes) repeat 'node n { }
' 95000 > "$f" ;;
        many-roots-refs) {
            repeat 'node x { }
' 19000
            printf 'node M { UpscreenManager sc01_gear=['
            repeat '@x/y, ' 160000
            printf '] }\n'
        } > "$f" ;;
        many-refs) {
            printf 'node a { }\nnode M { UpscreenManager sc01_gear=['
            repeat '@a,' 340000
            printf '] }\n'
        } > "$f" ;;
        many-values) {
            printf 'node M { Sc00_CharaSet eye=['
            repeat '0,' 520000
            printf '] }\n'
        } > "$f" ;;
        twice) { printf 'node A { Sc00_CharaSet '; repeat 'eye=[@A, @A] ' 80000; printf '}\n'; } > "$f" ;;
        events) {
            printf 'node B layer=ui { BtnManager }\nnode A layer=ui { UIButton on_click=['
            repeat '"BtnManager.BtnTap", ' 50000
            printf '] }\n'
        } > "$f" ;;
        components) { printf 'node A {\n'; repeat $'Manager01\n' 20000; printf '}\n'; } > "$f" ;;
        include-loop) printf 'include "hostile/loop.frag"\n' > "$f" ;;
        instances) printf 'instance "hostile/P0.scene"\n' > "$f" ;;
        extends) {
            printf 'node R { }\n'
            repeat 'extend @R/a active=true
' 1001
        } > "$f" ;;
        random) head -c "$MIB" /dev/urandom > "$f" ;;
    esac
}

printf '%-16s %-14s %4s %7s %9s\n' input run exit seconds "peak MiB"
worst_s=0
worst_m=0
status=0
for name in deep-lists deep-records deep-nodes unexpected long-colour long-number long-text \
    many-nodes many-roots-refs many-refs many-values twice events components include-loop instances extends random; do
    make_case "$name"
    printf 'scene H\nrun 0.1\n' > "$work/play"
    for run in check-assets headless; do
        if [ "$run" = check-assets ]; then
            args=(--data-dir "$work/data" --check-assets)
        else
            args=(--headless --data-dir "$work/data" --script "$work/play")
        fi
        ESCAPE_ASSETS_DIR="$assets" /usr/bin/time -f '%e %M' -o "$work/time" \
            "$escape" "${args[@]}" > "$work/out" 2>&1
        code=$?
        read -r secs kib < <(tail -1 "$work/time")
        mib=$((kib / 1024))
        printf '%-16s %-14s %4s %7s %9s\n' "$name" "$run" "$code" "$secs" "$mib"
        if [ "$code" -gt 128 ] || awk "BEGIN { exit !($secs > 5) }" || [ "$mib" -gt 256 ]; then
            status=1
            tail -5 "$work/out"
        fi
        awk "BEGIN { exit !($secs > $worst_s) }" && worst_s=$secs
        [ "$mib" -gt "$worst_m" ] && worst_m=$mib
    done
done
echo "slowest ${worst_s} s, largest ${worst_m} MiB"
exit $status
