#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
BUILD=${BUILD_DIR:-build-test}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_SANITIZE=ON -DVX_BENCH=OFF >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:intercept_tls_get_addr=0"
# The program's own GL tests need an X display; give them one when there is none.
if [ -z "${DISPLAY:-}" ] && [ -z "${VX_UNDER_XVFB:-}" ]; then
  export VX_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi
# The readers of outside input under libFuzzer: a short run of each target from its seed corpus.
if [ "${VX_SKIP_FUZZ:-}" != 1 ]; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DVX_FUZZ=ON -DVX_TESTS=OFF -DVX_BENCH=OFF >/dev/null
  targets=$(cd fuzz && ls *.cpp | sed 's/\.cpp$//')
  cmake --build build-fuzz --parallel "$(nproc)" --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done)
  for t in $targets; do
    work=$(mktemp -d)
    cp -r "fuzz/corpus/$t/." "$work/" 2>/dev/null || true
    echo "fuzz_$t: 16 seconds"
    ./build-fuzz/fuzz/fuzz_$t -max_total_time=16 -print_final_stats=0 "$work" 2>"$work.log" || { tail -40 "$work.log"; exit 1; }
    rm -rf "$work" "$work.log"
  done
fi

# The threaded parts under ThreadSanitizer: the suites whose names end in "Threads" of the engine and
# video tests, in a build of their own.
if [ "${VX_SKIP_TSAN:-}" != 1 ]; then
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_TSAN=ON -DVX_BENCH=OFF >/dev/null
  cmake --build build-tsan --parallel "$(nproc)" --target test_engine test_video
  for t in test_engine test_video; do
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
      ./build-tsan/tests/$t --gtest_filter='*Threads*'
  done
fi

# Last, so that its summary closes the output.
cd "$BUILD"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
