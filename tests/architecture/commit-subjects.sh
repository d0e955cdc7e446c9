#!/usr/bin/env bash
# Every commit subject since FIRST fits 72 characters, so `git log --oneline` and mail readers
# show it whole. Commits before FIRST are history and stay as they were written. Skipped (77)
# outside a git checkout, such as an unpacked source archive.
set -euo pipefail
root=$1
first=$2
git -C "$root" rev-parse --git-dir >/dev/null 2>&1 || exit 77
git -C "$root" cat-file -e "$first^{commit}" 2>/dev/null || exit 77
long=$(git -C "$root" log --format=%s "$first..HEAD" | awk 'length($0) > 72')
if [ -n "$long" ]; then
  echo "commit subjects over 72 characters:"
  echo "$long"
  exit 1
fi
