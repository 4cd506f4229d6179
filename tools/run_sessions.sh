#!/usr/bin/env bash
# Runs example sessions of tests/e2e/sessions/ as a user runs them: vyxhost on the build tree's
# plug-in directory (BUILD_DIR/plugin: vyxtext.so, its fonts/ and text/), each session in a
# work directory of its own, BUILD_DIR/work/NAME/, emptied first, which then holds the
# transcript (transcript.txt), the host's standard error (stderr.txt), the add-in's log
# vyxtext.err and report vyxtext.inf, and what the session saved or rendered. One line per
# session with its exit status; the exit status is 1 when any session's was not 0.
#
#   tools/run_sessions.sh BUILD_DIR                every session
#   tools/run_sessions.sh BUILD_DIR NAME...        the sessions named (redefine, or redefine.ses)
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [SESSION...]" >&2
  exit 1
fi
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
shift
host=$build/host/app/vyxhost
plugin=$build/plugin
for f in "$host" "$plugin/vyxtext.so"; do
  [ -e "$f" ] || { echo "$0: $f is missing: build first (cmake --workflow --preset default)" >&2; exit 1; }
done

sessions=()
if [ $# -eq 0 ]; then
  sessions=("$top"/tests/e2e/sessions/*.ses)
else
  for name in "$@"; do
    sessions+=("$top/tests/e2e/sessions/${name%.ses}.ses")
  done
fi

failed=0
for ses in "${sessions[@]}"; do
  name=$(basename "$ses" .ses)
  if [ ! -f "$ses" ]; then
    echo "$name: no session $ses"
    failed=1
    continue
  fi
  work=$build/work/$name
  rm -rf "$work"
  mkdir -p "$work"
  rc=0
  "$host" --workdir "$work" --text-dir "$plugin/text" "$plugin/vyxtext.so" "$ses" \
      > "$work/transcript.txt" 2> "$work/stderr.txt" || rc=$?
  echo "$name: exit $rc, in $work"
  if [ "$rc" -ne 0 ]; then
    sed 's/^/    /' "$work/stderr.txt"
    failed=1
  fi
done
exit $failed
