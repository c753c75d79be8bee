#!/bin/sh
# run-fuzzers.sh [SECONDS] [TARGET...]: builds the libFuzzer programs of tests/fuzz with clang
# (in build-fuzz/, -DACDIR_FUZZ=ON) and runs each target (all seven without TARGET) for SECONDS
# (default 60) on a working copy of its committed corpus, one after another. Prints the
# executions of each run; a crash or a broken invariant stops that target and leaves its input
# in build-fuzz/fuzz/crash-*. New inputs gather in build-fuzz/corpus/TARGET; to keep the useful
# ones, merge them into the committed corpus:
#   build-fuzz/fuzz/fuzz_TARGET -merge=1 tests/fuzz/corpus/TARGET build-fuzz/corpus/TARGET
# Needs clang-14 and libclang-rt-14-dev (apt-get install -y clang-14 libclang-rt-14-dev).
set -eu
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-parameters record slot letter check csv key_decoder}
build=build-fuzz
cxx=$(command -v clang++-14 || command -v clang++ || true)
[ -n "$cxx" ] || { echo "run-fuzzers: clang++ is missing (apt-get install -y clang-14 libclang-rt-14-dev)" >&2; exit 1; }
cc=$(command -v clang-14 || command -v clang)
CC=$cc CXX=$cxx cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DACDIR_FUZZ=ON >/dev/null
for t in $targets; do
  cmake --build "$build" -j "${JOBS:-6}" --target "fuzz_$t" >/dev/null
done
status=0
for t in $targets; do
  work="$build/corpus/$t"
  mkdir -p "$work"
  log="$build/fuzz/$t.log"
  if (cd "$build/fuzz" && "./fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$PWD/crash-$t-" "../corpus/$t" "../../tests/fuzz/corpus/$t") \
        >"$log" 2>&1; then
    result=ok
  else
    result="FAILED (see $log and $build/fuzz/crash-$t-*)"
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  echo "$t: ${runs:-?} executions in ${seconds} s: $result"
done
exit $status
