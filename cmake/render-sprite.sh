#!/bin/sh
# render-sprite.sh RSVG_CONVERT SVG PNG: renders one picture at the size it declares. A picture
# rsvg-convert cannot render leaves no PNG (an older one is removed, so that it is not shown as
# if current) and is reported here, by `escape --check-assets`, and by the game when it draws
# it; the build goes on, and tries it again next time.
rsvg="$1" svg="$2" png="$3"
mkdir -p "$(dirname "$png")" || exit 1
tmp="$png.part"
if err=$("$rsvg" --format=png --output="$tmp" "$svg" 2>&1) && [ -s "$tmp" ]; then
  mv -f "$tmp" "$png"
else
  rm -f "$tmp" "$png"
  echo "warning: rsvg-convert cannot render $svg: $err" >&2
fi
exit 0
