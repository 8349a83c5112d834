#!/usr/bin/env bash
# Sanitizer runs of the tests: every suite built with AddressSanitizer + UndefinedBehaviorSanitizer
# (leaks and float-to-int overflow included) in build-asan/, and the suites that run threads (the
# HTTP client, the service client against the service, the service, the scheduler's queue from
# other threads, the game's wiring to the service, the runtime core) built with ThreadSanitizer in
# build-tsan/. Any finding fails the run.
#   scripts/sanitize.sh [asan|tsan]...   (both when none is named)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${QUILMORA_SANITIZE_JOBS:-$(nproc)}"
kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(asan tsan)
bash "$root/scripts/setup-debian.sh"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
configure() {  # configure <build dir> <sanitizer>
  cmake -S "$root" -B "$1" -G Ninja -DQUILMORA_SANITIZE="$2" "${launcher[@]}" >/dev/null
}

# Every finding ends the program with a failure; LeakSanitizer runs at exit (ASan's default).
export ASAN_OPTIONS="abort_on_error=0:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

# Mesa's software renderer rasterizes on threads of its own (one per core, left running until
# exit). ThreadSanitizer cannot see into them (it reports their locks as races), and LeakSanitizer's
# exit-time scan, which stops and reads every thread, crashed on them now and then ("Tracer caught
# signal 11") after a test had passed. With none, Mesa draws on the calling thread: the same pixels,
# and only the program's own threads are alive at exit.
export LP_NUM_THREADS=0

for kind in "${kinds[@]}"; do
  start=$SECONDS
  case "$kind" in
    asan)
      build="$root/build-asan"
      configure "$build" address
      cmake --build "$build" -j"$jobs"
      # The desktop plays run on the wall clock against a real page: at a sanitizer's speed the
      # bot misses notes, which says nothing about memory.
      (cd "$build" && ctest --output-on-failure -j"$jobs" --timeout 600 -E "^DesktopPlay\\.")
      ;;
    tsan)
      build="$root/build-tsan"
      suites=(test_net test_online test_service test_scene test_wiring test_ddsystem)
      configure "$build" thread
      cmake --build "$build" -j"$jobs" --target "${suites[@]}"
      # The suites run whole, one process each, with the environment the test properties give.
      export QUILMORA_RESOURCES="$root/Resources" QUILMORA_SERVICE_ROOT="http://127.0.0.1:1/"
      logs="$build/sanitize-logs"
      mkdir -p "$logs"
      pids=()
      for suite in "${suites[@]}"; do
        binary="$(find "$build/tests" -name "$suite" -type f -perm -u+x | head -n 1)"
        "$binary" --gtest_brief=1 >"$logs/$suite.log" 2>&1 &
        pids+=("$!")
      done
      failed=0
      for i in "${!suites[@]}"; do
        if ! wait "${pids[$i]}"; then
          failed=1
          echo "tsan: ${suites[$i]} FAILED; log $logs/${suites[$i]}.log"
          grep -E "WARNING: ThreadSanitizer|FAILED|SUMMARY" "$logs/${suites[$i]}.log" | head -n 10 | sed 's/^/    /'
        fi
      done
      [ "$failed" -eq 0 ] || exit 1
      ;;
    *)
      echo "unknown sanitizer run: $kind (asan or tsan)" >&2
      exit 2
      ;;
  esac
  echo "sanitize $kind: clean in $((SECONDS - start)) s"
done
