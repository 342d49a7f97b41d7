#!/usr/bin/env bash
# Builds the navigator, its tools and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, in build-fuzz/, which also holds the fuzz targets) and runs
# the whole test suite there. Only the leak of a third-party library that the program cannot
# free is suppressed, by name (tests/sanitizers/lsan.supp). Arguments go to ctest.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v clang++ >/dev/null 2>&1 ||
   ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.asan-x86_64.a >/dev/null 2>&1; then
  echo "skipped: the sanitizer build needs clang (Debian packages clang-14 and libclang-rt-14-dev)"
  exit 0
fi
build=$top/build-fuzz
CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNAVIGATOR_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$top/tests/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
