# Sourced by scripts/test for the sanitizer run: how AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer report, for every test and every program the tests start.
sanitizer_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Mesa loads its driver and its GLX/EGL front ends with dlopen and unloads them at exit,
# before LeakSanitizer looks: their memory then has no owner and no name, and shows as
# leaks of "<unknown module>" that no suppression can match. Loaded up front they stay
# mapped, so LeakSanitizer scans their globals and the suppressions can name them.
# ASan's check that its runtime comes first is off only because of these preloads.
preload=()
for library in /usr/lib/*/dri/swrast_dri.so /usr/lib/*/libGLX_mesa.so.0 /usr/lib/*/libEGL_mesa.so.0; do
  [ -e "$library" ] && preload+=("$library")
done
export LD_PRELOAD="${preload[*]}"
export ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0:strict_string_checks=1
export LSAN_OPTIONS="suppressions=$sanitizer_dir/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
