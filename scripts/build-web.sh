#!/usr/bin/env bash
# Builds toystage for phone and tablet browsers into build-web/, a static folder to serve as it
# is (scripts/serve-web.sh, or any HTTPS host): index.html; the program, the stage's files
# (encoded for a phone by app/web/pack_stage.py) and their list, each named by its content's
# hash; the service worker that keeps them for offline starts; the web app manifest and icons.
# Debian's emscripten compiles it; the SDL2 family and freetype for the web are built once by
# scripts/wasm-deps.sh, the browser's smaller FFmpeg by scripts/wasm-ffmpeg.sh (2 min on two
# cores), each into a cache folder outside the clone, named after its recipe's checksum, and
# reused by every later build on the machine.
#
#   scripts/build-web.sh             JOBS=N sets the build's parallel jobs (default: all cores)
#   scripts/build-web.sh --libs-only  only the web libraries
#   scripts/build-web.sh --cached     exit status 0 when scripts/wasm-deps.sh's libraries, the long
#                                     build, are cached, and nothing else
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}
cached() { echo "$HOME/.cache/toystage/$1-$(sha256sum "$root/scripts/$1.sh" | cut -c1-16)"; }
cache=$(cached wasm-deps)
ffmpeg=$(cached wasm-ffmpeg)
[ "${1:-}" = "--cached" ] && exec test -f "$cache/prefix/lib/libSDL2.a"
export NODE_PATH=/usr/share/nodejs  # the machine's Node.js does not search Debian's modules (acorn)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
scripts/install.sh emscripten cmake ninja-build python3-fonttools python3-numpy fonts-dejavu-core fonts-noto-cjk vorbis-tools pngquant zopfli libjpeg-turbo-progs ffmpeg qrencode

# The libraries: built from Debian's source packages of the machine's own suite, the SDL2
# family and freetype by scripts/wasm-deps.sh (its FFmpeg goes unused), the browser's FFmpeg by
# scripts/wasm-ffmpeg.sh.
build_once() {  # the cache folder, the recipe, a file the recipe installs
  local cache=$1 recipe=$2 made=$3
  [ -f "$cache/prefix/lib/$made" ] && return
  if ! grep -rqs -e '^Types:.*deb-src' -e '^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "adding a deb-src entry beside /etc/apt/sources.list.d/debian.sources"
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    $SUDO apt-get update -qq
  fi
  echo "building $recipe into $cache (a few minutes on many cores, much longer on two)"
  mkdir -p "$(dirname "$cache")"
  exec 9>"$cache.lock"
  flock 9
  if [ ! -f "$cache/prefix/lib/$made" ]; then
    rm -rf "$cache.tmp"
    mkdir -p "$cache.tmp"
    W=$cache.tmp JOBS=$jobs bash "scripts/$recipe"
    rm -rf "$cache.tmp/src" "$cache"
    mv "$cache.tmp" "$cache"
  fi
  flock -u 9
}
build_once "$cache" wasm-deps.sh libSDL2.a
build_once "$ffmpeg" wasm-ffmpeg.sh libavcodec.a

# The zip library of packed stages: zlib and its minizip, sources from Debian's zlib source
# package (emscripten's port downloads), kept in a cache folder of their own and compiled into
# the web build.
minizip=$HOME/.cache/toystage/zlib-minizip-$(dpkg-query -W -f='${source:Version}' zlib1g | tr -c 'A-Za-z0-9.+\n' '_')
if [ ! -f "$minizip/unzip.c" ]; then
  rm -rf "$minizip.tmp"
  mkdir -p "$minizip.tmp"
  (cd "$minizip.tmp" && apt-get source -qq zlib >/dev/null 2>&1)
  mkdir -p "$minizip"
  cp "$minizip.tmp"/zlib-*/*.[ch] "$minizip.tmp"/zlib-*/contrib/minizip/{unzip,zip,ioapi}.[ch] \
    "$minizip.tmp"/zlib-*/contrib/minizip/crypt.h "$minizip/"
  rm -rf "$minizip.tmp"
