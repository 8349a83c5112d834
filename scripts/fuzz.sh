#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz/ (or $QUILMORA_FUZZ_BUILD_DIR) and runs every target for SECONDS seconds
# (default 15), all at once. Prints one line per target with the inputs it ran; exits non-zero
# when a target crashes or breaks an invariant, naming the input that did it.
#   scripts/fuzz.sh [SECONDS]
# The corpora grow in build-fuzz/corpus/<target>/ from run to run; the seeds are copied in first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-15}"
build="${QUILMORA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${QUILMORA_FUZZ_JOBS:-$(nproc)}"
bash "$root/scripts/setup-debian.sh"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DQUILMORA_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build "$build" --target fuzz_all -j"$jobs"

# Target name, the longest input it is given (room for its largest seed) and its dictionary.
targets=(
  "chart 16384 -"
  "play 16384 -"
  "json 32768 json"
  "save 4096 json"
  "reply 4096 reply"
  "page_report 512 -"
  "movie 32768 json"
  "url 1024 -"
  "command 4096 json"
)

# Seeds: the small texts of fuzz/seeds/, the game's own chart, the movie files of the game.
corpus="$build/corpus"
seed() {  # seed <target> <files...>: copies the files that exist into the target's corpus
  local target="$1"
  shift
  mkdir -p "$corpus/$target"
  for f in "$@"; do
    [ -f "$f" ] && cp "$f" "$corpus/$target/seed_$(basename "$f")"
  done
  return 0
}
for t in "${targets[@]}"; do
  name="${t%% *}"
  seed "$name" "$root"/fuzz/seeds/"$name"/*
done
"$build/fuzz/fuzz_seeds" "$corpus/chart"
# The play target reads a settings byte before the chart: autoplay, and nobody playing.
mkdir -p "$corpus/play"
for f in "$corpus"/chart/seed_*; do
  printf '\001' | cat - "$f" >"$corpus/play/$(basename "$f")"
  printf '\000' | cat - "$f" >"$corpus/play/$(basename "$f").none"
done
seed json "$root"/fuzz/seeds/json/* "$root"/fuzz/seeds/save/* "$root"/Resources/ui/*/*.lwf
seed movie "$root"/Resources/ui/*/*.lwf
seed url "$root"/fuzz/seeds/page_report/*

logs="$build/fuzz-logs"
crashes="$build/crashes"
rm -rf "$logs"
mkdir -p "$logs" "$crashes"
pids=()
for t in "${targets[@]}"; do
  read -r name max_len dict <<<"$t"
  options=(-max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048
           -print_final_stats=1 -artifact_prefix="$crashes/$name-")
  [ "$dict" != "-" ] && options+=(-dict="$root/fuzz/dicts/$dict.dict")
  "$build/fuzz/fuzz_$name" "$corpus/$name" "${options[@]}" >"$logs/$name.log" 2>&1 &
  pids+=("$!")
done

failed=0
for i in "${!targets[@]}"; do
  name="${targets[$i]%% *}"
  log="$logs/$name.log"
  if wait "${pids[$i]}"; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    size="$(sed -n 's/.*corp: \([0-9]*\/[0-9]*[a-zA-Z]*\).*/\1/p' "$log" | tail -n 1)"
    echo "fuzz_$name: ${runs:-?} executions in ${seconds} s, corpus ${size:-?}, no fault"
  else
    failed=1
    input="$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)"
    echo "fuzz_$name: FAULT, input ${input:-(not written)}; log $log"
    grep -E "ERROR: |runtime error|fuzz invariant broken|SUMMARY" "$log" | head -n 5 | sed 's/^/    /'
  fi
done
exit "$failed"
