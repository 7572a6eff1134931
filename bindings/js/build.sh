#!/usr/bin/env bash
# Builds the WebAssembly module into dist/ with Debian's emscripten:
#   npm run build                       # a native build of the tables first
#   SEG_HOST_BUILD=DIR npm run build    # the tables of a native build tree
# SEG_JS_BUILD_DIR and SEG_JS_DIST name other folders for the build and for
# what it makes (by default build/wasm and dist/ here).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
# Debian's emscripten finds its optimizer's acorn through NODE_PATH.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
jobs="${SEG_JOBS:-2}"
host="${SEG_HOST_BUILD:-}"
if [ -z "$host" ]; then
  host="$here/build/host"
  generator=()
  if command -v ninja >/dev/null; then generator=(-G Ninja); fi
  # Its configure step stages the public headers; the two targets write
  # the tables.
  cmake -S "$root" -B "$host" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DSEG_BUILD_TESTS=OFF -DSEG_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$host" -j "$jobs" --target seg_rule_tables_generate seg_lexicon_tables >/dev/null
fi
wasm="${SEG_JS_BUILD_DIR:-$here/build/wasm}"
dist="${SEG_JS_DIST:-$here/dist}"
emcmake cmake -S "$here" -B "$wasm" -DCMAKE_BUILD_TYPE=Release -DSEG_HOST_BUILD="$host" >/dev/null
cmake --build "$wasm" -j "$jobs"
mkdir -p "$dist"
cp "$wasm/segmenter-wasm.mjs" "$wasm/segmenter-wasm.wasm" "$dist/"
