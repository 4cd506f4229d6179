#!/usr/bin/env bash
# Builds the fuzz targets (cmake --workflow --preset fuzz) and runs the font fuzzer for about a
# minute. Exits non-zero on any crash, leak or timeout.
#   FUZZ_SECONDS=600 FUZZ_WORKERS=8 fuzz/smoke.sh   runs longer, with several workers
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${FUZZ_SECONDS:-60}
workers=${FUZZ_WORKERS:-1}
build=${FUZZ_BUILD_DIR:-$root/build/fuzz}

if [ -z "${FUZZ_BUILD_DIR:-}" ]; then
  cmake --workflow --preset fuzz
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DVYX_SANITIZE=ON -DVYX_FUZZ=ON -DVYX_TESTS=OFF -DVYX_BENCH=OFF >/dev/null
  cmake --build "$build" --target font_fuzzer font_fuzz_seed_corpus 2>/dev/null \
    || cmake --build "$build" --target font_fuzzer
fi

fuzzer=$build/fuzz/font_fuzzer
[ -x "$fuzzer" ] || { echo "fuzz/smoke.sh: $fuzzer was not built" >&2; exit 1; }

# The working corpus: the committed seeds, the builder's fixtures and a few real fonts (copied
# here, never committed). New inputs that the run finds stay in it for the next run.
work=$build/fuzz/work
corpus=$work/corpus
artifacts=$work/artifacts
mkdir -p "$corpus" "$artifacts"
cp -n "$root"/fuzz/corpus/* "$corpus"/ 2>/dev/null || true
if [ -d "$build/fuzz/seeds" ]; then cp -n "$build"/fuzz/seeds/* "$corpus"/ 2>/dev/null || true; fi
for f in /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
         /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf \
         /usr/share/fonts/truetype/freefont/FreeSerif.ttf; do
  if [ -f "$f" ]; then cp -n "$f" "$corpus/real-$(basename "$f")"; fi
done

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

log=$work/fuzz.log
args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=1048576
      -artifact_prefix="$artifacts/" -print_final_stats=1)
status=0
if [ "$workers" -gt 1 ]; then
  # Several processes on one corpus until the time is up; any crash ends the run.
  "$fuzzer" "${args[@]}" -fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0 \
    "$corpus" >"$log" 2>&1 || status=$?
else
  "$fuzzer" "${args[@]}" "$corpus" >"$log" 2>&1 || status=$?
fi
tail -n 25 "$log"
if [ "$status" -ne 0 ]; then
  echo "fuzz/smoke.sh: the font fuzzer failed (exit $status); inputs in $artifacts, log $log" >&2
  exit 1
fi
echo "fuzz/smoke.sh: no crash, leak or timeout in ${seconds}s"
