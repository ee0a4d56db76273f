#!/usr/bin/env bash
# The demo's build shows how far it is: a build's output goes whole to the log, and the
# window (not a terminal here) gets done/total, the share and the time left; a failed build
# fails the pipe. The demo leaves a core free unless VIDO_JOBS says otherwise.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
status=0
fail() { echo "$*"; status=1; }

fake_build() {  # fake_build <exit status>: what ninja prints, then its status
  echo "-- configuring"
  for i in 1 2 3 4; do echo "[$i/4] Building CXX object step$i.o"; done
  echo "warning: something the compiler said"
  return "$1"
}
export -f fake_build
progress() {  # progress <exit status> <log>
  bash -c 'source "$0/scripts/lib/common.sh"; fake_build "$1" | build_progress "$2"' "$ROOT" "$@"
}
shown=$(progress 0 "$WORK/build.log") || fail "a good build failed the pipe"
grep -Eq '^\[demo\] building: 1/4 steps \(25%\), about [0-9]+ min [0-9]{2} s left' <<<"$shown" || fail "no first step shown: $shown"
grep -q '^\[demo\] building: 4/4 steps (100%)' <<<"$shown" || fail "no last step shown: $shown"
[ "$(wc -l < "$WORK/build.log")" = 6 ] || fail "the log lost lines: $(cat "$WORK/build.log")"
grep -q 'warning: something the compiler said' "$WORK/build.log" || fail "the compiler's words are not in the log"
if progress 2 "$WORK/failed.log" > /dev/null; then
  fail "a failed build passed the pipe"
fi

# The jobs the demo asks for: one core left free, or what VIDO_JOBS says.
jobs_line=$(grep -n 'VIDO_JOBS=\${VIDO_JOBS:-' "$ROOT/scripts/demo") || fail "the demo does not set its jobs"
jobs_of() { env -u VIDO_JOBS ${1:+VIDO_JOBS=$1} bash -c "$(sed -n "${jobs_line%%:*}p" "$ROOT/scripts/demo"); echo \$VIDO_JOBS"; }
cores=$(nproc)
[ "$(jobs_of)" = "$(( cores > 1 ? cores - 1 : 1 ))" ] || fail "jobs without VIDO_JOBS: $(jobs_of)"
[ "$(jobs_of 5)" = 5 ] || fail "VIDO_JOBS=5 not kept: $(jobs_of 5)"
exit $status
