#!/usr/bin/env bash
# Sets up if needed, then runs the workbench's main job on the bundled demo survey.
# Says what it is doing at each stage; a failed stage shows the end of its log
# and where the whole log is.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
build=${ORVEX_BUILD_DIR:-build}
mkdir -p "$build"
log="$here/$build/run-setup.log"

stage() { echo "==> $*"; }
# Runs a command with its output in $log; the build's "[n/N]" progress lines
# are shown as they come (on one line at a terminal). On failure: the log's
# last lines and its path.
logged() {
  local status
  set +e
  if [[ -t 1 ]]; then
    "$@" 2>&1 | tee "$log" | while IFS= read -r line; do
      case "$line" in
        \[*/*\]*) printf '\r\033[K    %.100s' "$line" ;;
        setup:*) printf '\r\033[K    %s\n' "$line" ;;
      esac
    done
    status=${PIPESTATUS[0]}
    printf '\r\033[K'
  else
    "$@" 2>&1 | tee "$log" | grep --line-buffered -E '^(\[[0-9]+/[0-9]+\]|setup:)' | sed -u 's/^/    /'
    status=${PIPESTATUS[0]}
  fi
  set -e
  if ((status != 0)); then
    echo "FAILED (exit status $status). The last lines of the log:" >&2
    tail -n 25 "$log" | sed 's/^/    /' >&2
    echo "The whole log is $log" >&2
    exit "$status"
  fi
}

stage "Checking the Debian packages and building Orvex into $build/ (the first run takes several minutes)"
logged bash scripts/setup.sh
echo "    built: $build/bin/orvex, orvex-process, orvex-render (log: $log)"

stage "The demo surveys"
"$build/bin/orvex-info" data/demo/demo.kav data/demo/demo_legacy.prf

# The demo survey in apparent conductivity: a map data sheet of frequency 5 and
# a depth section along line 12; orvex-process prints the files it wrote.
out="$build/demo-output"
mkdir -p "$out"
stage "Map of frequency 5 (apparent conductivity, mS/m), written to $out/:"
"$build/bin/orvex-process" data/demo/demo.kav --units cond --freq 5 --out "$out"
stage "Section along line 12 (apparent conductivity, mS/m), written to $out/:"
"$build/bin/orvex-process" data/demo/demo.kav --along 12 --units cond --out "$out"

# Draws a map document as a picture and says where it is; on failure shows why
# and stops.
draw() {
  if ! "$build/bin/orvex-render" "$1" "$2" >/dev/null 2>"$out/render.log"; then
    cat "$out/render.log" >&2
    exit 1
  fi
  echo "The $3's picture is $2"
}

# The same map gridded and drawn by the map server: the data sheet's .grd grid
# and .srf map document beside it, then the document as a picture.
stage "Map of frequency 5 gridded and drawn (20 levels, rainbow, colour scale, A4 landscape):"
"$build/bin/orvex-process" data/demo/demo.kav --units cond --freq 5 --out "$out" \
  --use-surfer --create-map --levels 20 --color-map rainbow --show-scale --landscape
draw "$out/demo_CON_Mod_Surf_f05.srf" "$(cd "$out" && pwd)/demo_CON_Mod_Surf_f05.png" "map"

# All fourteen frequencies on one page: a batch of map data sheets, laid out by
# orvex-maps (Create Maps without a display) and drawn as a picture.
stage "Fourteen frequencies on one page (apparent resistivity, 5 x 3 cells):"
pages="$out/pages"
mkdir -p "$pages"
"$build/bin/orvex-process" data/demo/demo.kav --all --out "$pages" >/dev/null
"$build/bin/orvex-maps" "$pages"/demo_RES_Mod_Surf_f*.dat --layout 5x3 --flat --levels 15 \
  --out "$pages/frequencies.srf" | tail -n 1
draw "$pages/frequencies.srf" "$(cd "$pages" && pwd)/frequencies.png" "page"

# The section along line 12 gridded by the map server, then turned into a relief
# section over the line's topographic profile (a hill over the ore body).
stage "Relief section along line 12 (apparent conductivity over the topography):"
"$build/bin/orvex-process" data/demo/demo.kav --along 12 --units cond --out "$out" --use-surfer
"$build/bin/orvex-relief" "$out/demo_CON_Mod_Surf_pr0012.grd" data/demo/demo_line12_topo.txt \
  --columns 250 --rows 120 --out "$out/demo_line12_relief.srf"
draw "$out/demo_line12_relief.srf" "$(cd "$out" && pwd)/demo_line12_relief.png" "relief section"

# With a display, the workbench opens with the demo survey; without one, the
# headless front end processes surveys from the command line.
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  stage "Starting the workbench with the demo survey"
  "$build/bin/orvex" data/demo/demo.kav
else
  echo "No display for the workbench ($build/bin/orvex). Without one, process surveys"
  echo "with the headless front end: $build/bin/orvex-process SURVEY [options]"
  echo "(see $build/bin/orvex-process --help)."
fi
