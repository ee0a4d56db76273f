#!/usr/bin/env bash
# scripts/check-untracked on a throwaway git tree: a run that leaves nothing passes, a
# planted untracked file fails and is named, an ignored file and a file that was there
# before the run are not the run's doing.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
git -C "$tree" init -q
printf '/build/\n' >"$tree/.gitignore"
mkdir -p "$tree/build" "$tree/src"
echo kept >"$tree/src/a.cpp"
git -C "$tree" add -A
git -C "$tree" -c user.name=t -c user.email=t@t commit -qm start
echo mine >"$tree/notes.txt"  # the developer's own, there before the run

fail() { echo "FAILED: $*"; exit 1; }
before=$("$check" "$tree")
[ "$before" = "notes.txt" ] || fail "the list before the run: '$before'"

echo pdf >"$tree/build/out.pdf"  # under the build folder: fine
out=$("$check" "$tree" <(printf '%s\n' "$before")) || fail "a clean run failed: $out"

mkdir -p "$tree/reports"
echo pdf >"$tree/reports/planted.pdf"
if out=$("$check" "$tree" <(printf '%s\n' "$before")); then
  fail "a planted file passed: $out"
fi
grep -qx "reports/planted.pdf" <<<"$out" || fail "the planted file is not named: $out"
grep -q "notes.txt" <<<"$out" && fail "a file from before the run was blamed: $out"
echo "check-untracked: passed"
