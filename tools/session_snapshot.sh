#!/usr/bin/env bash
# Runs every session of tests/e2e/sessions/ against a build's plug-in and keeps what each one
# leaves: the exit status, the transcript, standard error, the add-in's log (its banner's build
# date and time masked), the report, the files the session wrote, and the model saved at the
# end; then the same session again with every toolkit call traced. Two snapshots of two builds
# are compared with `diff -r`: a change that keeps behaviour leaves them equal, byte for byte
# (the plug-in's own path shows as PLUGIN).
#
#   tools/session_snapshot.sh BUILD_DIR OUT_DIR
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR OUT_DIR" >&2
  exit 1
fi
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
out=$2
host="$build/host/app/vyxhost"
# The plug-in in the build tree's plug-in directory (builds from before it: beside its sources).
plugin="$build/plugin/vyxtext.so"
[ -f "$plugin" ] || plugin="$build/source/vyxtext.so"
dejavu=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for ses in "$top"/tests/e2e/sessions/*.ses; do
  name=$(basename "$ses" .ses)
  for kind in plain trace; do
    work="$scratch/$name-$kind"
    mkdir -p "$work/plugin/fonts"
    cp "$top"/fonts/*.nlf "$work/plugin/fonts/"
    [ -f "$dejavu" ] && cp "$dejavu" "$work/plugin/fonts/DejaVuSans.ttf"
    { cat "$ses"; printf '\nsave snapshot-model.json\n'; } > "$work/session.ses"
    args=()
    [ "$kind" = trace ] && args=(--trace)
    rc=0
    (cd "$work" && "$host" --workdir "$work" --text-dir "$top/text" --exec-path "$work/plugin/vyxtext.so" \
        "${args[@]}" "$plugin" session.ses > out.txt 2> err.txt) || rc=$?
    dest="$out/$name/$kind"
    mkdir -p "$dest"
    echo "$rc" > "$dest/status"
    # Paths of the scratch directory differ from run to run, the plug-in's, the build's and the
    # checkout's from build to build.
    mask=(-e "s#$work#WORK#g" -e "s#$plugin#PLUGIN#g" -e "s#$build#BUILD#g" -e "s#$top#TOP#g")
    for f in out.txt err.txt; do sed "${mask[@]}" "$work/$f" > "$dest/$f"; done
    [ -f "$work/vyxtext.err" ] && sed -E "${mask[@]}" \
        -e 's/\( [A-Z][a-z]{2} [ 0-9]{2} [0-9]{4} +[0-9:]{8} \)/( BUILD )/' "$work/vyxtext.err" > "$dest/vyxtext.err"
    for f in "$work"/*; do
      case "$(basename "$f")" in
        plugin|out.txt|err.txt|vyxtext.err|session.ses) ;;
        *) [ -f "$f" ] && cp "$f" "$dest/" ;;
      esac
    done
  done
done
echo "snapshot of $(ls "$out" | wc -l) sessions in $out"
