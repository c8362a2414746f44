#!/bin/sh
# Checks manual pages with mandoc's linter, or with man's groff warnings where
# mandoc is missing; any message at all fails. Exits 77 (skipped) when
# neither tool is installed.
# usage: lint_man_pages.sh page...

if command -v mandoc > /dev/null 2>&1; then
  out=$(mandoc -T lint "$@" 2>&1)
  status=$?
elif command -v man > /dev/null 2>&1; then
  out=$(for page in "$@"; do man --warnings -E UTF-8 -l "$page" 2>&1 > /dev/null; done)
  status=0
else
  echo "neither mandoc nor man is installed; manual pages not checked"
  exit 77
fi
if [ "$status" -ne 0 ] || [ -n "$out" ]; then
  printf '%s\n' "$out"
  echo "manual pages have lint messages"
  exit 1
fi
echo "manual pages lint-clean: $*"
