#!/usr/bin/env bash
# Builds the survey-reader, processing-input and map-server fuzzers with clang's libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, seeds them with the demo data
# and runs each for the given time. Not part of CI.
# Usage: scripts/fuzz.sh [seconds] (default 300).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
out=${ORVEX_FUZZ_DIR:-$here/build-fuzz}
mkdir -p "$out/corpus"
cp -n "$here"/data/demo/*.kav "$here"/data/demo/*.prf "$out/corpus/" 2>/dev/null || true
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$here/common/include" -I"$here/kavutils" -I"$here/kavutils/src" -I"$here/survey/include" \
  "$here/survey/fuzz/fuzz_survey_readers.cpp" \
  "$here"/survey/src/*.cpp "$here"/kavutils/src/*.cpp "$here"/common/src/*.cpp \
  -o "$out/fuzz_survey_readers"
# A survey of more than 64 MB from a tiny input would be a runaway allocation.
"$out/fuzz_survey_readers" -max_total_time="$seconds" -rss_limit_mb=512 -malloc_limit_mb=64 \
  -max_len=65536 "$out/corpus"

# The calibration and coordinate-file readers of the processing engine.
mkdir -p "$out/corpus-processing"
{ printf '\041'; cat "$here/data/demo/Orvex_Kav#9.ini"; printf '\000'; head -5 "$here/data/demo/demo_chaotic.crd"; } \
  >"$out/corpus-processing/demo" 2>/dev/null || true
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$here/common/include" -I"$here/survey/include" -I"$here/processing/include" \
  -I"$here/processing/src" "$here/processing/fuzz/fuzz_processing_inputs.cpp" \
  "$here/processing/src/calibration.cpp" "$here/processing/src/positions.cpp" \
  "$here/survey/src/survey_data.cpp" "$here"/common/src/*.cpp -o "$out/fuzz_processing_inputs"
"$out/fuzz_processing_inputs" -max_total_time="$seconds" -rss_limit_mb=512 -max_len=8192 \
  "$out/corpus-processing"

# The map server's readers: documents (whole, and bodies in a valid envelope so
# mutations get past the check sum), blanking files, data sheets and grid files.
# Seeds: the demo map's document and grid from scripts/run.sh when it has run.
cmake -S "$here" -B "$out/mapengine" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORVEX_FUZZ=ON \
  -DORVEX_BUILD_TESTS=OFF -DORVEX_BUILD_BENCH=OFF -DORVEX_BUILD_GUI=OFF >/dev/null
cmake --build "$out/mapengine" --target mapengine_fuzz
corpus="$out/corpus-mapengine"
mkdir -p "$corpus"
demo_map="$here/build/demo-output/demo_CON_Mod_Surf_f05"
if [[ -f "$demo_map.srf" ]]; then
  # The first byte picks the reader: 0 document, 3 document body, 4 grid file.
  { printf '\000'; cat "$demo_map.srf"; } >"$corpus/document"
  { printf '\003'; tail -c +21 "$demo_map.srf" | head -c -4; } >"$corpus/body"
  { printf '\004'; cat "$demo_map.grd"; } >"$corpus/grid"
fi
"$out/mapengine/bin/mapengine_fuzz" -max_total_time="$seconds" -rss_limit_mb=1024 \
  -timeout=10 -max_len=262144 "$corpus"
