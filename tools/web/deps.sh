#!/usr/bin/env bash
# Builds the C libraries the web build links (zlib, libdeflate, FreeType, HarfBuzz, SDL2, SDL2_ttf,
# SDL2_image) for WebAssembly from Debian's own source packages, with Debian's emscripten, into a
# prefix cached under $XDG_CACHE_HOME keyed by the source versions, the compiler and this script.
# Prints the prefix. Emscripten's downloading ports are never used.
set -euo pipefail
jobs="${PACKDECK_JOBS:-$(nproc)}"
cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/packdeck/web-deps"
sources=(zlib libdeflate freetype harfbuzz libsdl2 libsdl2-ttf libsdl2-image)

# Two builds of one key (other clones, other worktrees) share this cache: one builds while the
# others wait on the key's lock, each build works in a stage folder of its own and renames the
# finished prefix into place, so no build ever deletes or half-reads another's files.
mkdir -p "$cache_root"

# The source index lives in a private apt state under the cache: the machine's apt setup (its
# sources and lists) is never changed, and no root is needed. Its deb-src lines mirror the deb
# lines of the Debian archive the machine already uses.
apt_dir="$cache_root/apt"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Dir::Cache::pkgcache="
  -o "Dir::Cache::srcpkgcache=" -o "APT::Sandbox::User=$(id -un)")
apt_index() {
  mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt_dir/parts/debian.sources"
    : >"$apt_dir/sources.list"
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$apt_dir/sources.list" || true
  fi
  echo "web deps: fetching Debian's source index into $apt_dir (a private apt state: the machine's apt setup is left as it is)" >&2
  apt-get "${apt_opts[@]}" -qq update >"$apt_dir/update.log" 2>&1 \
    || { cat "$apt_dir/update.log" >&2; echo "web deps: apt-get update of the source index failed" >&2; exit 1; }
  touch "$apt_dir/updated"
}
(
  flock 9
  # A day-old index may miss a security update's source; the key then follows the fresh one.
  if [ -z "$(find "$apt_dir/updated" -mtime -1 2>/dev/null)" ]; then apt_index; fi
) 9>"$cache_root/apt.lock"

# Every version apt knows of each source, newest first: an archive may list a version it no
# longer holds (a security update gone from the mirror), and the next one is tried then.
versions() { apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -ruV; }
key_text="$(emcc --version | head -1)"$'\n'"$(sha256sum "$0" | cut -d' ' -f1)"
for s in "${sources[@]}"; do
  v=$(versions "$s" | tr '\n' ' ')
  [ -n "$v" ] || { echo "web deps: the source index lists no $s (see $apt_dir/update.log)" >&2; exit 1; }
  key_text+=$'\n'"$s $v"
done
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
prefix="$cache_root/$key"
if [ -f "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi

exec 9>"$cache_root/$key.lock"
if ! flock -n 9; then
  echo "web deps: another build of these libraries is running; waiting for it" >&2
  flock 9
fi
if [ -f "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi
# Holding the key's lock, no live build of this key exists: what is left of one was killed.
rm -rf "$prefix" "$cache_root/$key.work" "$cache_root/$key".stage.*
stage=$(mktemp -d "$cache_root/$key.stage.XXXXXX")
trap 'cd / && rm -rf "$stage"' EXIT
final_prefix=$prefix
prefix="$stage/prefix"
work="$stage/work"
mkdir -p "$work" "$prefix"
cd "$work"
echo "web deps: building the web libraries once for this machine (a few minutes); dpkg-source's" \
  "'gpgv: Can't check signature' lines are expected and left out: the Debian keyring is not" \
  "installed, and apt has already checked every source file against the archive's signed index" >&2
for s in "${sources[@]}"; do
  got=
  for v in $(versions "$s"); do
    if apt-get "${apt_opts[@]}" source -qq --download-only "$s=$v" >"fetch-$s.log" 2>&1; then got=$v; break; fi
  done
  [ -n "$got" ] || { echo "cannot fetch the source of $s" >&2; cat "fetch-$s.log" >&2; exit 1; }
  dsc=$(ls "${s}"_*.dsc | head -1)
  dpkg-source -q -x "$dsc" "src-$s" >"unpack-$s.log" 2>&1 || { cat "unpack-$s.log" >&2; exit 1; }
  grep -v -e '^gpgv: ' -e 'cannot verify inline signature' "unpack-$s.log" >&2 || true
  echo "web deps: $s $got" >&2
done

export CFLAGS="-O2" CXXFLAGS="-O2"
# Emscripten's JS tools find their modules in Debian's node folder, whichever node runs them.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
cm() {  # cm SOURCE_DIR BUILD_DIR [cmake args...]
  local src=$1 bld=$2; shift 2
  emcmake cmake -S "$src" -B "$bld" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" "$@" >"$bld.log" 2>&1 \
    || { tail -40 "$bld.log" >&2; exit 1; }
  cmake --build "$bld" -j"$jobs" >>"$bld.log" 2>&1 && cmake --install "$bld" >>"$bld.log" 2>&1 \
    || { tail -40 "$bld.log" >&2; exit 1; }
}

# zlib's and libdeflate's builds are for the host; each library is a handful of C files.
mkdir -p b-zlib b-libdeflate "$prefix/include" "$prefix/lib"
( cd src-zlib
  for f in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -c "$f.c" -o "../b-zlib/$f.o"
  done )
emar rcs "$prefix/lib/libz.a" b-zlib/*.o
cp src-zlib/zlib.h src-zlib/zconf.h "$prefix/include/"
( cd src-libdeflate
  for f in lib/*.c lib/*/*.c; do emcc -O2 -I. -c "$f" -o "../b-libdeflate/$(echo "$f" | tr / _).o"; done )
emar rcs "$prefix/lib/libdeflate.a" b-libdeflate/*.o
cp src-libdeflate/libdeflate.h "$prefix/include/"

cm src-freetype b-freetype -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cm src-harfbuzz b-harfbuzz -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_HAVE_GLIB=OFF \
  -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_TESTS=OFF
cm src-libsdl2 b-sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
cm src-libsdl2-ttf b-sdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2"
cm src-libsdl2-image b-sdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF \
  -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2"

# Installed config files name the stage; they name the final prefix once it is renamed there.
cd /
grep -rlI --null -F "$prefix" "$prefix" | xargs -0 -r sed -i "s|$prefix|$final_prefix|g"
touch "$prefix/.complete"
mv -T "$prefix" "$final_prefix"
echo "$final_prefix"
