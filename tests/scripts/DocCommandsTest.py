#!/usr/bin/env python3
"""Runs every shell command the README, docs/*.md and examples/**/README.md show, as written.

Each sh/bash/shell code block runs as one bash script (so a block's export or cd reaches
its later lines), from the root of a copy of the tree whose build/ is the build under
test, with that build's bin/ on PATH as the README's export line puts it. A block fails
on the first command with a non-zero status, or when it runs longer than its bound. A
block is left out when the line directly before its fence is
    <!-- commands not run: REASON -->
and REASON says why (it opens a window, runs for minutes, ...).

    DocCommandsTest.py ROOT BUILD_DIR WORK_DIR
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

SHELL_FENCE = re.compile(r"^```(sh|bash|shell)\s*$")
SKIP_MARKER = re.compile(r"^<!-- commands not run: (\S.*\S) -->$")
# Enough for the longest headless recording the docs show, on two slow cores.
SECONDS_PER_COMMAND = 120


def documents(root):
    found = [root / "README.md"] + sorted((root / "docs").glob("*.md"))
    found += sorted((root / "examples").glob("**/README.md"))
    return [path for path in found if path.is_file()]


def shell_blocks(path):
    """(first line number, text, reason it is left out or None) of each shell block."""
    lines = path.read_text().splitlines()
    blocks = []
    index = 0
    while index < len(lines):
        if SHELL_FENCE.match(lines[index]):
            marker = SKIP_MARKER.match(lines[index - 1]) if index > 0 else None
            end = index + 1
            while end < len(lines) and not lines[end].startswith("```"):
                end += 1
            text = "\n".join(lines[index + 1 : end])
            blocks.append((index + 2, text, marker.group(1) if marker else None))
            index = end
        index += 1
    return blocks


def command_count(text):
    logical = re.sub(r"\\\n", " ", text).splitlines()
    return sum(1 for line in logical if line.strip() and not line.lstrip().startswith("#"))


def copy_tree(root, build, tree):
    """The tree's files (not its build folders, out/ or .git), and build/ a link to the
    build under test. Read from the folders, not from git: a machine may have no git."""
    shutil.rmtree(tree, ignore_errors=True)

    def left_out(folder, names):
        if Path(folder) != root:
            return []
        return [name for name in names if name.startswith("build") or name in (".git", "out")]

    shutil.copytree(root, tree, symlinks=True, ignore=left_out)
    (tree / "build").symlink_to(build.resolve())


def run_block(tree, text):
    script = ("set -eo pipefail\n"
              "trap 'echo \"failed ($?): $BASH_COMMAND\" >&2' ERR\n"
              f"export PATH=\"$PWD/build/bin:$PATH\"\n{text}\n")
    bound = SECONDS_PER_COMMAND * max(1, command_count(text))
    try:
        done = subprocess.run(["bash", "-c", script], cwd=tree, capture_output=True, text=True,
                              timeout=bound, env=dict(os.environ, HOME=str(tree.parent / "home")))
    except subprocess.TimeoutExpired:
        return f"still running after {bound} s"
    if done.returncode != 0:
        return f"status {done.returncode}:\n{done.stdout[-2000:]}{done.stderr[-2000:]}"
    return None


def main():
    root, build, work = (Path(argument).resolve() for argument in sys.argv[1:4])
    tree = work / "tree"
    work.mkdir(parents=True, exist_ok=True)
    (work / "home").mkdir(exist_ok=True)
    copy_tree(root, build, tree)
    failures = 0
    ran = 0
    for document in documents(root):
        for line, text, reason in shell_blocks(document):
            where = f"{document.relative_to(root)}:{line}"
            if reason is not None:
                print(f"{where}: not run ({reason})")
                continue
            ran += 1
            problem = run_block(tree, text)
            if problem:
                failures += 1
                print(f"{where}: FAILED, {problem}\n{text}\n")
            else:
                print(f"{where}: ran")
    if ran == 0:
        print("no shell block was run: is the marker on every one?")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
