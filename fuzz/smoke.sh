#!/usr/bin/env bash
# Builds the fuzz targets (cmake --workflow --preset fuzz) and runs each of them for a short
# time: the font reader, the session reader and the model file reader. Exits non-zero on any
# crash, leak or timeout.
#   fuzz/smoke.sh                                  every target, FUZZ_SECONDS (default 30) each
#   fuzz/smoke.sh session_fuzzer                   one target
#   FUZZ_SECONDS=1500 FUZZ_WORKERS=4 fuzz/smoke.sh longer, with several workers per target
#   FUZZ_KEEP_GOING=1                              a long run goes on after a finding (the
#                                                  inputs stay in the target's artifacts)
#   FUZZ_SKIP_BUILD=1                              use the fuzz build as it is (parallel runs)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${FUZZ_SECONDS:-30}
workers=${FUZZ_WORKERS:-1}
build=${FUZZ_BUILD_DIR:-$root/build/fuzz}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(font_fuzzer session_fuzzer model_fuzzer)

if [ -z "${FUZZ_SKIP_BUILD:-}" ]; then
  if [ -z "${FUZZ_BUILD_DIR:-}" ]; then
    cmake --workflow --preset fuzz
  else
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DVYX_SANITIZE=ON -DVYX_FUZZ=ON -DVYX_TESTS=OFF -DVYX_BENCH=OFF >/dev/null
    cmake --build "$build"
  fi
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Copies the seeds of a target into its working corpus (never committed; new inputs that a run
# finds stay in it for the next run).
seed() {
  local corpus=$1; shift
  for f in "$@"; do
    if [ -f "$f" ]; then cp -n "$f" "$corpus/" 2>/dev/null || true; fi
  done
}

failed=()
for target in "${targets[@]}"; do
  fuzzer=$build/fuzz/$target
  [ -x "$fuzzer" ] || { echo "fuzz/smoke.sh: $fuzzer was not built" >&2; exit 1; }
  work=$build/fuzz/work-$target
  corpus=$work/corpus
  artifacts=$work/artifacts
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  extra=()
  case $target in
    font_fuzzer)
      # The committed seeds, the builder's fixtures and a few real fonts.
      seed "$corpus" "$root"/fuzz/corpus/*.ttf "$build"/fuzz/seeds/* \
        /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
        /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf \
        /usr/share/fonts/truetype/freefont/FreeSerif.ttf "$root"/fonts/*.nlf
      extra=(-max_len=1048576);;
    session_fuzzer)
      # The shipped sessions.
      seed "$corpus" "$root"/tests/plugin/sessions/*.ses "$root"/tests/e2e/sessions/*.ses
      extra=(-max_len=65536 -dict="$root/fuzz/session.dict");;
    model_fuzzer)
      # Models saved by vyxhost: a new part, one after the test plug-in's session, a text
      # feature with its section, dimensions and parameters.
      seed "$corpus" "$root"/fuzz/corpus/model/*.json
      extra=(-max_len=262144 -dict="$root/fuzz/model.dict");;
  esac
  log=$work/fuzz.log
  # A line when the target starts and one when it ends: the run itself prints nothing until
  # its time is up.
  echo "fuzz/smoke.sh: $target: fuzzing for ${seconds}s (log $log)"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${extra[@]}"
        -artifact_prefix="$artifacts/" -print_final_stats=1)
  status=0
  if [ "$workers" -gt 1 ]; then
    # Several processes on one corpus until the time is up.
    ignore=0
    [ -n "${FUZZ_KEEP_GOING:-}" ] && ignore=1
    "$fuzzer" "${args[@]}" -fork="$workers" -ignore_crashes=$ignore -ignore_timeouts=$ignore \
      -ignore_ooms=$ignore "$corpus" >"$log" 2>&1 || status=$?
  else
    "$fuzzer" "${args[@]}" "$corpus" >"$log" 2>&1 || status=$?
  fi
  tail -n 12 "$log"
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$artifacts")" ]; then
    echo "fuzz/smoke.sh: $target failed (exit $status); inputs in $artifacts, log $log" >&2
    failed+=("$target")
  else
    echo "fuzz/smoke.sh: $target: done, no finding"
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz/smoke.sh: findings in ${failed[*]}" >&2
  exit 1
fi
echo "fuzz/smoke.sh: no crash, leak or timeout in ${targets[*]} (${seconds}s each)"
