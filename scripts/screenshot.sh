#!/usr/bin/env bash
# Runs the workbench under a virtual X server with the demo survey open and
# writes a picture of its main window (docs/orvex-main-window.png by default),
# then pictures of the processing windows with the demo survey loaded
# (docs/orvex-map-process.png, docs/orvex-section-process.png) and of the other
# tool windows: Create Maps with the demo survey's fourteen map data sheets and
# Multi Map Options (docs/orvex-create-maps.png), Relief Section with the section
# along line 12 and its preview (docs/orvex-relief-section.png), Communication
# with Port Settings (docs/orvex-communication.png).
# Usage: scripts/screenshot.sh [picture.png]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
out=${1:-docs/orvex-main-window.png}
build=${ORVEX_BUILD_DIR:-build}

if ! command -v xvfb-run >/dev/null || ! command -v xauth >/dev/null; then
  echo "screenshot: installing xvfb and xauth"
  as_root=()
  [[ $(id -u) -eq 0 ]] || as_root=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" apt-get install -y -q --no-install-recommends xvfb xauth
fi
[[ -x "$build/bin/orvex" ]] || bash scripts/setup.sh >/dev/null

mkdir -p "$(dirname "$out")"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/bin/orvex" --screenshot "$out" data/demo/demo.kav
echo "$out"
for kind in map section; do
  picture=docs/orvex-$kind-process.png
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
    "$build/bin/orvex" --screenshot-process $kind "$picture" data/demo/demo.kav
  echo "$picture"
done

# The inputs of the other tool windows, made as the operator would make them.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/survey"
cp data/demo/demo.kav "$work/survey/"
"$build/bin/orvex-process" "$work/survey/demo.kav" --map --all >/dev/null
"$build/bin/orvex-process" data/demo/demo.kav --along 12 --units cond --out "$work" \
  --use-surfer >/dev/null
for kind in maps relief communication; do
  case $kind in
    maps) picture=docs/orvex-create-maps.png; inputs=("$work"/survey/*_f??.dat) ;;
    relief) picture=docs/orvex-relief-section.png
            inputs=("$work/demo_CON_Mod_Surf_pr0012.grd" data/demo/demo_line12_topo.txt) ;;
    communication) picture=docs/orvex-communication.png; inputs=() ;;
  esac
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
    "$build/bin/orvex" --screenshot-process $kind "$picture" "${inputs[@]}"
  echo "$picture"
done
