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
cp "$examples/systemd/vuno.service" "$examples/systemd/vuno.timer" \
  "$examples/systemd/vuno-monthly.service" "$examples/systemd/vuno-monthly.timer" "$tmp/" || exit 1
sed -i "s|^ExecStart=/usr/bin/vuno|ExecStart=$vuno|" "$tmp/vuno.service"
grep -q "^ExecStart=$vuno" "$tmp/vuno.service" || { echo "vuno.service has no ExecStart=/usr/bin/vuno"; exit 1; }
# Every complaint counts: verify ends with 0 after some of them.
if ! out=$(systemd-analyze verify --man=no "$tmp/vuno.service" "$tmp/vuno.timer" \
  "$tmp/vuno-monthly.service" "$tmp/vuno-monthly.timer" 2>&1) || [ -n "$out" ]; then
  printf '%s\n' "$out"
  echo "the unit files do not verify"
  exit 1
fi
for key in ProtectSystem=strict ReadWritePaths= NoNewPrivileges=yes User= WorkingDirectory=; do
  grep -q "^$key" "$tmp/vuno.service" || { echo "vuno.service lacks $key"; exit 1; }
done
# The monthly run's command line, as systemd hands it to the shell ("%%" is "%",
# "$$" is "$"), must name the whole month before this one, and the vuno just built
# must take it: it is run in the scratch folder, its reports written there.
line=$(sed -n 's/^ExecStart=\/bin\/sh -c //p' "$tmp/vuno-monthly.service" | sed "s/%%/%/g; s/[$][$]/\$/g; s/^'//; s/'\$//")
[ -n "$line" ] || { echo "vuno-monthly.service has no ExecStart=/bin/sh -c line"; exit 1; }
shown=$(sh -c "$(printf '%s' "$line" | sed 's|exec /usr/bin/vuno|echo|')")
printf '%s\n' "$shown" | grep -Eq -- '^--since [0-9]{4}-[0-9]{2}-01 --until [0-9]{4}-[0-9]{2}-(28|29|30|31) --html ' ||
  { echo "the monthly run's switches are not last month: $shown"; exit 1; }
mkdir "$tmp/board" && : > "$tmp/board/liste.lst"
(cd "$tmp/board" && sh -c "$(printf '%s' "$line" | sed "s|exec /usr/bin/vuno|exec $vuno|; s|/var/www/html/bbs/|$tmp/board/|g")" >/dev/null 2>&1) ||
  { echo "vuno does not take the monthly run's switches"; exit 1; }
[ -s "$tmp/board/month.html" ] && [ -s "$tmp/board/month.json" ] || { echo "the monthly run wrote no page"; exit 1; }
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
