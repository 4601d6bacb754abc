#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in Release and runs them all on loopback, each
# side by side with its peer (yt-dlp, curl, ffmpeg alone, an empty Qt window), and prints the
# results table. Takes five to eight minutes on two cores once built (the first run also makes
# the media clips, about a minute). Usage: scripts/bench.sh [build-dir]
#
# Every server is started by the benchmarks themselves on 127.0.0.1. Each benchmark runs in a
# session of its own under a time limit; whatever it leaves running is ended when it stops, and
# everything is ended if this script is interrupted.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build_dir=${1:-build-bench}
results="$build_dir/bench-results.md"

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUAVERLY_BUILD_UI=ON -DQUAVERLY_BUILD_TESTS=ON \
  -DQUAVERLY_BUILD_BENCH=ON -DQUAVERLY_SANITIZE=OFF >/dev/null
cmake --build "$build_dir" --target benchmarks -j "$(nproc)"
bin=$build_dir/bin

export LC_ALL=C.UTF-8 QT_LOGGING_RULES="qt.qpa.*=false" http_proxy= https_proxy= no_proxy=
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work

bench_session=""
end_bench_session() {
  if [ -n "$bench_session" ]; then
    pkill -KILL -s "$bench_session" 2>/dev/null || true
    bench_session=""
  fi
}
cleanup() {
  end_bench_session
  [ -z "${xvfb_pid:-}" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# run LIMIT_SECONDS BENCHMARK [VAR=VALUE...]: the benchmark's rows go to the table, its
# progress to the terminal.
run() {
  local limit=$1 name=$2
  shift 2
  echo "== $name" >&2
  env "$@" setsid timeout -k 10 "$limit" "$bin/$name" >>"$work/rows" &
  bench_session=$!
  wait "$bench_session" || echo "$name did not finish (exit code $?)" >&2
  end_bench_session
}

. scripts/virtual-display.sh
start_virtual_display 1280x1024x24

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
started=$SECONDS
: >"$work/rows"
run 120 bench_startup DISPLAY="$virtual_display"
run 300 bench_download
run 300 bench_transcode
run 300 bench_music
run 240 bench_responsiveness
run 120 bench_paste
run 120 bench_listadding
run 120 bench_joblistpaint
run 300 bench_longlist
run 900 bench_batch
run 300 bench_ratelimitedhost
run 180 bench_resolverstart
run 300 bench_history

{
  echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load average (1, 5, 15 min) $load_before before and $(cut -d' ' -f1-3 /proc/loadavg) after; $((SECONDS - started)) s for the run."
  echo
  echo "| Benchmark | Program | Peer | Comparison | Target | Met |"
  echo "|---|---|---|---|---|---|"
  cat "$work/rows"
} >"$results"
echo
cat "$results"
echo
echo "(also in $results)"
