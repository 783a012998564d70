#!/usr/bin/env bash
# Makes the fuzzers' seed corpora from the project's own generators: the package tool, the demo's
# art program (pictures, sounds, meshes), the demo script, the ffmpeg command line and cjpeg for
# small media, and a few files assembled byte by byte where no encoder writes that layout (RLE and
# top-down BMP). Also makes the folder of small files that the script harness runs in, so that the
# seed scripts' packages, pictures, fonts, sounds, videos and meshes exist.
#
# usage: tests/fuzz/make-seeds.sh BUILD_DIR OUT_DIR
#   BUILD_DIR  a build with quarn-pack and demo/quarn-demo-art (the fuzz build)
#   OUT_DIR    receives seeds/TARGET/... and files/ (emptied first)
# Everything is deterministic and small (each seed a few KB), so the fuzzers stay fast.
set -euo pipefail

build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$out/seeds" "$out/files" "$out/work"
seeds=$out/seeds
files=$out/files
work=$out/work
mkdir -p "$seeds"/{package,bmp,jpeg,wave,mesh,media,script,input} "$files/Res" "$work"

# The tools are built with the sanitizers; their caches (fontconfig) are no leaks of ours.
export ASAN_OPTIONS=detect_leaks=0
pack() { "$build/quarn-pack" "$@" >/dev/null; }
ff() { ffmpeg -nostdin -v error -y "$@"; }
bitexact=(-fflags +bitexact -flags:v +bitexact -flags:a +bitexact)

