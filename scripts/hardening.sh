#!/usr/bin/env bash
# Hunts for crashes, undefined behaviour, leaks and data races. Three steps, each in a build
# directory of its own, and any report fails the run:
#   1. build-fuzz: every fuzz target with clang, on its seed corpus for a bounded time;
#   2. build-asan: the unit and widget tests under AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. build-tsan: the MIDI hand-off tests under ThreadSanitizer, thru over a real JACK server too.
# Reports from inside Qt, RtMidi and JACK are suppressed in scripts/sanitizers; ours never are.
# CORVANEL_FUZZ_SECONDS sets each fuzzer's time (60 by default). Safe to run again; the corpora
# that the fuzzers grow stay in build-fuzz/fuzz-corpus for the next run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
corvanel_install "${corvanel_packages[@]}" "${corvanel_test_packages[@]}" \
  ${corvanel_hardening_packages[@]+"${corvanel_hardening_packages[@]}"}

jobs=$(nproc)
fuzz_seconds=${CORVANEL_FUZZ_SECONDS:-60}
suppressions=$root/scripts/sanitizers
sanitize_flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# The sanitizer builds compile the whole tree a second and third time; -O1 with line tables only
# compiles them in about half the time and still gives reports with file and line.
sanitize_optimization="-O1 -g1 -DNDEBUG"

for tool in clang++-14 llvm-symbolizer-14; do
  command -v "$tool" >/dev/null || {
    echo "hardening: $tool is missing (Debian packages clang-14, libclang-rt-14-dev, llvm-14)" >&2
    exit 1
  }
done

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:external_symbolizer_path=$(command -v llvm-symbolizer-14)"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:external_symbolizer_path=$(command -v llvm-symbolizer-14)"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

failures=()

say() { printf '\n== %s (at %d s)\n' "$*" "$SECONDS"; }

# A log with a sanitizer's report fails its step even when the process still exited with 0.
has_report() {
  grep -qE 'runtime error:|ERROR: (AddressSanitizer|LeakSanitizer)|WARNING: ThreadSanitizer' "$@"
}

# --- 1. Fuzzing -----------------------------------------------------------------------------

fuzz_build=$root/build-fuzz
say "Building the fuzz targets in $fuzz_build"
cmake -S "$root" -B "$fuzz_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCORVANEL_BUILD_FUZZ=ON \
  -DCORVANEL_BUILD_TESTS=OFF -DCORVANEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$fuzz_build" -j"$jobs" --target corvanel_fuzzers

# Target, dictionary (or -) and the longest input to try.
fuzz_targets=(
  "fuzz_bank_file key_value 4096"
  "fuzz_look_settings key_value 4096"
  "fuzz_sysex_import - 8192"
  "fuzz_sound_dump - 256"
  "fuzz_combo_markup combo_markup 2048"
  "fuzz_number_edit numbers 512"
  "fuzz_number_text numbers 256"
  "fuzz_calculator - 1024"
  "fuzz_midi_input - 20000"
)

run_fuzzer() {
  local target=$1 dictionary=$2 max_len=$3
  local corpus=$fuzz_build/fuzz-corpus/$target
  local artifacts=$fuzz_build/fuzz-artifacts
  local options=(-max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=30
    -detect_leaks=1 -max_len="$max_len" -print_final_stats=1
    -artifact_prefix="$artifacts/$target-")
  [ "$dictionary" = - ] || options+=(-dict="$root/fuzz/dict/$dictionary.dict")
  mkdir -p "$corpus" "$artifacts"
  # The grown corpus comes first, so that the checked-in seeds are only read.
  local status=0
  "$fuzz_build/fuzz/$target" "${options[@]}" "$corpus" "$root/fuzz/corpus/$target" \
    >"$fuzz_build/$target.log" 2>&1 || status=$?
  echo "$status" >"$fuzz_build/$target.status"
}

say "Fuzzing, $fuzz_seconds s per target, $jobs at a time"
for entry in "${fuzz_targets[@]}"; do
  read -r target dictionary max_len <<<"$entry"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  rm -f "$fuzz_build/$target.status"
  run_fuzzer "$target" "$dictionary" "$max_len" &
