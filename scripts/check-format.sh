#!/usr/bin/env bash
# Fails when a C++ source of the project does not match .clang-format, naming each file that differs
# and showing what clang-format would change in the first. `scripts/check-format.sh --fix` rewrites
# them instead.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi

# The project's own sources, new ones included; Lua's sources are fetched into the user's cache,
# never into the tree.
list_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- '*.h' '*.cpp'
  else
    find Engine Tests Bench Fuzz tools -type f \( -name '*.h' -o -name '*.cpp' \) -print0
  fi
}

jobs=$(nproc 2>/dev/null || echo 2)
if [ "${1:-}" = "--fix" ]; then
  list_sources | xargs -0 -r -P "$jobs" -n 40 clang-format -i
  exit 0
fi

# Each batch of files writes its findings to a file of its own, so that parallel checks do not mix
# their lines; a finding starts with "<file>:<line>:<column>: error:".
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
list_sources | xargs -0 -r -P "$jobs" -n 40 sh -c \
  'clang-format --dry-run --Werror "$@" 2>"$(mktemp -p "$0")" >/dev/null || true' "$reports"
unformatted=$(cat "$reports"/* | sed -n 's/^\([^ :][^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
  echo "$unformatted" | sed 's/^/check-format: not formatted: /' >&2
  first=$(echo "$unformatted" | head -n 1)
  clang-format "$first" | diff -u "$first" - | head -n 30 >&2 || true
  echo "check-format: run scripts/check-format.sh --fix" >&2
  exit 1
fi
