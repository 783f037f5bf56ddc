#!/usr/bin/env bash
# Synthesises the game's sound effects and music tracks into assets/audio/ with sox and lame.
# Output is repeatable: sox runs with a fixed random seed (-R) and no dither, lame with fixed settings.
set -euo pipefail

cd "$(dirname "$0")/.."
OUT=assets/audio
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT/v27"

SFX_RATE=22050
MUSIC_RATE=22050
SOX=(sox -R -D)

# ---------------------------------------------------------------------------------------------------------
# Sound effects: mono, 22050 Hz, 16-bit WAV, each well under a second except the looping rift hum.

effect() { # effect NAME  sox-arguments-after-the-output...
    local name=$1
    shift
    "${SOX[@]}" -n -r "$SFX_RATE" -c 1 -b 16 "$TMP/$name.raw.wav" "$@"
    "${SOX[@]}" "$TMP/$name.raw.wav" -b 16 "$OUT/$name.wav" gain -n -3
}

mix_effect() { # mix_effect NAME PART... : mixes already made parts into one effect
    local name=$1
    shift
    "${SOX[@]}" -m "$@" -b 16 "$OUT/$name.wav" gain -n -3
}

part() { # part FILE sox-arguments-after-the-output...
    local file=$1
    shift
    "${SOX[@]}" -n -r "$SFX_RATE" -c 1 -b 16 "$file" "$@"
}

# A soft, dull step on earth.
effect Footstep synth 0.13 brownnoise lowpass 500 fade q 0.004 0.13 0.11 gain -4

# An air swish that rises and falls.
effect Swing synth 0.28 pinknoise sinc 600-3500 fade h 0.09 0.28 0.17 tremolo 3.5 30

# A blow landing: a falling low thump under a short crack.
part "$TMP/impact_low.wav" synth 0.22 sine 140:45 fade q 0.002 0.22 0.2
part "$TMP/impact_crack.wav" synth 0.06 whitenoise lowpass 3000 fade q 0.001 0.06 0.05 pad 0 0.16
mix_effect Impact "$TMP/impact_low.wav" "$TMP/impact_crack.wav"

# Picking something up: two bright plucks a fifth apart.
effect Gather synth 0.14 pluck %3 : synth 0.26 pluck %10 fade q 0.002 0.26 0.2

# Building: two wooden knocks.
effect Build synth 0.05 square 180 gain -3 lowpass 900 fade q 0.001 0.05 0.045 pad 0 0.09 : \
    synth 0.07 square 150 gain -3 lowpass 800 fade q 0.001 0.07 0.06 pad 0 0.06

# Interface click: a tiny high blip.
effect UI synth 0.06 sine 1320 fade q 0.002 0.06 0.05

# A quick rising whoosh.
effect Dodge synth 0.18 pinknoise sinc 1200-6000 fade h 0.03 0.18 0.12

# A dinosaur roar: a growling, falling saw with noise and tremolo.
part "$TMP/roar_voice.wav" synth 0.95 sawtooth 120:70 overdrive 18 tremolo 22 45 gain -4 lowpass 1400 \
    fade t 0.08 0.95 0.4
part "$TMP/roar_breath.wav" synth 0.95 brownnoise lowpass 900 fade t 0.1 0.95 0.5 gain -8
mix_effect Dinosaur "$TMP/roar_voice.wav" "$TMP/roar_breath.wav"

# Danger: two falling two-tone beeps.
effect Alert synth 0.12 square %12 gain -3 lowpass 3000 fade q 0.003 0.12 0.02 : synth 0.12 square %7 gain -3 lowpass 3000 \
    fade q 0.003 0.12 0.02 : synth 0.06 sine 0 vol 0 : synth 0.12 square %12 gain -3 lowpass 3000 \
    fade q 0.003 0.12 0.02 : synth 0.12 square %7 gain -3 lowpass 3000 fade q 0.003 0.12 0.02

# A reward: a quick rising major arpeggio ending on a held note.
effect Reward synth 0.09 pluck %3 : synth 0.09 pluck %7 : synth 0.09 pluck %10 : \
    synth 0.4 pluck %15 fade q 0.002 0.4 0.3

