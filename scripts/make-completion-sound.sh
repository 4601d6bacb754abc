#!/usr/bin/env bash
# Synthesises the completion chime (a short music-box arpeggio: decaying sines with two soft
# overtones) into data/sound/music-box-big-daddy.wav. 22.05 kHz mono 16-bit PCM, about 115 KB.
# Usage: scripts/make-completion-sound.sh [output.wav]
set -euo pipefail
output=${1:-"$(dirname "$0")/../data/sound/music-box-big-daddy.wav"}

# start time (s) and frequency (Hz) of each note: C6 E6 G6 C7, then G6 C7 E7
notes="0.00:1046.50 0.18:1318.51 0.36:1567.98 0.54:2093.00 0.90:1567.98 1.08:2093.00 1.26:2637.02"
terms=()
for note in $notes; do
  t0=${note%%:*}
  f=${note##*:}
  d="(t-$t0)"
  terms+=("gte(t,$t0)*(sin(2*PI*$f*$d)*exp(-3.2*$d)+0.25*sin(4*PI*$f*$d)*exp(-6*$d)+0.08*sin(6*PI*$f*$d)*exp(-9*$d))")
done
expression="0.36*($(IFS=+; echo "${terms[*]}"))"

ffmpeg -hide_banner -loglevel error -y -f lavfi -i "aevalsrc=exprs='$expression':s=22050:d=2.6" \
  -af "afade=t=out:st=2.2:d=0.4" -ac 1 -c:a pcm_s16le \
  -map_metadata -1 -fflags +bitexact -flags:a +bitexact "$output"
