#!/bin/sh
# Checks that the systemd service and timer of the examples parse, with
# systemd-analyze verify, the service pointed at the vuno just built (verify
# refuses a command that does not exist). Without systemd-analyze the check is
# skipped (exit 77), saying so. The logrotate file is parsed by logrotate's
# debug mode where logrotate is installed.
# usage: check_unit_files.sh <vuno program> <examples folder>

vuno=$1
examples=$2
if ! command -v systemd-analyze >/dev/null 2>&1; then
  echo "systemd-analyze is not installed: the unit files are not checked"
  exit 77
fi
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
cp "$examples/systemd/vuno.service" "$examples/systemd/vuno.timer" "$tmp/" || exit 1
sed -i "s|^ExecStart=/usr/bin/vuno|ExecStart=$vuno|" "$tmp/vuno.service"
grep -q "^ExecStart=$vuno" "$tmp/vuno.service" || { echo "vuno.service has no ExecStart=/usr/bin/vuno"; exit 1; }
# Every complaint counts: verify ends with 0 after some of them.
if ! out=$(systemd-analyze verify --man=no "$tmp/vuno.service" "$tmp/vuno.timer" 2>&1) || [ -n "$out" ]; then
  printf '%s\n' "$out"
  echo "the unit files do not verify"
  exit 1
fi
for key in ProtectSystem=strict ReadWritePaths= NoNewPrivileges=yes User= WorkingDirectory=; do
  grep -q "^$key" "$tmp/vuno.service" || { echo "vuno.service lacks $key"; exit 1; }
done
if command -v logrotate >/dev/null 2>&1; then
  sed "s|/srv/bbs/vuno/VUNO.LOG|$tmp/VUNO.LOG|; s|su bbs bbs|su $(id -un) $(id -gn)|; s|create 0644 bbs bbs|create 0644 $(id -un) $(id -gn)|" \
    "$examples/vuno.logrotate" > "$tmp/vuno.logrotate"
  echo "a line" > "$tmp/VUNO.LOG"
  if ! out=$(logrotate -d -s "$tmp/state" "$tmp/vuno.logrotate" 2>&1) || printf '%s\n' "$out" | grep -qi 'error'; then
    printf '%s\n' "$out"
    echo "vuno.logrotate does not parse"
    exit 1
  fi
fi
grep -v '^#' "$examples/vuno.logrotate" | grep -q copytruncate && { echo "vuno.logrotate copies and cuts"; exit 1; }
echo "unit files ok"