done
wait
for entry in "${fuzz_targets[@]}"; do
  read -r target _ <<<"$entry"
  log=$fuzz_build/$target.log
  if [ "$(cat "$fuzz_build/$target.status" 2>/dev/null)" = 0 ] && ! has_report "$log"; then
    echo "$target: clean, $(grep -m1 -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$') runs"
  else
    echo "$target: FAILED; its input is in $fuzz_build/fuzz-artifacts, the log in $log"
    grep -E -A25 'runtime error:|ERROR: |Property broken|deadly signal|Test unit written' "$log" | head -60 || true
    failures+=("$target")
  fi
done

# --- 2. Unit and widget tests under AddressSanitizer and UndefinedBehaviorSanitizer -------------

asan_build=$root/build-asan
say "Unit and widget tests under AddressSanitizer and UndefinedBehaviorSanitizer in $asan_build"
# GCC's sanitizers make its may-be-uninitialized analysis warn inside libstdc++'s own headers.
cmake -S "$root" -B "$asan_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$sanitize_optimization" \
  -DCORVANEL_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="$sanitize_flags -Wno-maybe-uninitialized" >/dev/null
cmake --build "$asan_build" -j"$jobs"
# The end-to-end tests drive the real programs through an X server and JACK; they are not
# unit or widget tests and run in the ordinary test step (and libxkbcommon's X11 keymap reading
# trips ASan's strndup check inside the library). The flood test measures time and resident
# memory, which the sanitizers' own overhead would decide; it too runs in the ordinary step, and
# so do the README walk-through (end to end as well) and the packaging checks, which check what
# is installed and packaged, not code. The killed-test check starts the real programs on X too.
if ! ctest --test-dir "$asan_build" --output-on-failure -j"$jobs" --timeout 300 \
  -E '^(([A-Za-z]*/)?[A-Za-z]*EndToEnd|KilledTest|Faults/EmulatorFaults|Flood|ReadmeWalkThrough|Packaging)\.' \
  >"$asan_build/ctest.log" 2>&1 ||
  has_report "$asan_build/ctest.log"; then
  grep -E -B2 -A30 'runtime error:|ERROR: |Failed|\*\*\*Exception' "$asan_build/ctest.log" | head -120 || true
  failures+=("asan tests")
fi
tail -3 "$asan_build/ctest.log"

# --- 3. MIDI hand-off under ThreadSanitizer -------------------------------------------------------

tsan_build=$root/build-tsan
say "MIDI hand-off tests under ThreadSanitizer in $tsan_build"
export TSAN_OPTIONS="suppressions=$suppressions/tsan.supp:halt_on_error=1:second_deadlock_stack=1:external_symbolizer_path=$(command -v llvm-symbolizer-14)"
cmake -S "$root" -B "$tsan_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$sanitize_optimization" -DCORVANEL_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" >/dev/null
cmake --build "$tsan_build" -j"$jobs" --target midi_tests editor_tests midi_jack_thru_tests
# The ports on the in-process service, whose delivery thread plays the MIDI service's (a close
# there waits for a delivery under way, as on JACK), the editor window's queue from that thread
# to the window thread, the service made on a thread of its own, the rings between JACK's
# process thread and the rest, and thru forwarding on a real JACK server while the output is
# chosen again. The other tests over a real JACK server stay out: slowed down by
# ThreadSanitizer, JACK drops their clients' MIDI from the realtime thread, and the tests count
# every message. libjack's own threads end without being joined, which is no leak of ours.
if ! TSAN_OPTIONS="$TSAN_OPTIONS:report_thread_leaks=0" \
  ctest --test-dir "$tsan_build" --output-on-failure -j"$jobs" --timeout 300 \
  -R '^(MidiInputTest|MidiOutputTest|MidiMessageRing|EditorMidi|PendingMidi|EditorPendingMidi|JackThru)\.' \
  >"$tsan_build/ctest.log" 2>&1 ||
  has_report "$tsan_build/ctest.log"; then
  grep -E -B2 -A40 'WARNING: ThreadSanitizer|Failed' "$tsan_build/ctest.log" | head -120 || true
  failures+=("tsan tests")
fi
tail -3 "$tsan_build/ctest.log"

if [ ${#failures[@]} -gt 0 ]; then
  say "hardening FAILED: ${failures[*]}"
  exit 1
fi
say "hardening: clean"