# Defeat: a slow falling minor line.
effect Defeat synth 0.3 triangle %3 fade q 0.01 0.3 0.05 : synth 0.3 triangle %-2 fade q 0.01 0.3 0.05 : \
    synth 0.3 triangle %-6 fade q 0.01 0.3 0.05 : synth 0.6 triangle %-9 fade q 0.01 0.6 0.45

# Crossing a rift: a shimmering upward sweep with an echo.
effect RiftCross synth 0.8 sine 180:1500 sine 183:1512 remix - tremolo 9 40 fade h 0.05 0.8 0.35 \
    reverb 40 pad 0 0.2

# The rift portal's hum, made to loop: two seconds hold whole cycles of every tone and of the tremolo.
part "$TMP/hum_low.wav" synth 2 sine 55 tremolo 0.5 35
part "$TMP/hum_mid.wav" synth 2 sine 110.5 gain -6
part "$TMP/hum_high.wav" synth 2 sine 220 gain -14 tremolo 3 60
mix_effect RiftHum "$TMP/hum_low.wav" "$TMP/hum_mid.wav" "$TMP/hum_high.wav"

# ---------------------------------------------------------------------------------------------------------
# Music: each track is a few layers of patterns in beats, repeated to fill about 24 seconds and ending
# where it began so it loops. Notes are semitones from A4 (0 = 440 Hz); "-" is a rest.
# A pattern item is NOTE:BEATS, a chord item is NOTE,NOTE,NOTE:BEATS, a drum item is k/s/h/t/c:BEATS.

seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.5f", a * b }'; }

# voice_args VOICE NOTE LENGTH: the synth arguments of one note of the voice.
voice_args() {
    local voice=$1 note=$2 len=$3 tail
    tail=$(awk -v l="$len" 'BEGIN { printf "%.5f", l * 0.6 }')
    case $voice in
    pluck) echo "synth $len pluck %$note fade q 0.003 $len $tail" ;;
    bell) echo "synth $len sine %$note sine %$((note + 12)) remix - fade q 0.002 $len $tail" ;;
    soft) echo "synth $len triangle %$note fade h 0.03 $len $tail" ;;
    lead) echo "synth $len square %$note gain -6 lowpass 1800 fade q 0.01 $len $tail" ;;
    brass) echo "synth $len sawtooth %$note gain -5 lowpass 1300 fade h 0.04 $len $tail" ;;
    bass) echo "synth $len triangle %$note fade q 0.005 $len $tail" ;;
    sawbass) echo "synth $len sawtooth %$note gain -3 lowpass 500 fade q 0.005 $len $tail" ;;
    *) echo "unknown voice $voice" >&2; exit 1 ;;
    esac
}

# chord_args VOICE N1,N2,N3 LENGTH: a sustained chord, mixed to one channel.
chord_args() {
    local voice=$1 notes=$2 len=$3 wave fade
    case $voice in
    pad) wave=sine fade="fade h $(seconds "$len" 0.25) $len $(seconds "$len" 0.3)" ;;
    strings) wave=sawtooth fade="gain -6 lowpass 900 fade h $(seconds "$len" 0.3) $len $(seconds "$len" 0.3)" ;;
    organ) wave=square fade="gain -9 lowpass 700 fade h 0.05 $len $(seconds "$len" 0.2)" ;;
    *) echo "unknown chord voice $voice" >&2; exit 1 ;;
    esac
    local tones="" n
    IFS=, read -ra ns <<<"$notes"
    for n in "${ns[@]}"; do tones+=" $wave %$n"; done
    echo "synth $len$tones remix - $fade"
}

