#!/usr/bin/env bash
# scripts/check-deps against the build it runs in: the list as it is passes, and each list
# with one package the build uses taken out fails, naming that package and a file of it.
#   CheckDepsTest.sh ROOT BUILD_DIR WORK_DIR
set -euo pipefail
root="$1" build="$2" work="$3"
mkdir -p "$work"
failures=0

"$root/scripts/check-deps" "$build" >"$work/whole.log" 2>&1 ||
  { echo "the whole list failed:"; cat "$work/whole.log"; failures=1; }

# package taken out | a path the build reads from it
cases=(
  "libimgui-dev|/usr/include/imgui/"
  "libpng-dev|/usr/include/png"
  "liblo-dev|/usr/include/lo/"
  "libepoxy-dev|/usr/include/epoxy/"
  "libturbojpeg0-dev|turbojpeg"
  "libgtest-dev|/usr/include/gtest/"
  "nlohmann-json3-dev|/usr/include/nlohmann/"
)
for entry in "${cases[@]}"; do
  package="${entry%%|*}" file="${entry#*|}"
  list="$work/install-deps-without-$package"
  # Taken out as a whole word, wherever it stands on its line of the list.
  sed -E "s/(^| )$package( |$)/\1\2/" "$root/scripts/install-deps" >"$list"
  chmod +x "$list"
  if "$list" --list | grep -qx "$package"; then
    echo "$package: the test could not take it out of the list"; failures=1; continue
  fi
  status=0
  KELVRA_INSTALL_DEPS="$list" "$root/scripts/check-deps" "$build" >"$work/$package.log" 2>&1 || status=$?
  if [ "$status" -ne 1 ] || ! grep -q "^check-deps: $package is not installed by .* needs .*$file" "$work/$package.log"; then
    echo "without $package: status $status (1 expected), and no line naming it and $file:"
    cat "$work/$package.log"
    failures=1
  fi
done
exit "$failures"
