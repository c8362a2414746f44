#!/bin/sh
# Runs vuno-areas on the sample configurations in testdata/ and compares what
# it prints with the expected area lists, under every POSIX shell found here.
# usage: test_vuno_areas.sh <path of vuno-areas> <testdata folder>

script=$1
data=$2
failures=0
passes=0

check() {   # name, expected file, actual file, expected status, actual status
  if [ "$4" != "$5" ]; then
    printf 'FAIL %s: exit status %s, expected %s\n' "$1" "$5" "$4"
    failures=$((failures + 1))
  elif ! diff "$2" "$3" > /dev/null; then
    printf 'FAIL %s: output differs\n' "$1"
    diff "$2" "$3"
    failures=$((failures + 1))
  else
    passes=$((passes + 1))
  fi
}

tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
: > "$tmp/empty"

shells='sh'
for candidate in dash bash busybox; do
  command -v "$candidate" > /dev/null 2>&1 && shells="$shells $candidate"
done

for shell in $shells; do
  run="$shell"
  [ "$shell" = busybox ] && run="busybox sh"
  [ "$shell" = bash ] && run="bash --posix"

  # The include is found beside the including file, whatever the current
  # directory is.
  (cd "$tmp" && $run "$script" "$data/husky/config") > "$tmp/out" 2> "$tmp/err"
  check "$shell husky" "$data/husky/expected" "$tmp/out" 0 $?
  grep -q 'var.path: holds a fidoconfig variable' "$tmp/err" ||
    { printf 'FAIL %s husky: no warning for the variable path\n' "$shell"; failures=$((failures + 1)); }

  (cd "$data/husky" && FIDOCONFIG=config $run "$script") > "$tmp/out" 2> /dev/null
  check "$shell husky via FIDOCONFIG" "$data/husky/expected" "$tmp/out" 0 $?

  $run "$script" -s "$data/squish/squish.cfg" > "$tmp/out" 2> "$tmp/err"
  check "$shell squish" "$data/squish/expected" "$tmp/out" 0 $?

  $run "$script" -s - < "$data/squish/squish.cfg" > "$tmp/out" 2> "$tmp/err"
  check "$shell squish from standard input" "$data/squish/expected" "$tmp/out" 0 $?

  # A file that cannot be read is reported; the others are still listed.
  $run "$script" -s "$tmp/missing.cfg" "$data/squish/squish.cfg" > "$tmp/out" 2> "$tmp/err"
  check "$shell missing file" "$data/squish/expected" "$tmp/out" 1 $?
  grep -q 'missing.cfg: cannot be read' "$tmp/err" ||
    { printf 'FAIL %s missing file: no message\n' "$shell"; failures=$((failures + 1)); }

  $run "$script" -x > "$tmp/out" 2> /dev/null
  check "$shell unknown option" "$tmp/empty" "$tmp/out" 2 $?

  # An include of itself ends at the depth limit instead of looping.
  printf 'include %s\nEchoArea A /a -b Squish\n' "$tmp/self.cfg" > "$tmp/self.cfg"
  printf '/a\n' > "$tmp/self.expected"
  $run "$script" "$tmp/self.cfg" > "$tmp/out" 2> /dev/null
  check "$shell recursive include" "$tmp/self.expected" "$tmp/out" 1 $?
done

printf '%d passed, %d failed\n' "$passes" "$failures"
[ "$failures" -eq 0 ]
