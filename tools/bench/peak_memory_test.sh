#!/bin/sh
# The wrapper passes its command's exit status on and writes it with the command's
# wall time, which bench/run takes as the run's time: a time missing or far off
# would put the shell's start back into every figure, or lose the run.
# Usage: peak_memory_test.sh WRAPPER SCRATCH_FILE
wrapper=$1 out=$2
rm -f "$out"
"$wrapper" "$out" sh -c 'sleep 0.2; exit 3'
status=$?
[ "$status" = 3 ] || { echo "exit status $status, not 3"; exit 1; }
read -r resident code anon tables seconds <"$out" || { echo "no figures in $out"; exit 1; }
[ "$code" = 3 ] || { echo "status field $code, not 3"; exit 1; }
awk -v t="$seconds" 'BEGIN { exit !(t >= 0.2 && t < 5) }' ||
  { echo "wall time '$seconds' for a command of 0.2 s"; exit 1; }
[ "$resident" -gt 0 ] || { echo "resident '$resident'"; exit 1; }
echo "ok: ${seconds} s, $resident KiB, anon $anon KiB, tables $tables KiB"
