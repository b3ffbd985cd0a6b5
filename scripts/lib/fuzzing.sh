# One way to build a libFuzzer target with clang and run it for a bounded time,
# shared by the fuzz-* scripts. New inputs go to a scratch corpus (seeded from
# $seeds when set), so the seeds in the tree stay as they are; a crash leaves
# its input in the build directory and fails.
# Usage: run_fuzzer SCRIPT TARGET SECONDS [LIBFUZZER-OPTION...]
# Reads $root; $TAVOR_FUZZ_BUILD_DIR names the build (default build/fuzz).
run_fuzzer() {
    local script=$1 target=$2 seconds=$3
    shift 3
    local build="${TAVOR_FUZZ_BUILD_DIR:-$root/build/fuzz}"
    source "$root/scripts/lib/jobs.sh"
    set_jobs "$script"

    if ! command -v clang++ >/dev/null; then
        echo "$script: clang++ is needed (apt-get install -y clang libclang-rt-14-dev)" >&2
        exit 2
    fi

    cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTAVOR_FUZZ=ON -DTAVOR_SANITIZE=ON -DTAVOR_BUILD_BENCH=OFF >/dev/null
    cmake --build "$build" -j "$jobs" --target "$target"

    corpus="$(mktemp -d)"
    trap 'rm -rf "$corpus"' EXIT
    if [ -n "${seeds:-}" ]; then
        cp "$seeds"/* "$corpus"/
    fi
    mkdir -p "$build/fuzz-artifacts"

    export QT_QPA_PLATFORM=offscreen
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
    "$build/bin/$target" \
        -max_total_time="$seconds" \
        -timeout=10 \
        -artifact_prefix="$build/fuzz-artifacts/${target%_fuzzer}-" \
        -print_final_stats=1 \
        "$@" \
        "$corpus"
}
