#!/usr/bin/env bash
# Makes the small videos the repository ships: the test clip whose frames tell their own number,
# and the lesson-style demo video of coloured cards with Spanish captions and narration.
# Needs the ffmpeg command (scripts/setup.sh installs it); nothing at run time or test time does.
set -euo pipefail
cd "$(dirname "$0")/.."
FFMPEG=(ffmpeg -hide_banner -loglevel error -y)

# 2 s at 10 frames a second, 64x48: frame n is a flat grey of luma 16 + 10 n, so a test can read
# which frame it is shown; a keyframe each second, so seeking has to decode forward from one.
# A 440 Hz tone for the sound track.
"${FFMPEG[@]}" \
  -f lavfi -i "color=c=black:s=64x48:r=10:d=2,format=yuv420p,geq=lum='16+10*N':cb=128:cr=128" \
  -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=2" \
  -c:v libx264 -preset veryslow -crf 10 -g 10 -bf 0 -pix_fmt yuv420p \
  -c:a aac -b:a 32k -ac 1 -shortest -movflags +faststart \
  tests/engine/video/data/counter.mp4

# The demo: three cards, each with its narration clip and its caption.
font=content/fonts/DejaVuSans-Bold.ttf
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
card() { # out colour picture seconds caption narration
  "${FFMPEG[@]}" -f lavfi -i "color=c=$2:s=320x200:r=15:d=$4" -i "$3" -i "$6" \
    -filter_complex "[1:v]scale=-1:100[p];[0:v][p]overlay=(W-w)/2:20,drawtext=fontfile=$font:text='$5':fontcolor=white:fontsize=18:x=(w-text_w)/2:y=h-50:box=1:boxcolor=black@0.5:boxborderw=6,format=yuv420p[v];[2:a]apad,aresample=22050[a]" \
    -map "[v]" -map "[a]" -t "$4" -c:v libx264 -preset veryslow -crf 30 -g 15 -bf 0 \
    -c:a aac -b:a 32k -ac 1 "$1"
}
card "$tmp/1.mp4" 0x2a9d8f content/images/interaction/cochinito.png 2.5 "¡Bienvenido a Tovra!" content/audio/narration/bienvenido.ogg
card "$tmp/2.mp4" 0xe9c46a content/images/interaction/billete_5.png 3 "¿Cuánto ahorras cada semana?" content/audio/narration/cuanto_ahorras.ogg
card "$tmp/3.mp4" 0xe76f51 content/images/interaction/moneda_50.png 2.5 "¡Muy bien!" content/audio/narration/muy_bien.ogg
printf "file '%s'\n" "$tmp/1.mp4" "$tmp/2.mp4" "$tmp/3.mp4" >"$tmp/list.txt"
"${FFMPEG[@]}" -f concat -safe 0 -i "$tmp/list.txt" -c copy -movflags +faststart content/video/leccion_ahorro.mp4
