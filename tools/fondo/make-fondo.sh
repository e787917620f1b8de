#!/usr/bin/env bash
# Paints data/fondo.jpg: a pool floor (tiles, grout, a lane line, a grate,
# a mosaic border, pebbles and lettering) with plenty of sharp edges, so the
# ripples' refraction is easy to see. Every "random" choice comes from the
# small LCG below with fixed seeds, so the picture is the same on every run.
#
# Usage: tools/fondo/make-fondo.sh [output.jpg]   (default: data/fondo.jpg)
set -euo pipefail

readonly WIDTH=640
readonly HEIGHT=480
readonly TILE=32
readonly GROUT=2

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_dir=$(cd "$script_dir/../.." && pwd)
output=${1:-"$repo_dir/data/fondo.jpg"}

command -v convert >/dev/null || {
    echo "make-fondo: ImageMagick 'convert' is needed (apt-get install imagemagick)" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Our own generator instead of $RANDOM or ImageMagick's, whose sequences are
# not promised to stay the same between versions.
rng_state=0
seed() { rng_state=$1; }
# rand N: sets $r to a number in [0, N).
rand() {
    rng_state=$(((rng_state * 1103515245 + 12345) % 2147483648))
    r=$(((rng_state >> 8) % $1))
}

# The first font found wins; with none, ImageMagick's built-in font is used.
find_font() {
    local name path
    for name in "$@"; do
        path=$(find /usr/share/fonts -name "$name" -print -quit 2>/dev/null || true)
        if [[ -n $path ]]; then
            echo "$path"
            return
        fi
    done
}
bold_font=$(find_font DejaVuSans-Bold.ttf LiberationSans-Bold.ttf FreeSansBold.ttf)
plain_font=$(find_font DejaVuSansCondensed.ttf DejaVuSans.ttf LiberationSans-Regular.ttf FreeSans.ttf)
font_option() {
    if [[ -n $1 ]]; then
        printf 'font "%s"\n' "$1"
    fi
}

# Pool tiles in a few close aqua shades so the grid reads clearly but calmly.
readonly TILE_COLOURS=("#5fb8c9" "#66c0cf" "#58afc2" "#6fc5d2" "#52a8bd" "#79cad6")

write_tiles() {
    local x y colour
    seed 1979
    echo "fill '#dfe8e6' rectangle 0,0 $((WIDTH - 1)),$((HEIGHT - 1))"
    for ((y = 0; y < HEIGHT; y += TILE)); do
        for ((x = 0; x < WIDTH; x += TILE)); do
            rand ${#TILE_COLOURS[@]}
            colour=${TILE_COLOURS[r]}
            echo "fill '$colour' rectangle $((x + GROUT)),$((y + GROUT)) $((x + TILE - 1)),$((y + TILE - 1))"
        done
    done
}

# A dark lane line with the usual T at its end, laid on the tile grid.
write_lane() {
    local top=$((7 * TILE)) bottom=$((9 * TILE - 1))
    echo "fill '#1f3f7a' rectangle $((2 * TILE + GROUT)),$((top + GROUT)) $((17 * TILE - 1)),$bottom"
    echo "fill '#1f3f7a' rectangle $((16 * TILE + GROUT)),$((5 * TILE + GROUT)) $((17 * TILE - 1)),$((11 * TILE - 1))"
}

# A mosaic border of small squares along the bottom, two colours per row in
# a checker so each square edge is a hard edge.
write_mosaic_border() {
    local size=8 top=$((HEIGHT - 3 * TILE + 4)) rows=4 x row colour
    local -a colours=("#e9dcc0" "#d9774f" "#f2b45a" "#2d6e8e")
    echo "fill '#dfe8e6' rectangle 0,$((top - 4)) $((WIDTH - 1)),$((HEIGHT - 1))"
    for ((row = 0; row < rows; row++)); do
        for ((x = 0; x < WIDTH; x += size)); do
            colour=${colours[((x / size + row) % 2) + 2 * (row % 2)]}
            echo "fill '$colour' rectangle $x,$((top + row * size)) $((x + size - 2)),$((top + row * size + size - 2))"
        done
    done
}

# Diagonal stripes under the mosaic: thin parallel edges at 45 degrees.
write_stripes() {
    local top=$((HEIGHT - 2 * TILE + 8)) bottom=$((HEIGHT - 1)) x
    echo "fill '#f3ead6' rectangle 0,$top $((WIDTH - 1)),$bottom"
    for ((x = -64; x < WIDTH + 64; x += 16)); do
        echo "fill '#c8553d' polygon $x,$bottom $((x + 7)),$bottom $((x + 7 + bottom - top)),$top $((x + bottom - top)),$top"
    done
}

# A drain grate: a steel plate with a fine grid of slots.
write_grate() {
    local left=448 top=32 right=607 bottom=143 step=6 x y
    echo "fill '#8d989c' stroke '#3c4448' stroke-width 2 roundrectangle $left,$top $right,$bottom 6,6"
    echo "stroke none fill '#2b3236'"
    for ((y = top + 8; y < bottom - 6; y += step)); do
        for ((x = left + 8; x < right - 6; x += step)); do
            echo "rectangle $x,$y $((x + step - 3)),$((y + step - 3))"
        done
    done
}

write_lettering() {
    font_option "$bold_font"
    echo "font-size 84 fill '#0d2347' fill-opacity 0.45 text 38,110 'KELVRA'"
    echo "fill-opacity 1 fill '#fbf4e4' stroke '#b8472f' stroke-width 3 text 34,106 'KELVRA'"
    echo "stroke none font-size 34 fill '#fbf4e4' text $((10 * TILE + 12)),$((8 * TILE + 12)) 'WATER'"
    font_option "$plain_font"
    echo "font-size 13 fill '#0f2a4a' text 40,134 'DEPTH 1.40 m  -  NO DIVING  -  keep the floor clear'"
    echo "font-size 11 fill '#26343a' text 452,158 'grate 06 / do not lift'"
    echo "font-size 12 fill '#fbf4e4' text $((3 * TILE)),$((8 * TILE + 6)) 'LANE 3  /  25 m  /  0123456789'"
}

readonly PEBBLE_COLOURS=("#b7a58a" "#8f8a80" "#c98e63" "#d8cfbf" "#6f7a6a" "#a46c52" "#e0c9a0" "#595e66")
readonly PEBBLE_COUNT=46

# Pebbles lie on the open floor between the headline and the mosaic, but not
# on the smaller words: "left top right bottom" boxes they must avoid.
readonly PEBBLE_FIELD=(16 150 624 378)
readonly PEBBLE_KEEP_CLEAR=("88 230 472 284" "444 142 560 166")

inside_keep_clear() {
    local box
    for box in "${PEBBLE_KEEP_CLEAR[@]}"; do
        read -r -a box <<<"$box"
        ((px > box[0] && px < box[2] && py > box[1] && py < box[3])) && return 0
    done
    return 1
}

# Pebbles are drawn in three passes from the same seed so each pebble's
# shadow, body and highlight land on the same spot.
pebble_shape() {
    while true; do
        rand $((PEBBLE_FIELD[2] - PEBBLE_FIELD[0]))
        px=$((PEBBLE_FIELD[0] + r))
        rand $((PEBBLE_FIELD[3] - PEBBLE_FIELD[1]))
        py=$((PEBBLE_FIELD[1] + r))
        inside_keep_clear || break
    done
    rand 10
    rx=$((6 + r))
    rand 6
    ry=$((rx * (6 + r) / 10 + 2))
    rand 180
    angle=$r
    rand ${#PEBBLE_COLOURS[@]}
    pcolour=${PEBBLE_COLOURS[r]}
}

write_pebbles() {
    local pass=$1 i
    seed 4242
    for ((i = 0; i < PEBBLE_COUNT; i++)); do
        pebble_shape
        echo "push graphic-context translate $px,$py rotate $angle"
        case $pass in
        shadow) echo "fill '#08202c' fill-opacity 0.55 ellipse 3,4 $rx,$ry 0,360" ;;
        body) echo "fill '$pcolour' stroke '#2a2622' stroke-width 1 ellipse 0,0 $rx,$ry 0,360" ;;
        light) echo "fill white fill-opacity 0.6 ellipse $((-rx / 3)),$((-ry / 3)) $((rx / 2)),$((ry / 3 + 1)) 0,360" ;;
        esac
        echo "pop graphic-context"
    done
}

