#!/usr/bin/env bash
# Takes real WAV files made by others out of Debian packages (apt-get download and dpkg-deb -x,
# nothing is installed) into DEST, once, and has ffmpeg make 24-bit, 32-bit and float versions of
# two of them. Fails loudly when a package cannot be had.
set -euo pipefail
dest=${1:?usage: fetch-debian.sh DEST}
mkdir -p "$dest"
exec 9>"$dest/.lock"
flock 9
[ -f "$dest/.complete" ] && exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get download alsa-utils sound-icons wx3.2-examples libsdl2-tests
for deb in *.deb; do dpkg-deb -x "$deb" root; done

alsa=root/usr/share/sounds/alsa
icons=root/usr/share/sounds/sound-icons
wx=root/usr/share/doc/wx3.2-examples/examples/samples
sdl=root/usr/libexec/installed-tests/SDL2
# DEST name  <- file in the packages
files=(
  alsa-front-center.wav   "$alsa/Front_Center.wav"       # 16-bit mono 48000 Hz
  icons-canary-long.wav   "$icons/canary-long.wav"       # 16-bit mono 16000 Hz
  icons-percussion-10.wav "$icons/percussion-10.wav"     # 16-bit mono 16000 Hz, 554 frames
  wx-buttonpress.wav      "$wx/joytest/buttonpress.wav"  # 16-bit mono 11025 Hz, a "fact" chunk
  wx-9000g.wav            "$wx/sound/9000g.wav"          # 8-bit mono 11127 Hz
  wx-doggrowl.wav         "$wx/sound/doggrowl.wav"       # 8-bit mono 8000 Hz
  wx-tinkalink2.wav       "$wx/sound/tinkalink2.wav"     # 16-bit stereo 22050 Hz
  sdl-sample.wav          "$sdl/sample.wav"              # MS-ADPCM: refused
)
for ((i = 0; i < ${#files[@]}; i += 2)); do
  cp "${files[i + 1]}" "$dest/${files[i]}"
done

# Wider samples of the same sounds: ffmpeg writes them with the extensible header and a LIST chunk
# before the data.
for name in wx-tinkalink2 alsa-front-center; do
  for codec in pcm_s24le pcm_s32le pcm_f32le; do
    ffmpeg -v error -y -i "$dest/$name.wav" -c:a "$codec" "$dest/$name-${codec#pcm_}.wav"
  done
done
touch "$dest/.complete"
