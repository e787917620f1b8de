#!/usr/bin/env bash
# The documented-commands test on a small tree of its own: a block whose command fails
# fails it, naming the block's line; a marked block is not run; a block's lines share one
# shell (an export reaches the next line); and a tree whose blocks all pass passes.
#   DocCommandsCheckTest.sh ROOT WORK_DIR
set -euo pipefail
root="$1" work="$2"
rm -rf "$work"
mkdir -p "$work/tree/docs" "$work/build/bin"
failures=0
fail() { echo "$1"; failures=1; }

cat >"$work/tree/README.md" <<'MD'
# A tree

```sh
export GREETING=hello
test "$GREETING" = hello
```

<!-- commands not run: it would fail -->
```sh
exit 3
```
MD
cat >"$work/tree/docs/broken.md" <<'MD'
Text.

```sh
true
false
```
MD

status=0
python3 "$root/tests/scripts/DocCommandsTest.py" "$work/tree" "$work/build" "$work/run" >"$work/broken.log" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "a failing block gave status $status, 1 expected"
grep -q "^docs/broken.md:4: FAILED" "$work/broken.log" || fail "the failing block is not named: $(cat "$work/broken.log")"
grep -q "^README.md:4: ran" "$work/broken.log" || fail "the block with the export did not pass"
grep -q "^README.md:10: not run (it would fail)" "$work/broken.log" || fail "the marked block is not reported as left out"

rm "$work/tree/docs/broken.md"
python3 "$root/tests/scripts/DocCommandsTest.py" "$work/tree" "$work/build" "$work/run" >"$work/whole.log" 2>&1 ||
  fail "a tree whose blocks pass failed: $(cat "$work/whole.log")"
exit "$failures"
