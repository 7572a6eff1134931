#!/usr/bin/env bash
# Installs the build into a fresh prefix and uses it as a newcomer would:
# the layout, a C host built through pkg-config and through find_package,
# and the installed programs, all run without any environment variable.
# Usage: install_test.sh CMAKE BUILD_DIR WORK_DIR C_COMPILER GENERATOR
set -euo pipefail
cmake=$1 build=$2 work=$3 cc=$4 generator=$5
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for file in include/segmenter/segmenter.h include/segmenter/tokenizer.h \
    include/segmenter/morphology.h include/segmenter/segmenter.hpp \
    lib/libsegmenter.so.1 lib/libsegmenter.so lib/libqatokenizer.so.1 lib/qlmorphNol.dll \
    lib/pkgconfig/segmenter.pc lib/cmake/Segmenter/SegmenterConfig.cmake bin/segment \
    include/segmenter/text.h lib/libsegmenter-text.so.1 lib/pkgconfig/segmenter-text.pc \
    share/man/man1/segment.1 share/doc/segmenter/LICENSE share/doc/segmenter/THIRD-PARTY-NOTICES.md; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
[ -L "$prefix/lib/libsegmenter.so.1" ] || fail "libsegmenter.so.1 is no link"
soname=$(readelf -d "$prefix/lib/libsegmenter.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libsegmenter.so.1 ] || fail "soname is '$soname'"
soname=$(readelf -d "$prefix/lib/libsegmenter-text.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libsegmenter-text.so.1 ] || fail "the text library's soname is '$soname'"
# The headers stand alone: no path into the source tree.
if grep -rhE '^#include' "$prefix/include" | grep -qE '"(api|tokenizer|morphology|bindings|scanner)/'; then
  fail "an installed header includes a source-tree path"
fi

expected=$'1: 9 24\n0: 9 23'
# Through pkg-config, with the run path the .pc gives.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
libdir=$(pkg-config --variable=libdir segmenter)
"$cc" "$here/consumer/main.c" $(pkg-config --cflags --libs segmenter) -Wl,-rpath,"$libdir" \
  -o "$work/consumer_pkg_config"
"$cc" "$here/consumer/text_main.c" $(pkg-config --cflags --libs segmenter-text) \
  -Wl,-rpath,"$libdir" -o "$work/text_consumer_pkg_config"
unset PKG_CONFIG_PATH
[ "$(env -i "$work/consumer_pkg_config")" = "$expected" ] || fail "pkg-config host printed the wrong ends"
text_expected=$'en: 0-8 9-23 24-28\nde: 0-8 9-22 23-32'
[ "$(env -i "$work/text_consumer_pkg_config")" = "$text_expected" ] ||
  fail "pkg-config host of the text library printed the wrong spans"

# Through find_package.
"$cmake" -S "$here/consumer" -B "$work/consumer_build" -G "$generator" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
"$cmake" --build "$work/consumer_build" >/dev/null
[ "$(env -i "$work/consumer_build/consumer")" = "$expected" ] || fail "find_package host printed the wrong ends"
[ "$(env -i "$work/consumer_build/text_consumer")" = "$text_expected" ] ||
  fail "find_package host of the text library printed the wrong spans"

# The installed tool, without LD_LIBRARY_PATH or anything else.
out=$(printf 'Er ging. Dann kam sie.' | env -i "$prefix/bin/segment" --language=de --format=spans)
[ "$out" = $'0 8\n9 22' ] || fail "installed segment printed '$out'"
echo "installed, found and run from $prefix"
