#!/usr/bin/env bash
# The manual pages in FOLDER (ldrt72.1 and rt72view.1) render with man
# without a warning, and name every message the programs write from a text
# literal and every setting the simulated card reads. SOURCE is the source
# tree, where the programs' text is taken from. Exit status 77: skipped.
set -euo pipefail
folder=$1
source=$2
if ! command -v man >/dev/null || ! command -v groff >/dev/null; then
  echo "SKIPPED: man or groff is not installed; scripts/setup.sh installs man-db and groff-base when run as root"
  exit 77
fi

failed=0
fail() { echo "FAILED: $*"; failed=1; }

# One line per page, blanks run together, ASCII hyphens and quotes.
flat() { LC_ALL=C.UTF-8 MANWIDTH=10000 man -E ascii -l "$1" 2>/dev/null | col -bx | tr -s ' \n' ' '; }

# Text literals that a program writes, as it writes them, blanks run together.
literals() {
  grep -rhoE '(WriteLine|WriteText|FatalError|WriteConsoleLine)\("[^"\\]{3,}"\)' "$@" |
    sed -E 's/^[A-Za-z]+\("(.*)"\)$/\1/' | tr -s ' ' | sed -E 's/^ //; s/ $//' | sort -u
}

for page in ldrt72 rt72view; do
  file=$folder/$page.1
  [ -f "$file" ] || { fail "$file is missing"; continue; }
  warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns about $file: $warnings"
  warnings=$(groff -man -ww -z "$file" 2>&1)
  [ -z "$warnings" ] || fail "groff warns about $file: $warnings"
  text=$(flat "$file")
  for section in NAME SYNOPSIS DESCRIPTION PORTS MESSAGES "EXIT STATUS" "THE SIMULATED CARD" EXAMPLES "SEE ALSO"; do
    [[ $text == *" $section "* ]] || fail "$page(1) has no section $section"
  done
  case $page in
  ldrt72) code=("$source/loader" "$source/common") ;;
  rt72view) code=("$source/viewer") ;;
  esac
  while IFS= read -r message; do
    [[ $text == *"$message"* ]] || fail "$page(1) does not show the message \"$message\""
  done < <(literals "${code[@]}")
done

# Every setting of the simulated card, in the loader's page where they are described.
text=$(flat "$folder/ldrt72.1")
for setting in $(grep -ohE '"RT72SIM_[A-Z_]+"' "$source/simcard/settings.cpp" | tr -d '"' | sort -u); do
  [[ $text == *"$setting "* ]] || fail "ldrt72(1) does not describe $setting"
done

[ $failed = 0 ] && echo "the manual pages in $folder render cleanly and show every message and setting"
exit $failed