# drum_args HIT LENGTH: a percussion hit padded with silence to its slot.
drum_args() {
    local hit=$1 len=$2 body rest
    case $hit in
    k) body=0.22 ;;
    s) body=0.18 ;;
    h) body=0.05 ;;
    t) body=0.3 ;;
    c) body=0.12 ;;
    *) echo "unknown drum $hit" >&2; exit 1 ;;
    esac
    body=$(awk -v b="$body" -v l="$len" 'BEGIN { printf "%.5f", (b < l ? b : l) }')
    rest=$(awk -v b="$body" -v l="$len" 'BEGIN { printf "%.5f", l - b }')
    local decay
    decay=$(seconds "$body" 0.9)
    case $hit in
    k) echo "synth $body sine 150:42 fade q 0.002 $body $decay pad 0 $rest" ;;
    s) echo "synth $body whitenoise gain -7 lowpass 4500 fade q 0.001 $body $decay pad 0 $rest" ;;
    h) echo "synth $body whitenoise gain -12 highpass 6500 fade q 0.001 $body $decay pad 0 $rest" ;;
    t) echo "synth $body sine 110:70 fade q 0.002 $body $decay gain -2 pad 0 $rest" ;;
    c) echo "synth $body square 523 square 1187 remix - gain -14 highpass 1500 fade q 0.001 $body $decay pad 0 $rest" ;;
    esac
}

