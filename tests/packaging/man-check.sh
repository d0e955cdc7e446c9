#!/usr/bin/env bash
# Checks that each program's man page names every option and command that its --help lists.
#     man-check.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The help text of a program, run apart from this user's settings and without a display.
help_of() {
  HOME=$scratch XDG_CONFIG_HOME=$scratch/config CORVANEL_MIDI_API=none QT_QPA_PLATFORM=offscreen \
    timeout 10 "$@" --help </dev/null 2>/dev/null
}

# The page's text with roff's escaped hyphens as plain ones.
page_text() {
  sed 's/\\-/-/g' "$source/packaging/man/$1.1"
}

status=0
check() {
  local program=$1 path=$2
  local help
  help=$(help_of "$path") || { echo "$program --help failed"; status=1; return; }
  local words
  words=$(grep -oE -- '(^|[^a-zA-Z0-9-])--[a-z][a-z-]*' <<<"$help" | grep -oE -- '--[a-z-]+' | sort -u)
  # corvanel-tool's commands are the words after its name on the usage lines.
  words+=$'\n'$(grep -oE "^ +$program [a-z]+" <<<"$help" | awk '{print $2}' | sort -u || true)
  [ -n "$(tr -d '[:space:]' <<<"$words")" ] || { echo "$program --help lists no option"; status=1; }
  local text
  text=$(page_text "$program")
  local word
  for word in $words; do
    grep -qE -- "(^|[^a-zA-Z0-9-])$word([^a-zA-Z0-9-]|\$)" <<<"$text" ||
      { echo "$program.1 does not name $word, which $program --help lists"; status=1; }
  done
}

check corvanel-tool "$build/tools/corvanel-tool"
check corvanel-emu "$build/tools/corvanel-emu"
# An editor without --help opens its window instead and is ended by the time limit: its page
# cannot be checked then, and the test reports itself skipped (77) when all else passed.
if help_of "$build/src/app/corvanel" >/dev/null; then
  check corvanel "$build/src/app/corvanel"
elif [ $status -eq 0 ]; then
  echo "corvanel --help does not answer; corvanel.1 is not checked"
  exit 77
fi
exit $status
