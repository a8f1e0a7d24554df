#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build (cmake -DVALMORA_FUZZ=ON with clang), all at once,
# each single-threaded, seeded with the shipped files of a game folder and the cases kept in
# fuzz/corpus/<target>/.
#   fuzz/run.sh BUILD_DIR GAME_DIR [libFuzzer options]
#   fuzz/run.sh build-fuzz build/game -runs=1000 -max_total_time=60   # a smoke run (CI)
#   fuzz/run.sh build-fuzz build/game -max_total_time=600   # ten minutes each
# Each target's corpus grows in BUILD_DIR/fuzz/corpus/<target>/ and its log is
# BUILD_DIR/fuzz/<target>.log; a crash or leak is written to BUILD_DIR/fuzz/findings/ and
# makes the script fail.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build=$(cd "$1" && pwd); game=$(cd "$2" && pwd); shift 2
out="$build/fuzz"
mkdir -p "$out/findings"

# The shipped files each target starts from.
seeds() {
  case "$1" in
    gltf_fuzz) find "$game/assets/props" -name '*.glb' ;;
    settings_fuzz) ;;
    text_table_fuzz) find "$game/data/i18n" -name '*.json' ;;
    world_data_fuzz) echo "$game/data/fixtures.json" "$game/data/colliders.json" ;;
    item_defs_fuzz) echo "$game/data/item_defs.json" ;;
    prologue_data_fuzz) echo "$game/data/prologue_data.json" ;;
    manifest_fuzz) echo "$game/assets/audio/manifest.json" ;;
    input_script_fuzz) find "$here/../tests/scenario/scripts" -name '*.json' ;;
    sound_fuzz) find "$game/assets/audio/ogg" -name '*.ogg' -size -8k ;;
    json_text_fuzz) find "$game/data" -name '*.json' ;;
  esac
}

pids=() names=()
for bin in "$out"/*_fuzz; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  corpus="$out/corpus/$name"; seed="$out/seeds/$name"
  mkdir -p "$corpus" "$seed"
  for f in $(seeds "$name"); do cp -f "$f" "$seed/$(echo "${f#"$game"/}" | tr / _)"; done
  [ -d "$here/corpus/$name" ] && cp -f "$here/corpus/$name"/* "$seed/" 2>/dev/null
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$here/lsan.supp" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$bin" -artifact_prefix="$out/findings/$name-" -max_len=262144 -rss_limit_mb=4096 \
    -timeout=20 -print_final_stats=1 "$@" "$corpus" "$seed" >"$out/$name.log" 2>&1 &
  pids+=($!) names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: ok, $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/${names[$i]}.log" | grep -o '[0-9]*$') runs, corpus $(ls "$out/corpus/${names[$i]}" | wc -l) files"
  else
    echo "fuzz ${names[$i]}: FAILED, see $out/${names[$i]}.log"
    tail -30 "$out/${names[$i]}.log"
    failed=1
  fi
done
exit $failed
