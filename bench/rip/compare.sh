#!/bin/bash
# Times tarvellcmd against the established tools doing the same work in the
# same run, on a generated CUE/BIN image:
#   rip      tarvellcmd rip           vs  cd-paranoia | lame -V2 / oggenc -q5 / ffmpeg wmav2 128k
#   convert  tarvellcmd convert WAV   vs  lame -V2 / oggenc -q5 / ffmpeg wmav2 128k on the same WAV
# and reports wall time, the ratio ours/theirs and the peak memory (max RSS).
# Each pair runs REPEATS times, alternating; the fastest run of each counts,
# which is the figure least disturbed by other load on the machine.
#
# Usage: bench/rip/compare.sh [BUILD_DIR] [MINUTES] [REPEATS] [FORMATS]
#   BUILD_DIR  build tree with bin/tarvellcmd and tools/MakeDemoDisc (default: build)
#   MINUTES    length of the generated disc (default: 30)
#   REPEATS    runs of each command (default: 3)
#   FORMATS    any of "mp3 ogg wma" (default: all three)
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
MINUTES=${2:-30}
REPEATS=${3:-3}
FORMATS=${4:-mp3 ogg wma}
CMD=$BUILD/bin/tarvellcmd
for tool in "$CMD" "$BUILD/tools/MakeDemoDisc" cd-paranoia lame oggenc ffmpeg /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing" >&2; exit 2; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tarvell-bench-rip.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/image" "$WORK/wav"

echo "Generating a $MINUTES-minute image..." >&2
"$BUILD/tools/MakeDemoDisc" --minutes "$MINUTES" --name bench "$WORK/image"
CUE=$WORK/image/bench.cue
export TARVELL_DRIVES="image:$CUE"
TRACKS=$("$CMD" tracks --drive D | awk '/^Tracks:/ { print $2 }')
echo "Image: $CUE, $TRACKS tracks" >&2

# Each format: our options, then the reference encoder reading raw CD audio
# on stdin and writing $2, then the same encoder reading the WAV file $1.
ours_options() {
    case $1 in
    mp3) echo "--format mp3 --mp3-quality 2 --mp3-max 320" ;;
    ogg) echo "--format ogg --ogg-quality 50" ;;
    wma) echo "--format wma --wma-codec 0 --wma-format 0" ;;
    esac
}
raw_encoder() {  # FORMAT OUTPUT
    case $1 in
    mp3) echo "lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -V2 - $2" ;;
    ogg) echo "oggenc --quiet -r -B 16 -C 2 -R 44100 --raw-endianness 0 -q 5 -o $2 -" ;;
    wma) echo "ffmpeg -v error -y -f s16le -ar 44100 -ac 2 -i - -c:a wmav2 -b:a 128k $2" ;;
    esac
}
wav_encoder() {  # FORMAT INPUT OUTPUT
    case $1 in
    mp3) echo "lame --quiet -V2 $2 $3" ;;
    ogg) echo "oggenc --quiet -q 5 -o $3 $2" ;;
    wma) echo "ffmpeg -v error -y -i $2 -c:a wmav2 -b:a 128k $3" ;;
    esac
}

# Runs a shell command line under /usr/bin/time; prints "SECONDS MAXRSS_KB".
measure() {
    rm -rf "$WORK/out" && mkdir -p "$WORK/out"
    /usr/bin/time -f "%e %M" -o "$WORK/time" bash -c "$1" >/dev/null 2>"$WORK/stderr" || {
        echo "compare.sh: failed: $1" >&2
        cat "$WORK/stderr" >&2
        exit 1
    }
    cat "$WORK/time"
}

# Runs two command lines REPEATS times, alternating; keeps each one's fastest time and largest RSS.
compare() {  # LABEL OURS THEIRS
    local best_ours="" best_theirs="" rss_ours=0 rss_theirs=0 t m
    for ((i = 0; i < REPEATS; i++)); do
        read -r t m < <(measure "$2")
        if [ -z "$best_ours" ] || awk "BEGIN { exit !($t < $best_ours) }"; then best_ours=$t; fi
        ((m > rss_ours)) && rss_ours=$m
        read -r t m < <(measure "$3")
        if [ -z "$best_theirs" ] || awk "BEGIN { exit !($t < $best_theirs) }"; then best_theirs=$t; fi
        ((m > rss_theirs)) && rss_theirs=$m
    done
    awk -v l="$1" -v a="$best_ours" -v b="$best_theirs" -v ra="$rss_ours" -v rb="$rss_theirs" 'BEGIN {
        printf "%-12s tarvellcmd %7.2f s %6.1f MB   reference %7.2f s %6.1f MB   ratio %.3f\n",
            l, a, ra / 1024, b, rb / 1024, (b > 0 ? a / b : 0) }'
}

echo "Ripping the WAV sources for the conversions..." >&2
"$CMD" rip --drive D --format wav --to "$WORK/wav" >/dev/null 2>&1

echo "$MINUTES-minute disc, $TRACKS tracks, best of $REPEATS, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for format in $FORMATS; do
    theirs=""
    for ((t = 1; t <= TRACKS; t++)); do
        theirs+="cd-paranoia -q -d '$CUE' -r $t - | $(raw_encoder "$format" "$WORK/out/$t.$format") && "
    done
    compare "rip $format" "'$CMD' rip --drive D $(ours_options "$format") --to '$WORK/out'" "${theirs}true"

    ours="" theirs=""
    for ((t = 1; t <= TRACKS; t++)); do
        ours+="'$CMD' convert '$WORK/wav/$t.wav' '$WORK/out/$t.$format' $(ours_options "$format") && "
        theirs+="$(wav_encoder "$format" "$WORK/wav/$t.wav" "$WORK/out/$t.$format") && "
    done
    compare "convert $format" "${ours}true" "${theirs}true"
done

# Peak memory must not grow with the track: the same rip on a disc one
# thirtieth as long.
"$BUILD/tools/MakeDemoDisc" --minutes 1 --name short "$WORK/image"
read -r _ short_rss < <(TARVELL_DRIVES="image:$WORK/image/short.cue" measure "'$CMD' rip --drive D --format mp3 --to '$WORK/out'")
read -r _ long_rss < <(measure "'$CMD' rip --drive D --format mp3 --to '$WORK/out'")
awk -v s="$short_rss" -v l="$long_rss" -v m="$MINUTES" 'BEGIN {
    printf "peak memory  rip mp3 of a 1-minute disc %.1f MB, of a %d-minute disc %.1f MB\n", s / 1024, m, l / 1024 }'
