#!/usr/bin/env bash
# scripts/run without a display, on the demo of the build it runs in: status 0, the two
# pictures' paths and nothing else on its output, no X error or xdotool complaint, and
# the two pictures written, the bounce map unlike the refracted view.
#   RunScriptTest.sh ROOT BUILD_DIR WORK_DIR
set -euo pipefail
root="$1" build="$2" work="$3"
rm -rf "$work"
mkdir -p "$work/scripts"
# A tree of its own, so the pictures land in it; the packages are there and the build is
# done, so installing and building have nothing to do here.
cp "$root/scripts/run" "$work/scripts/run"
printf '#!/bin/sh\nexit 0\n' >"$work/scripts/install-deps"
printf '#!/bin/sh\nexit 0\n' >"$work/scripts/build"
chmod +x "$work/scripts/"*

status=0
env -u DISPLAY KELVRA_BUILD_DIR="$build" timeout 120 "$work/scripts/run" \
  >"$work/stdout" 2>"$work/stderr" || status=$?
failures=0
fail() { echo "$1"; failures=1; }
[ "$status" -eq 0 ] || fail "status $status, 0 expected"
printf '%s\n' "$work/out/refracted.png" "$work/out/bouncemap.png" | cmp -s - "$work/stdout" ||
  fail "its output is not the two pictures' paths: $(cat "$work/stdout")"
[ ! -s "$work/stderr" ] || fail "it wrote to stderr: $(cat "$work/stderr")"
for picture in refracted bouncemap; do
  size="$(identify -format '%wx%h' "$work/out/$picture.png" 2>/dev/null || true)"
  [ "$size" = 640x480 ] || fail "$picture.png is not a 640x480 picture (${size:-none})"
done
! cmp -s "$work/out/refracted.png" "$work/out/bouncemap.png" ||
  fail "the bounce map is the refracted view: the held key did not reach the demo"
exit "$failures"