# layer FILE BEAT_SECONDS KIND VOICE REPEATS "PATTERN": one layer of a track.
layer() {
    local file=$1 beat=$2 kind=$3 voice=$4 repeats=$5 pattern=$6
    local args=() first=1 item note beats len
    for item in $pattern; do
        note=${item%%:*}
        beats=${item##*:}
        len=$(seconds "$beat" "$beats")
        [[ $first == 1 ]] || args+=(:)
        first=0
        if [[ $note == - ]]; then
            args+=(synth "$len" sine 0 vol 0)
        elif [[ $kind == melody ]]; then
            read -ra more <<<"$(voice_args "$voice" "$note" "$len")"
            args+=("${more[@]}")
        elif [[ $kind == chords ]]; then
            read -ra more <<<"$(chord_args "$voice" "$note" "$len")"
            args+=("${more[@]}")
        else
            read -ra more <<<"$(drum_args "$note" "$len")"
            args+=("${more[@]}")
        fi
    done
    "${SOX[@]}" -n -r "$MUSIC_RATE" -c 1 -b 16 "$TMP/part.wav" "${args[@]}"
    "${SOX[@]}" "$TMP/part.wav" "$file" repeat $((repeats - 1))
}

beats_of() { # the total beats of a pattern
    local total=0 item
    for item in $1; do total=$(awk -v t="$total" -v b="${item##*:}" 'BEGIN { print t + b }'); done
    echo "$total"
}

# track FILE BEAT_SECONDS REPEATS, then lines of "KIND VOICE GAIN_DB PATTERN" on standard input.
track() {
    local file=$1 beat=$2 repeats=$3 name kind voice gain pattern expected="" parts=() i=0
    name=$(basename "$file" .mp3)
    while read -r kind voice gain pattern; do
        [[ -z $kind ]] && continue
        local beats
        beats=$(beats_of "$pattern")
        if [[ -n $expected && $beats != "$expected" ]]; then
            echo "make-audio: $name: a $kind layer has $beats beats, not $expected" >&2
            exit 1
        fi
        expected=$beats
        layer "$TMP/$name.$i.wav" "$beat" "$kind" "$voice" "$repeats" "$pattern"
        "${SOX[@]}" "$TMP/$name.$i.wav" "$TMP/$name.$i.g.wav" gain "$gain"
        parts+=("$TMP/$name.$i.g.wav")
        i=$((i + 1))
    done
    if ((${#parts[@]} > 1)); then
        "${SOX[@]}" -m "${parts[@]}" "$TMP/$name.wav" gain -n -2
    else
        "${SOX[@]}" "${parts[0]}" "$TMP/$name.wav" gain -n -2
    fi
    lame --quiet --noreplaygain -m m -b 48 --resample 22.05 "$TMP/$name.wav" "$file"
}

# Title menu: A minor, calm and wide, a harp-like arpeggio over soft chords.
track "$OUT/music.mp3" 0.5 3 <<'EOF'
chords pad 0 -12,-9,-5:4 -16,-12,-9:4 -9,-5,-2:4 -14,-10,-7:4
melody bass -4 -24:2 -24:2 -28:2 -28:2 -21:2 -21:2 -26:2 -26:2
melody pluck -3 0:0.5 3:0.5 7:0.5 3:0.5 0:0.5 3:0.5 7:0.5 12:0.5 -4:0.5 0:0.5 3:0.5 0:0.5 -4:0.5 0:0.5 3:0.5 8:0.5 -9:0.5 -5:0.5 -2:0.5 3:0.5 7:0.5 3:0.5 -2:0.5 -5:0.5 -2:0.5 2:0.5 5:0.5 10:0.5 5:0.5 2:0.5 -2:0.5 -7:0.5
EOF

# Jurassic era: primal drums and a marimba-like pentatonic call.
track "$OUT/v27/era_jurassic.mp3" 0.42 4 <<'EOF'
drums - 0 k:1 t:0.5 t:0.5 k:1 t:1 k:1 t:0.5 t:0.5 k:0.5 k:0.5 t:1 k:1 t:0.5 t:0.5 k:1 t:1 k:1 t:0.5 k:0.5 t:1 t:1
melody bass -3 -31:4 -31:4 -26:4 -24:2 -26:2
melody pluck -4 -7:1 -4:0.5 -2:0.5 -7:1 -:1 1:1 -2:0.5 -4:0.5 -7:2 -7:1 -4:0.5 -2:0.5 1:1 3:1 1:0.5 -2:0.5 -4:1 -7:2
chords pad -8 -19,-12,-7:8 -14,-7,-2:8
EOF

# Medieval era: D dorian, a lute over a drone of open fifths.
track "$OUT/v27/era_medieval.mp3" 0.45 2 <<'EOF'
chords organ -2 -19,-12:6 -19,-12:6 -21,-14:6 -19,-12:6
melody pluck -2 -7:1 -5:0.5 -4:0.5 -2:1 0:1 -2:0.5 -4:0.5 -5:1 -7:1 -5:1 -4:1 -2:2 -4:0.5 -5:0.5 -7:2 -9:1 -7:1 -5:1 -9:2 -7:0.5 -5:0.5 -4:1 -5:1 -7:2
drums - -2 t:1.5 h:1.5 t:1 h:1 h:1 t:1.5 h:1.5 t:1 h:1 h:1 t:1.5 h:1.5 t:1 h:1 h:1 t:1.5 h:1.5 t:1 h:1 h:1
EOF

# Future era: a fast square-wave arpeggio, a pulsing bass and clean electronic drums.
track "$OUT/v27/era_future.mp3" 0.25 6 <<'EOF'
melody lead -2 0:1 3:1 7:1 12:1 7:1 3:1 0:1 3:1 -4:1 0:1 3:1 8:1 3:1 0:1 -4:1 0:1
melody sawbass -3 -24:1 -24:1 -12:1 -24:1 -24:1 -12:1 -24:1 -12:1 -28:1 -28:1 -16:1 -28:1 -28:1 -16:1 -26:1 -14:1
drums - 0 k:2 h:1 h:1 s:2 h:1 h:1 k:2 h:1 k:1 s:2 h:1 h:1
chords pad -7 -12,-9,-5:8 -16,-12,-9:8
EOF

# Ancient era: a harp in a phrygian dominant mode over a drone and frame drum.
track "$OUT/v27/era_ancient.mp3" 0.5 3 <<'EOF'
chords pad -3 -24,-17,-12:8 -24,-17,-12:8
melody pluck -2 -12:1 -11:0.5 -8:0.5 -7:1 -5:1 -4:1 -5:0.5 -7:0.5 -8:1 -11:1 -12:2 -7:0.5 -5:0.5 -4:1 -1:1 0:1 -5:0.5 -7:0.5 -12:1
drums - -1 t:1.5 t:0.5 c:1 t:1 t:1.5 t:0.5 c:1 t:1 t:1.5 t:0.5 c:1 t:1 t:1.5 t:0.5 c:0.5 c:0.5 t:1
EOF

# Present era: bright C major pop progression with a steady beat.
track "$OUT/v27/era_present.mp3" 0.4 4 <<'EOF'
chords pad -4 -9,-5,-2:4 -14,-10,-7:4 -12,-9,-5:4 -16,-12,-9:4
melody bass -3 -33:1 -33:1 -33:1 -21:1 -26:1 -26:1 -26:1 -14:1 -24:1 -24:1 -24:1 -12:1 -28:1 -28:1 -28:1 -16:1
melody bell -7 7:1 5:0.5 3:0.5 5:1 -2:1 2:1 3:0.5 5:0.5 7:2 3:1 7:1 10:1 7:1 5:1 3:1 -2:2
drums - -1 k:1 h:0.5 h:0.5 s:1 h:1 k:1 k:0.5 h:0.5 s:1 h:1 k:1 h:0.5 h:0.5 s:1 h:1 k:1 k:0.5 h:0.5 s:1 s:0.5 s:0.5
EOF

# Industrial era: a grinding saw ostinato with anvil strikes.
track "$OUT/v27/era_industrial.mp3" 0.38 4 <<'EOF'
melody sawbass -1 -29:0.5 -29:0.5 -17:0.5 -29:0.5 -28:0.5 -29:0.5 -22:0.5 -24:0.5 -29:0.5 -29:0.5 -17:0.5 -29:0.5 -28:0.5 -29:0.5 -26:0.5 -24:0.5 -29:0.5 -29:0.5 -17:0.5 -29:0.5 -28:0.5 -29:0.5 -22:0.5 -24:0.5 -29:0.5 -29:0.5 -17:0.5 -29:0.5 -24:0.5 -26:0.5 -28:0.5 -29:0.5
drums - 0 k:1 c:1 k:0.5 k:0.5 c:1 k:1 c:1 k:0.5 h:0.5 c:0.5 c:0.5 k:1 c:1 k:0.5 k:0.5 c:1 k:1 c:1 k:0.5 k:0.5 s:1
melody brass -5 -5:3 -4:1 -5:2 -10:2 -5:3 -2:1 -4:2 -5:2
EOF

# Sky course: airy major-seventh pads and high bells, slow and floating.
track "$OUT/v27/obby_sky.mp3" 0.6 3 <<'EOF'
chords pad -1 -9,-5,-2,2:4 -16,-12,-9,-5:4 -14,-10,-7,-2:4 -9,-5,-2,2:4
melody bell -6 15:1 14:1 10:2 12:1 10:1 7:2 10:1 12:1 14:1 10:1 7:2 -:2
melody soft -8 -21:4 -28:4 -26:4 -21:4
EOF

# Storm and lava arenas: a fast, tense low ostinato, tremolo strings and pounding drums.
track "$OUT/v27/arena_storm_lava.mp3" 0.3 10 <<'EOF'
melody sawbass -1 -31:0.5 -31:0.5 -30:0.5 -31:0.5 -31:0.5 -27:0.5 -31:0.5 -30:0.5 -31:0.5 -31:0.5 -30:0.5 -31:0.5 -26:0.5 -27:0.5 -30:0.5 -31:0.5
chords strings -4 -19,-16,-12:4 -20,-16,-13:4
drums - 0 k:0.5 k:0.5 s:1 k:0.5 k:0.5 s:0.5 k:0.5 k:0.5 k:0.5 s:1 k:0.5 t:0.5 t:0.5 t:0.5
EOF

# Battle arena: a minor march with brass chords and a snare.
track "$OUT/v27/arena_battle.mp3" 0.42 4 <<'EOF'
chords strings -2 -12,-9,-5:4 -16,-12,-9:2 -14,-10,-7:2 -12,-9,-5:4 -10,-7,-2:2 -12,-8,-5:2
melody brass -3 0:1.5 0:0.5 3:1 7:1 8:1 7:1 3:1 0:1 -2:1.5 -2:0.5 2:1 5:1 3:1 2:1 -1:2
drums - 0 k:1 s:0.5 s:0.5 k:1 s:1 k:1 s:0.5 s:0.5 k:0.5 k:0.5 s:1 k:1 s:0.5 s:0.5 k:1 s:1 k:1 s:0.25 s:0.25 s:0.25 s:0.25 k:1 s:1
melody bass -3 -24:2 -28:1 -26:1 -24:2 -22:1 -20:1 -24:2 -28:1 -26:1 -22:2 -25:1 -24:1
EOF

du -ch "$OUT"/*.wav "$OUT"/*.mp3 "$OUT"/v27/*.mp3 | tail -1
