#!/bin/sh
# Checks the example vuno.cfg against the way vuno reads it: keys match at
# column 0 and case-sensitively, so exactly the intended lines may begin with
# a key, the six last-run lines must follow the StartLog line, and the last
# line must end with a line end or it is not read.
# usage: check_example_config.sh vuno.cfg

cfg=$1
keys='SetAuto|NoTone|StopOnError|MaxUser |Address |EchoArea |MecFile|MecBestCount |LogFile |NoDispUser |BestCount |StartLog|LastDay |LastMon |LastYea |LastHou |LastMin |LastSec '
expected='SetAuto
MecFile
MecBestCount 10
BestCount 50
LogFile VUNO.LOG
StartLog
LastDay 01
LastMon 01
LastYea 80
LastHou 23
LastMin 59
LastSec 29'

status=0
actual=$(grep -E "^($keys)" "$cfg")
if [ "$actual" != "$expected" ]; then
  echo "lines that vuno reads as settings differ from the intended ones:"
  printf '%s\n' "$actual"
  status=1
fi
block=$(grep -A6 '^StartLog' "$cfg" | sed 1d | cut -c1-8 | tr '\n' ',')
if [ "$block" != "LastDay ,LastMon ,LastYea ,LastHou ,LastMin ,LastSec ," ]; then
  echo "the six last-run lines do not follow the StartLog line: $block"
  status=1
fi
if [ -n "$(tail -c 1 "$cfg")" ]; then
  echo "the last line has no line end, so vuno would not read it"
  status=1
fi
if LC_ALL=C grep -n "$(printf '\t')" "$cfg"; then
  echo "tabs in the example: a tab after a key is part of its value"
  status=1
fi
if [ "$status" -eq 0 ]; then
  echo "1 passed, 0 failed"
else
  echo "0 passed, 1 failed"
fi
exit $status
