#!/bin/sh
# Runs vuno twice in a fresh folder on the installed example files and checks
# that the example configuration works as its comments say: the run completes,
# the six last-run lines below StartLog are replaced by the time of the run,
# and every other byte of vuno.cfg stays, so the file does not grow.
# usage: check_example_run.sh <vuno program> <examples folder>

vuno=$1
examples=$2
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
cp "$examples/vuno.cfg" "$examples/liste.lst" "$examples/top.mec" "$examples/bottom.mec" "$tmp/"

fail() {
  echo "$*"
  echo "0 passed, 1 failed"
  exit 1
}

for run in 1 2; do
  (cd "$tmp" && "$vuno" > stdout 2> stderr)
  status=$?
  [ "$status" -eq 0 ] || fail "run $run: exit code $status, expected 0 (the example areas are missing, which is no failure)"
  [ "$(wc -l < "$tmp/vuno.cfg")" -eq "$(wc -l < "$examples/vuno.cfg")" ] ||
    fail "run $run: vuno.cfg changed its number of lines"
  grep -v '^Last' "$tmp/vuno.cfg" > "$tmp/rest.now"
  grep -v '^Last' "$examples/vuno.cfg" > "$tmp/rest.before"
  cmp -s "$tmp/rest.now" "$tmp/rest.before" || fail "run $run: lines other than the last-run block changed"
  block=$(grep -A6 '^StartLog' "$tmp/vuno.cfg" | sed 1d)
  printf '%s\n' "$block" | grep -Eqv '^Last(Day|Mon|Yea|Hou|Min|Sec) [0-9]{2,3}$' &&
    fail "run $run: the block below StartLog is not six last-run lines: $block"
  printf '%s\n' "$block" | grep -q '^LastYea 80$' && fail "run $run: the last-run block was not written back"
  [ -f "$tmp/VUNO.LOG" ] || fail "run $run: no VUNO.LOG (LogFile)"
  [ ! -s "$tmp/user.lst" ] || fail "run $run: user.lst is not empty although no area could be read"
  grep -q 'Total until now =>     0' "$tmp/msg.lst" || fail "run $run: msg.lst lacks its zero total"
done
echo "1 passed, 0 failed"
