#!/usr/bin/env bash
# Renders each manual page with man -l and fails on any warning of groff or
# man, or on a page without its NAME and SYNOPSIS sections.
#   man_pages_test.sh PAGE...
set -euo pipefail
status=0
for page in "$@"; do
  errors=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=all -E UTF-8 -l "$page" 2>&1 >/dev/null) || {
    echo "$page: man failed"; status=1; }
  if [[ -n "$errors" ]]; then
    echo "$page: warnings:"; echo "$errors"; status=1
  fi
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION "SEE ALSO"; do
    grep -q "^$section\$" <<<"$text" || { echo "$page: no $section section"; status=1; }
  done
done
exit $status
