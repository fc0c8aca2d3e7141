#!/usr/bin/env bash
# Sets up and builds if needed, then runs every test through CTest.
#   scripts/test.sh [ctest options]
#   scripts/test.sh --sanitize [ctest options]
# --sanitize builds the tree into build-asan/ with gcc's address and
# undefined-behaviour sanitizers and runs the whole suite there: any invalid
# memory access, leak or undefined behaviour fails the test it happens in. The
# only leaks forgiven are the system font library's, listed in
# scripts/sanitizer-suppressions.txt.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
export QT_QPA_PLATFORM=offscreen

if [[ "${1:-}" == "--sanitize" ]]; then
  shift
  ORVEX_SETUP_PACKAGES_ONLY=1 bash scripts/setup.sh
  build=${ORVEX_ASAN_BUILD_DIR:-build-asan}
  flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  if [[ ! -f "$build/build.ninja" ]]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
                                              -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ "${launcher[@]}" \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DORVEX_BUILD_BENCH=OFF
  fi
  cmake --build "$build" -j "${ORVEX_JOBS:-$(nproc)}"
  export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1
  export LSAN_OPTIONS=suppressions=$here/scripts/sanitizer-suppressions.txt:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  exec ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
fi

bash scripts/setup.sh
build=${ORVEX_BUILD_DIR:-build}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
