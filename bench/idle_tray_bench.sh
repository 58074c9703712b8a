#!/usr/bin/env bash
# Brindleaf at rest: the console closed, only the tray icon shown. Reports the program's
# proportional memory (PSS, limit 60 MiB) and what wakes it over a quiet minute: context
# switches of every thread, and then, in a second minute under strace, every return of an
# event-loop wait, grouped by thread and by the timeout it waited for, so each timer that fires
# can be named. The disk monitor's stale-mount watchdog (every 2.5 s) is the one timer meant to
# run while idle.
#
#   bash bench/idle_tray_bench.sh [build folder] [display]      (defaults: build :99)
#   BRINDLEAF_IDLE_SECONDS=60 sets the length of each minute.
set -euo pipefail

build=${1:-build}
display=${2:-:99}
seconds=${BRINDLEAF_IDLE_SECONDS:-60}
program=$(realpath "$build/bin/brindleaf")
for tool in Xvfb openbox trayer xdotool xwininfo strace; do
  command -v "$tool" >/dev/null || { echo "needs $tool (bash scripts/setup-debian.sh)" >&2; exit 1; }
done

root=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

mkdir -p "$root/runtime" "$root/config/brindleaf"
chmod 700 "$root/runtime"
# Default settings, except that the benchmark must not mount or announce the machine's volumes.
echo '{"bf.language": "en", "bf.notchMountPromptMode": "off", "bf.autoMountNTFSReadWrite": false}' \
  >"$root/config/brindleaf/defaults.json"
export DISPLAY=$display XDG_RUNTIME_DIR=$root/runtime XDG_CONFIG_HOME=$root/config QT_QPA_PLATFORM=xcb

Xvfb "$display" -nolisten tcp -screen 0 1280x800x24 >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox --sm-disable >/dev/null 2>&1 & pids+=($!)
trayer --edge top --align right --widthtype request --height 24 --SetDockType true --transparent false \
  >/dev/null 2>&1 & pids+=($!)
sleep 1

"$program" >"$root/app.log" 2>&1 & pids+=($!)
app=$!

big_window() {
  for w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    width=$(xwininfo -id "$w" | awk '/Width:/ {print $2}')
    [ "${width:-0}" -ge 800 ] && { echo "$w"; return; }
  done
  true
}
console=""
for _ in $(seq 100); do console=$(big_window); [ -n "$console" ] && break; sleep 0.2; done
[ -n "$console" ] || { echo "the console window did not appear" >&2; cat "$root/app.log" >&2; exit 1; }
grep -q 'tray host present: true' "$root/app.log" || { echo "no tray host for the icon" >&2; cat "$root/app.log" >&2; exit 1; }

# Close the console as a user does (the window manager's close), leaving the tray icon.
xdotool windowactivate --sync "$console" key alt+F4
for _ in $(seq 50); do [ -z "$(big_window)" ] && break; sleep 0.1; done
[ -z "$(big_window)" ] || { echo "the console did not close" >&2; exit 1; }
sleep 5

# "thread-id switches" for each thread alive now. Threads come and go (an idle pool thread
# ends after a while), so the minute is counted thread by thread, never as a difference of sums.
switches() {
  local status
  for status in /proc/"$app"/task/*/status; do
    awk -v tid="$(basename "$(dirname "$status")")" '/ctxt_switches/ {s += $2} END {print tid, s}' "$status" 2>/dev/null
  done
}

pss_kib=$(awk '/^Pss:/ {print $2}' /proc/"$app"/smaps_rollup)
threads=$(ls /proc/"$app"/task | wc -l)
before=$(switches)
cpu_before=$(awk '{print $14 + $15}' /proc/"$app"/stat)
sleep "$seconds"
after=$(switches)
cpu_after=$(awk '{print $14 + $15}' /proc/"$app"/stat)
pss_after_kib=$(awk '/^Pss:/ {print $2}' /proc/"$app"/smaps_rollup)
ticks=$(getconf CLK_TCK)

echo "brindleaf idle, console closed, tray icon shown (pid $app, $threads threads)"
printf 'PSS: %.1f MiB at the start of the minute, %.1f MiB at its end (limit 60 MiB)\n' \
  "$(echo "$pss_kib / 1024" | bc -l)" "$(echo "$pss_after_kib / 1024" | bc -l)"
# Switches of threads alive at both ends, plus all of those started during the minute; the
# ones that ended during it are named, their last switches unknown.
read -r switched ended < <(awk 'NR == FNR {before[$1] = $2; next}
                               {after[$1] = $2}
                               END {
                                 for (t in after) s += after[t] - ((t in before) ? before[t] : 0)
                                 for (t in before) if (!(t in after)) e++
                                 print s + 0, e + 0
                               }' <(echo "$before") <(echo "$after"))
echo "context switches over ${seconds} s, all threads: $switched ($ended threads ended during the minute)"
printf 'CPU over %s s: %.2f s\n' "$seconds" "$(echo "($cpu_after - $cpu_before) / $ticks" | bc -l)"

# The second minute: which waits return, and after what timeout.
strace -f -tt -p "$app" -e trace=poll,ppoll,epoll_wait,epoll_pwait,select,pselect6 -o "$root/trace" 2>/dev/null &
tracer=$!
sleep "$seconds"
kill -INT "$tracer" 2>/dev/null || true
wait "$tracer" 2>/dev/null || true

echo "event-loop waits that returned over ${seconds} s under strace, by thread and timeout:"
awk -v app="$app" '
  / = [0-9]/ && !/resumed>.*<unfinished/ {
    tid = $1
    timeout = "?"
    if (match($0, /\], [0-9]+, -?[0-9]+\) = /)) { split(substr($0, RSTART, RLENGTH), p, ", "); timeout = p[3]; sub(/\).*/, "", timeout); timeout = timeout " ms" }
    else if (match($0, /tv_sec=[0-9]+, tv_nsec=[0-9]+/)) { split(substr($0, RSTART, RLENGTH), p, /[=,]/); timeout = sprintf("%.0f ms", p[2] * 1000 + p[4] / 1e6) }
    why = ($0 ~ /= 0 \(Timeout\)|= 0$/) ? "timer" : "file descriptor"
    key = tid " " why " (waited " timeout ")"
    count[key]++
  }
  END { for (k in count) printf "  thread %s: %d\n", k, count[k] }
' "$root/trace" | sort
for task in /proc/"$app"/task/*; do
  echo "  thread $(basename "$task") is $(cat "$task/comm")"
done