{
    write_tiles
    write_lane
    write_grate
    write_mosaic_border
    write_stripes
} >"$work/floor.mvg"
write_lettering >"$work/letters.mvg"
write_pebbles shadow >"$work/shadow.mvg"
write_pebbles body >"$work/body.mvg"
write_pebbles light >"$work/light.mvg"

# The drawings are passed inline: the stock ImageMagick policy refuses
# "-draw @file".
layer() { # layer NAME BLUR_SIGMA
    convert -size ${WIDTH}x${HEIGHT} xc:none -draw "$(<"$work/$1.mvg")" -blur "0x$2" "$work/$1.png"
}
layer floor 0
layer letters 0
layer shadow 2
layer body 0
layer light 1.5

# Pebble highlights only where there is a pebble, so they never spill onto
# the tiles.
convert "$work/light.png" "$work/body.png" -compose DstIn -composite "$work/light-clipped.png"

mkdir -p "$(dirname "$output")"
convert "$work/floor.png" \
    "$work/letters.png" -compose Over -composite \
    "$work/shadow.png" -compose Over -composite \
    "$work/body.png" -compose Over -composite \
    "$work/light-clipped.png" -compose Over -composite \
    \( -size ${WIDTH}x${HEIGHT} radial-gradient:white-'#d2dde1' \) -compose Multiply -composite \
    -background '#dfe8e6' -alpha remove -alpha off \
    -colorspace sRGB -type TrueColor -strip \
    -interlace none -sampling-factor 4:2:0 -quality 92 \
    "$output"
echo "make-fondo: wrote $output"
