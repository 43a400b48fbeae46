#!/usr/bin/env bash
# Builds toystage for phone and tablet browsers into build-web/: index.html, index.js,
# index.wasm and index.data (the demo stage and the typefaces), static files to serve as they
# are (scripts/serve-web.sh). Debian's emscripten compiles it; the SDL2 family, freetype and
# FFmpeg for the web are built once by scripts/wasm-deps.sh into a cache folder outside the
# clone, named after the recipe's checksum, and reused by every later build on the machine.
#
#   scripts/build-web.sh             JOBS=N sets the build's parallel jobs (default: all cores)
#   scripts/build-web.sh --libs-only  only the web libraries
#   scripts/build-web.sh --cached     exit status 0 when the web libraries are cached, and nothing else
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}
recipe=$root/scripts/wasm-deps.sh
key=$(sha256sum "$recipe" | cut -c1-16)
cache=$HOME/.cache/toystage/wasm-deps-$key
[ "${1:-}" = "--cached" ] && exec test -f "$cache/prefix/lib/libSDL2.a"
export NODE_PATH=/usr/share/nodejs  # the machine's Node.js does not search Debian's modules (acorn)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
scripts/install.sh emscripten cmake ninja-build python3-fonttools fonts-dejavu-core fonts-noto-cjk vorbis-tools

# The libraries: built from Debian's source packages of the machine's own suite.
if [ ! -f "$cache/prefix/lib/libSDL2.a" ]; then
  if ! grep -rqs -e '^Types:.*deb-src' -e '^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "adding a deb-src entry beside /etc/apt/sources.list.d/debian.sources"
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    $SUDO apt-get update -qq
  fi
  echo "building the web libraries into $cache (a few minutes on many cores, much longer on two)"
  mkdir -p "$(dirname "$cache")"
  exec 9>"$cache.lock"
  flock 9
  if [ ! -f "$cache/prefix/lib/libSDL2.a" ]; then
    rm -rf "$cache.tmp"
    mkdir -p "$cache.tmp"
    W=$cache.tmp bash "$recipe"
    rm -rf "$cache.tmp/src" "$cache"
    mv "$cache.tmp" "$cache"
  fi
  flock -u 9
fi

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
cmake --build build -j"$jobs" --target demo_assets

# The stage as the page gets it: its sounds as Ogg Vorbis in place of WAV, a tenth of the size
# (the stage names sounds without their extension, and the sound decoder reads both); each
# sound encoded again only when its WAV changed. The asset recipes stay out.
stage=$root/build-web-cmake/stage
rm -rf "$stage.new"
while IFS= read -r -d '' f; do
  rel=${f#stages/demo/}
  mkdir -p "$(dirname "$stage.new/$rel")"
  case $rel in
    recipes.json) ;;
    *.wav)
      ogg=${rel%.wav}.ogg
      if [ "$stage/$ogg" -nt "$f" ]; then cp -p "$stage/$ogg" "$stage.new/$ogg"; else oggenc -Q -q 4 -o "$stage.new/$ogg" "$f"; fi ;;
    *) cp -p "$f" "$stage.new/$rel" ;;
  esac
done < <(find stages/demo -type f -print0)
rm -rf "$stage"
mv "$stage.new" "$stage"

# The typefaces: Latin from DejaVu, and for Chinese only the characters the stage and its
# components write, cut out of Noto Sans CJK (the whole face would outweigh the rest).
fonts=$root/build-web-cmake/fonts
mkdir -p "$fonts"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$fonts/sans.ttf"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "$fonts/sans-bold.ttf"
/usr/bin/python3 - "$fonts" stages/demo Scripts <<'EOF'
import pathlib, sys
from fontTools import subset
from fontTools.ttLib import TTCollection
out, *folders = sys.argv[1:]
chars = {c for f in folders for p in pathlib.Path(f).rglob("*") if p.suffix in (".json", ".cpp", ".h")
         for c in p.read_text(encoding="utf-8", errors="ignore") if ord(c) >= 0x2E80}
target = pathlib.Path(out, "cjk.otf")
target.unlink(missing_ok=True)
if chars:
    font = TTCollection("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc").fonts[2]  # Simplified Chinese
    s = subset.Subsetter(subset.Options())
    s.populate(text="".join(sorted(chars)))
    s.subset(font)
    font.save(target)
print(f"typefaces: {len(chars)} East Asian characters in the fallback")
EOF

emcmake cmake -S . -B build-web-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
  -DTOYSTAGE_TESTS=OFF -DTOYSTAGE_BENCH=OFF -DTOYSTAGE_WERROR="${TOYSTAGE_WERROR:-OFF}" \
  -DTOYSTAGE_WEB_PREFIX="$cache/prefix" -DTOYSTAGE_WEB_MINIZIP="$minizip" -DTOYSTAGE_WEB_STAGE="$stage" \
  -DTOYSTAGE_WEB_FONTS="$fonts" >/dev/null
cmake --build build-web-cmake -j"$jobs"

rm -rf build-web
mkdir -p build-web
cp app/web/index.html build-web-cmake/app/web/index.{js,wasm,data} build-web/
echo "built build-web/ ($(du -sh build-web | cut -f1)); serve it with scripts/serve-web.sh"
