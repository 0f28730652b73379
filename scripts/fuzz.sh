#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each in turn for a bounded time.
#
#   scripts/fuzz.sh [seconds-per-target] [target...]
#
# Each target starts from its seed corpus (fuzz/corpus/<target>) plus what
# earlier runs found (build-fuzz/corpus/<target>, kept between runs) and uses
# the JSON field dictionary. A crash leaves its input in
# build-fuzz/artifacts/<target>/; copy it to fuzz/regressions/<target>/ so that
# the replay tests keep it. Prints the executions of each target and exits
# non-zero when any target crashed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build_dir=${PELMAR_FUZZ_BUILD_DIR:-$root/build-fuzz}

all_targets=(device_report report_descriptor profile_import stored_lists macro_image settings_assignment
             firmware_frames)
targets=("$@")
((${#targets[@]})) || targets=("${all_targets[@]}")

"$root/scripts/deps.sh" --fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# A build directory already configured for fuzzing (CI's sanitizer build,
# which also holds the core tests) is used as it is.
if ! grep -q '^PELMAR_FUZZ:BOOL=ON' "$build_dir/CMakeCache.txt" 2>/dev/null; then
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMAR_FUZZ=ON -DPELMAR_BUILD_GUI=OFF -DPELMAR_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build_dir" --parallel "${PELMAR_FUZZ_JOBS:-2}" --target "${targets[@]/#/fuzz-}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen PELMAR_NO_REAL_HID=1
export PELMAR_DATA_DIR=$build_dir/fuzz-data

failed=()
summary=()
for target in "${targets[@]}"; do
    corpus=$build_dir/corpus/$target
    artifacts=$build_dir/artifacts/$target/
    mkdir -p "$corpus" "$artifacts" "$PELMAR_DATA_DIR"
    log=$build_dir/fuzz-$target.log
    echo "== $target: $seconds s"
    # One process, one worker: the machine is shared.
    status=0
    "$build_dir/fuzz/fuzz-$target" "$corpus" "$root/fuzz/corpus/$target" \
        -dict="$root/fuzz/json.dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts" >"$log" 2>&1 || status=$?
    runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || true)
    if [[ -z "$runs" ]]; then
        runs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)
    fi
    if ((status != 0)); then
        failed+=("$target")
        summary+=("$target: CRASH after ${runs:-?} executions; see $log and $artifacts")
        grep -E '^(==[0-9]+==ERROR|SUMMARY|broken property|.*runtime error)' "$log" | head -5 || true
    else
        summary+=("$target: ${runs:-?} executions in $seconds s, no crash")
    fi
done

echo "== fuzz summary"
printf '%s\n' "${summary[@]}"
((${#failed[@]} == 0))
