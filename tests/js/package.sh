#!/usr/bin/env bash
# The WebAssembly package, built once into WORK/package (a copy of
# bindings/js with its dist/) from the tables of the native build tree, for
# the Node, npm and Chromium tests that follow.
# Usage: package.sh SOURCE_DIR BUILD_DIR WORK_DIR
# Exits 77 (skipped) without emscripten or Node (Debian: emscripten, nodejs;
# scripts/install-deps installs them).
set -euo pipefail
source_dir="$1" build_dir="$2" work="$3"
for tool in emcc emcmake node npm; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: no $tool on PATH"
    exit 77
  fi
done
rm -rf "$work/package"
mkdir -p "$work/package"
js="$source_dir/bindings/js"
cp -r "$js/index.js" "$js/index.d.ts" "$js/package.json" "$js/tests" "$work/package/"
SEG_HOST_BUILD="$build_dir" SEG_JS_BUILD_DIR="$work/wasm" SEG_JS_DIST="$work/package/dist" \
  SEG_JOBS="${SEG_JOBS:-2}" bash "$js/build.sh"
ls -l "$work/package/dist"
# The tarball that users install, for the README's example.
(cd "$work/package" && npm pack --offline --pack-destination "$work" >/dev/null)
