#!/usr/bin/env bash
# Takes real WAV files made by others out of Debian packages into DEST, once, and has ffmpeg make
# 24-bit, 32-bit and float versions of two of them. Fails loudly when a package cannot be had.
set -euo pipefail
dest=${1:?usage: fetch-debian.sh DEST}
source "$(dirname "$0")/../debian-files.sh"
debian_unpack "$dest" alsa-utils sound-icons wx3.2-examples libsdl2-tests

alsa=root/usr/share/sounds/alsa
icons=root/usr/share/sounds/sound-icons
wx=root/usr/share/doc/wx3.2-examples/examples/samples
sdl=root/usr/libexec/installed-tests/SDL2
# DEST name  <- file in the packages
debian_copy "$dest" \
  alsa-front-center.wav   "$alsa/Front_Center.wav" \
  icons-canary-long.wav   "$icons/canary-long.wav" \
  icons-percussion-10.wav "$icons/percussion-10.wav" \
  wx-buttonpress.wav      "$wx/joytest/buttonpress.wav" \
  wx-9000g.wav            "$wx/sound/9000g.wav" \
  wx-doggrowl.wav         "$wx/sound/doggrowl.wav" \
  wx-tinkalink2.wav       "$wx/sound/tinkalink2.wav" \
  sdl-sample.wav          "$sdl/sample.wav"
# What they are: alsa-front-center 16-bit mono 48000 Hz; icons-canary-long 16-bit mono 16000 Hz;
# icons-percussion-10 16-bit mono 16000 Hz, 554 frames; wx-buttonpress 16-bit mono 11025 Hz with a
# "fact" chunk; wx-9000g 8-bit mono 11127 Hz; wx-doggrowl 8-bit mono 8000 Hz; wx-tinkalink2 16-bit
# stereo 22050 Hz; sdl-sample MS-ADPCM (refused).

# Wider samples of the same sounds: ffmpeg writes them with the extensible header and a LIST chunk
# before the data.
for name in wx-tinkalink2 alsa-front-center; do
  for codec in pcm_s24le pcm_s32le pcm_f32le; do
    ffmpeg -v error -y -i "$dest/$name.wav" -c:a "$codec" "$dest/$name-${codec#pcm_}.wav"
  done
done
debian_done "$dest"