fi
[ "${1:-}" = "--libs-only" ] && exit 0

# The demo stage's assets, made by the native asset generator.
scripts/setup.sh
cmake --build build -j"$jobs" --target demo_assets toystage

# The typefaces, cut to the characters the stage, its components and the program can write:
# Latin from DejaVu, Chinese from Noto Sans CJK (whole, the faces would outweigh the rest).
fonts=$root/build-web-cmake/fonts
rm -rf "$fonts"
mkdir -p "$fonts"
/usr/bin/python3 - "$fonts" stages/demo Scripts app platform <<'EOF'
import pathlib, string, sys
from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont
out, *folders = sys.argv[1:]
text = {c for f in folders for p in pathlib.Path(f).rglob("*") if p.suffix in (".json", ".cpp", ".h")
        for c in p.read_text(encoding="utf-8", errors="ignore")}
text |= set(string.printable)
wide = "".join(sorted(c for c in text if ord(c) >= 0x2E80))
narrow = "".join(sorted(c for c in text if ord(c) < 0x2E80 and c.isprintable()))
def cut(font, chars, target):
    s = subset.Subsetter(subset.Options())
    s.populate(text=chars)
    s.subset(font)
    font.save(pathlib.Path(out, target))
cut(TTFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), narrow, "sans.ttf")
cut(TTFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"), narrow, "sans-bold.ttf")
if wide:
    cut(TTCollection("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc").fonts[2], wide, "cjk.otf")  # Simplified Chinese
print(f"typefaces: {len(narrow)} characters in the Latin faces, {len(wide)} in the East Asian fallback")
EOF

emcmake cmake -S . -B build-web-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
  -DTOYSTAGE_TESTS=OFF -DTOYSTAGE_BENCH=OFF -DTOYSTAGE_WERROR="${TOYSTAGE_WERROR:-OFF}" \
  -DTOYSTAGE_WEB_PREFIX="$cache/prefix" -DTOYSTAGE_WEB_FFMPEG="$ffmpeg/prefix" -DTOYSTAGE_WEB_MINIZIP="$minizip" >/dev/null \
  2> >(grep -v '^configure: ' >&2)  # emcmake repeats the whole command line first
cmake --build build-web-cmake -j"$jobs"

# The static folder, made beside the old one and put in its place at once.
out=$root/build-web.new
rm -rf "$out"
mkdir -p "$out"
/usr/bin/python3 app/web/pack_stage.py stages/demo "$fonts" app/web/road-order.txt "$out" build-web-cmake/pack \
  "$HOME/.cache/toystage/encoded" "$jobs"
cmake --build build -j"$jobs" --target toystage-assets
build/tools/toystage-assets app/web/icons.json build-web-cmake/icons >/dev/null
/usr/bin/python3 app/web/assemble.py build-web-cmake/app/web build-web-cmake/icons "$out" "$(cat build-web-cmake/pack/manifest-name)"
node app/web/precompress.mjs "$out"
rm -rf build-web
mv "$out" build-web
# The demo packed as a player gets any stage, from its files as encoded for a phone (the list's
# names, hashed apart): the page opens it with ?stage=demo.toystage.
encoded=build-web-cmake/encoded-stage
rm -rf "$encoded"
/usr/bin/python3 - build-web "$(cat build-web-cmake/pack/manifest-name)" "$encoded" <<'EOF'
import json, pathlib, shutil, sys
out, listed, folder = pathlib.Path(sys.argv[1]), sys.argv[2], pathlib.Path(sys.argv[3])
for f in json.loads((out / listed).read_text())["files"]:
    if f["path"].startswith("/stage/"):
        (folder / f["path"][7:]).parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(out / f["url"], folder / f["path"][7:])
EOF
build/toystage pack "$encoded" --order app/web/road-order.txt -o build-web/demo.toystage >/dev/null
echo "built build-web/ ($(du -sh build-web | cut -f1)); serve it with scripts/serve-web.sh"