# Little-endian numbers as bytes, for the files assembled by hand.
le16() { printf "\\$(printf %03o $(($1 & 255)))\\$(printf %03o $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
hex() { printf "$(echo "$1" | sed 's/\([0-9a-fA-F]\{2\}\) */\\x\1/g')"; }

# ---- the demo's art: pictures, sounds and meshes
"$build/demo/quarn-demo-art" "$work/art" >/dev/null

# Pictures small enough to be seeds: every demo picture at an eighth of its size.
mkdir -p "$work/small"
for picture in "$work"/art/*.bmp; do
  name=$(basename "$picture")
  ff -i "$picture" -vf "scale=max(2\,iw/8):max(2\,ih/8):flags=neighbor" -pix_fmt bgr24 "${bitexact[@]}" \
    "$work/small/$name"
done

# ---- BMP: the layouts ffmpeg writes, odd widths (row padding), and hand-made RLE and top-down files
for fmt in bgr24 bgra rgb565le rgb555le rgb444le pal8 rgb8 bgr4_byte gray monow; do
  ff -f lavfi -i "testsrc=s=13x7" -frames:v 1 -pix_fmt "$fmt" "${bitexact[@]}" "$seeds/bmp/testsrc-$fmt.bmp"
done
cp "$work/small/back-n.bmp" "$work/small/coin.bmp" "$seeds/bmp/"

# bmp_file WIDTH HEIGHT BITS COMPRESSION COLOURS PIXEL-HEX: a version-3 BMP around the given pixels.
bmp_file() {
  local w=$1 h=$2 bits=$3 compression=$4 colours=$5 pixels=$6
  local data; data=$(mktemp -p "$work")
  hex "$pixels" >"$data"
  local size; size=$(stat -c %s "$data")
  local offset=$((14 + 40 + 4 * colours))
  printf BM; le32 $((offset + size)); le32 0; le32 $offset
  le32 40; le32 "$w"; le32 "$h"; le16 1; le16 "$bits"; le32 "$compression"; le32 "$size"; le32 2835; le32 2835
  le32 "$colours"; le32 0
  for ((i = 0; i < colours; i++)); do le32 $((i * 0x050A0F + 0x102030)); done
  cat "$data"
}
# RLE8: runs, an absolute run, a delta, ends of lines and the end of the picture.
bmp_file 8 4 8 1 4 "04 01 04 02 00 00 00 04 03 02 01 03 00 00 00 02 02 01 03 02 00 00 08 01 00 01" \
  >"$seeds/bmp/rle8.bmp"
# RLE4: two indices per byte.
bmp_file 8 3 4 2 4 "08 12 00 00 00 04 31 20 04 33 00 00 08 21 00 01" >"$seeds/bmp/rle4.bmp"
# 24 bits top-down (a negative height), 3 x 2 with padded rows.
bmp_file 3 -2 24 0 0 "0000ff 00ff00 ff0000 000000 ffffff 808080 102030 000000" >"$seeds/bmp/topdown.bmp"

# ---- JPEG: what cjpeg and ffmpeg write from the same small picture
ff -f lavfi -i "testsrc=s=16x8" -frames:v 1 -pix_fmt bgr24 "${bitexact[@]}" "$work/jpeg-in.bmp"
cjpeg -quality 80 "$work/jpeg-in.bmp" >"$seeds/jpeg/baseline.jpg"
cjpeg -progressive "$work/jpeg-in.bmp" >"$seeds/jpeg/progressive.jpg"
cjpeg -arithmetic "$work/jpeg-in.bmp" >"$seeds/jpeg/arithmetic.jpg"
cjpeg -grayscale -optimize "$work/jpeg-in.bmp" >"$seeds/jpeg/gray.jpg"
cjpeg -sample 1x1 -restart 1 "$work/jpeg-in.bmp" >"$seeds/jpeg/444-restart.jpg"
cjpeg -progressive -arithmetic "$work/jpeg-in.bmp" >"$seeds/jpeg/progressive-arithmetic.jpg"
ff -i "$work/jpeg-in.bmp" -pix_fmt yuvj422p "${bitexact[@]}" "$seeds/jpeg/ffmpeg-422.jpg"
cp "$src/tests/data/media/flat-red-16x8.jpg" "$seeds/jpeg/"

# ---- packages: pictures, raw pixel blocks, raw bytes (plain and compressed), frame sheets, fonts
# A raw pixel block: 16-bit width and height, then 16-bit pixels.
{ le16 4; le16 3; for ((i = 1; i <= 12; i++)); do le16 $((i * 2731)); done; } >"$work/block.spr"
cp "$seeds/jpeg/baseline.jpg" "$work/photo.jpg"
pack create "$seeds/package/pictures.vtr" "$work/small/ball.bmp" "$work/photo.jpg" "$work/block.spr" \
  --frame 4x4 "sheet=$work/small/coin.bmp"
pack create "$seeds/package/raw.vtr" --compress "$work/block.spr" "about.txt=$src/demo/about.txt" \
  "coin.3d=$work/art/coin.3d"
pack create "$seeds/package/one-bmp.vtr" "$seeds/bmp/rle8.bmp"

# Font sheets: a narrow piece of each sheet of the default font package, in 8 bits.
for font in Currier12 Arial14 Arial18 Arial24 Papyrus18 Papyrus18white Papyrus24; do
  "$build/quarn-pack" extract "$build/Res/Fonts16bit.vtr" "$font" "$work/$font-whole.bmp"
  ff -i "$work/$font-whole.bmp" -vf "crop=min(iw\,60):ih:0:0" -pix_fmt rgb8 "${bitexact[@]}" "$work/$font.bmp"
done
fonts=()
for font in Currier12 Arial14 Arial18 Arial24 Papyrus18 Papyrus18white Papyrus24; do fonts+=("$font=$work/$font.bmp"); done
pack create "$seeds/package/fonts.vtr" "${fonts[@]}"
pack create "$seeds/package/two-fonts.vtr" "Currier12=$work/Currier12.bmp" "Arial14=$work/Arial14.bmp"
cp "$seeds/package/fonts.vtr" "$files/Res/Fonts16bit.vtr"

# ---- WAV: every sample layout the mixer plays, some it does not, and a piece of a demo sound
for spec in "pcm_u8 1 8000" "pcm_s16le 2 22050" "pcm_s24le 1 44100" "pcm_s32le 2 48000" "pcm_f32le 1 11025" \
            "adpcm_ms 1 8000" "pcm_alaw 1 8000"; do
  set -- $spec
  ff -f lavfi -i "sine=frequency=440:sample_rate=$3:duration=0.02" -ac "$2" -c:a "$1" "${bitexact[@]}" \
    "$seeds/wave/sine-$1-$2ch.wav"
done
ff -f lavfi -i "sine=sample_rate=8000:duration=0.02" -ac 2 -c:a pcm_s16le -rf64 always "${bitexact[@]}" \
  "$seeds/wave/rf64.wav"
ff -i "$work/art/chime.wav" -t 0.02 -c:a copy "${bitexact[@]}" "$seeds/wave/chime-start.wav"

# ---- meshes: four setting bytes (mapping, render mode, flags, turn), then the demo's meshes
mesh_seed() { { printf "\\$(printf %03o "$2")\\$(printf %03o "$3")\\$(printf %03o "$4")\\$(printf %03o "$5")"; cat "$1"; } >"$6"; }
mesh_seed "$work/art/coin.3d" 3 2 16 7 "$seeds/mesh/coin-textured-zbuffer"
mesh_seed "$work/art/lattice.3d" 1 1 4 3 "$seeds/mesh/lattice-wired-two-sided"
mesh_seed "$work/art/planet.3d" 2 5 8 11 "$seeds/mesh/planet-phong-zoomed"
mesh_seed "$work/art/coin.3d" 9 4 3 0 "$seeds/mesh/coin-multitexture-small"
# A tetrahedron: 4 vertices, 4 faces.
{ printf '\003\003\000\000'; le16 4; le16 4
  for v in "0 0 40" "40 0 -20" "-40 0 -20" "0 50 0"; do set -- $v; le16 $1; le16 $2; le16 $3; done
  for f in "1 2 3" "1 2 4" "2 3 4" "3 1 4"; do set -- $f; le16 $1; le16 $2; le16 $3; done
} >"$seeds/mesh/tetrahedron-sprite-texture"

# ---- media: tiny files of the container and codec kinds a presentation plays
lavfi_video="testsrc=s=16x16:r=25:d=0.2"
lavfi_sound="sine=sample_rate=8000:duration=0.2"
ff -f lavfi -i "$lavfi_video" -c:v mpeg1video -f mpeg "${bitexact[@]}" "$seeds/media/mpeg1.mpg"
ff -f lavfi -i "$lavfi_video" -c:v mpeg1video -f mpeg1video "${bitexact[@]}" "$seeds/media/raw.m1v"
ff -f lavfi -i "$lavfi_video" -f lavfi -i "$lavfi_sound" -c:v mpeg4 -c:a pcm_u8 "${bitexact[@]}" \
  "$seeds/media/mpeg4-pcm.avi"
ff -f lavfi -i "$lavfi_video" -c:v mjpeg -q:v 20 "${bitexact[@]}" "$seeds/media/mjpeg.avi"
ff -f lavfi -i "$lavfi_video" -c:v libx264 -preset ultrafast -crf 40 "${bitexact[@]}" "$seeds/media/h264.mp4"
ff -f lavfi -i "$lavfi_sound" -c:a libmp3lame -b:a 8k "${bitexact[@]}" "$seeds/media/sine.mp3"
ff -f lavfi -i "$lavfi_sound" -c:a libvorbis -q:a 0 "${bitexact[@]}" "$seeds/media/sine.ogg"
ff -f lavfi -i "$lavfi_sound" -c:a flac "${bitexact[@]}" "$seeds/media/sine.flac"
cp "$seeds/wave/sine-pcm_s16le-2ch.wav" "$seeds/media/"

# ---- the script harness's folder: the demo's files at seed size, and a few of its own
pack create "$files/demo.vtr" "$work"/small/*.bmp "$work"/art/*.3d
cp "$src/demo/about.txt" "$files/"
for sound in melody chime bell drum; do ff -i "$work/art/$sound.wav" -t 0.05 -c:a copy "$files/$sound.wav"; done
ff -i "$work/art/ambient.wav" -t 0.2 -c:a flac "${bitexact[@]}" "$files/ambient.flac"
cp "$seeds/media/mpeg4-pcm.avi" "$files/clip.avi"
cp "$seeds/package/pictures.vtr" "$files/pictures.vtr"
cp "$seeds/package/two-fonts.vtr" "$files/fonts.vtr"
cp "$work/small/ball.bmp" "$files/ball.bmp"
cp "$seeds/jpeg/baseline.jpg" "$files/photo.jpg"
cp "$work/block.spr" "$files/block.spr"
cp "$work/art/coin.3d" "$files/coin.3d"
printf 'CREATETEXT(INCLUDED,"From an included file",10,10,200,20,ARIAL14)\n' >"$files/part.qrn"

cp "$src/demo/demo.qrn" "$seeds/script/demo.qrn"
cat >"$seeds/script/controls.qrn" <<'EOF'
// Every kind of control from the small files, in a window of its own size.
CREATEENGINE(USESOFTWARE,160,120,"Fuzz Show",fonts.vtr,NOFLIP,NOCAPTURE)
CREATEVAR(NAME,first)
CREATEBACKGROUND(pictures.vtr,ball.bmp)
CREATEIMAGE(PHOTO,pictures.vtr,photo.jpg,10,10,NOSPRITE,VISIBLE,MUSTCLEAR)
CREATEIMAGE(SHEET,pictures.vtr,sheet,20,20,SPRITE,VISIBLE,NOTMUSTCLEAR)
CREATEIMAGE(FILE,,ball.bmp,0,0,SPRITE,INVISIBLE,MUSTCLEAR)
CREATEIMAGE(RAW,,block.spr,5,5,SPRITE,VISIBLE,MUSTCLEAR)
CREATETEXT(TITLE,"Árvíztűrő tükörfúrógép 0123",4,100,150,18,ARIAL14)
CREATETEXT(NOTE,about.txt,4,60,150,40,CURRIER12)
CREATEBUTTON(GO,pictures.vtr,ball.bmp,ball.bmp,ball.bmp,100,80,200,VISIBLE,ENABLED,NEXT)
CREATESOUND(BEEP,chime.wav,FALSE,NOLOOPED)
CREATESOUND(TUNE,ambient.flac,FALSE,LOOPED)
CREATEANIM(CLIP,clip.avi,0,0,32,24,FALSE,NOLOOPED)
CREATE3DOBJ(COIN,,coin.3d,,,TEXTMAP,STOREDUV,80,60,1.5,SHOWINVISIBLEFACES,VISIBLE)
SHOWTEXT(TITLE,VISIBLE)
PLAYSOUND(BEEP)
WAIT(100)

[NEXT]
CREATEIMAGE(AGAIN,pictures.vtr,block.spr,0,0,SPRITE,VISIBLE,MUSTCLEAR)
IFJUMP(NAME,first,DONE)
RETURN

[DONE]
QUIT
EOF
cat >"$seeds/script/parts.qrn" <<'EOF'
CREATEENGINE(USESOFTWARE,64,48,Parts,,NOFLIP,NOCAPTURE)
$I part.qrn
CREATETEXT(T1,"One",0,0,60,14,ARIAL18)
ENDPART
CREATEIMAGE(P2,demo.vtr,logo.bmp,0,0,SPRITE,VISIBLE,MUSTCLEAR)
CREATETEXT(T2,"Two",0,20,60,14,PAPYRUS24)
ENDPART
CREATE3DOBJ(PLANET,demo.vtr,planet.3d,bands.bmp,shine.bmp,MULTITEXTMAP,SPHERE,32,24,0.5,NOSHOWINVISIBLEFACES,VISIBLE)
QUIT
EOF
cat >"$seeds/script/bad-lines.qrn" <<'EOF'
CREATEENGINE(USESOFTWARE,$10,0x10,"",,FLIP,CAPTURE)
CREATEIMAGE(X,missing.vtr,none.bmp,1,2,SPRITE,VISIBLE,MUSTCLEAR)
CREATEBUTTON(B,,,,,-1,-1,999,ENABLED)
[EMPTY]
SETVALUE(UNKNOWN,1)
EOF

# ---- the --input file
printf '1 move 10 10\n2 down left\n2 up left\n5 down right # a comment\n6 up right\n9 key escape\n' \
  >"$seeds/input/clicks.txt"
printf '# nothing but a comment\n\n3 move -32768 32767\n3 close\n' >"$seeds/input/edges.txt"
printf '4294967295 move 0 0\r\n' >"$seeds/input/last-frame.txt"

rm -rf "$work"
