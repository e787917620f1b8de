#!/usr/bin/env bash
# scripts/build on a small project of its own whose configure fails while a file says so:
# the failure says what to do, and once the cause is gone the next run configures again
# and builds, in the same folder.
#   BuildScriptTest.sh ROOT WORK_DIR
set -euo pipefail
root="$1" work="$2"
rm -rf "$work"
mkdir -p "$work/scripts"
cp "$root/scripts/build" "$work/scripts/build"
cat >"$work/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.22)
project(BuildScriptProbe NONE)
if(EXISTS ${CMAKE_SOURCE_DIR}/missing-package)
  message(FATAL_ERROR "Package 'probe' not found")
endif()
add_custom_target(probe ALL COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/built)
CMAKE
failures=0
fail() { echo "$1"; failures=1; }

touch "$work/missing-package"
status=0
"$work/scripts/build" >"$work/first.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "the failed configure ended with status 0"
grep -q "scripts/install-deps" "$work/first.log" || fail "the failure does not say what to do: $(tail -n 5 "$work/first.log")"

rm "$work/missing-package"
"$work/scripts/build" >"$work/second.log" 2>&1 || fail "after the cause was gone: $(tail -n 5 "$work/second.log")"
[ -f "$work/build/built" ] || fail "the second run did not build"
exit "$failures"
