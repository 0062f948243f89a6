#!/usr/bin/env bash
# Writes NEWS.md as a Debian changelog, for the package's /usr/share/doc/poterin/changelog.gz:
#   news_to_changelog.sh NEWS.md PACKAGE VERSION "NAME <MAIL>" OUT
# Each "## VERSION (YYYY-MM-DD)" heading opens an entry, each "- " item becomes a "* " one
# (its indented continuation lines follow it). Fails when the newest release in NEWS.md is not
# VERSION, so a version bump cannot go out without its news.
set -euo pipefail
news=$1 package=$2 version=$3 maintainer=$4 out=$5

tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
status=0
awk -v package="$package" -v version="$version" -v maintainer="$maintainer" '
  function close_entry() {
    if (open) printf "\n -- %s  %s\n", maintainer, stamp
    open = 0
  }
  /^## / {
    if (!match($0, /^## [0-9A-Za-z.+~-]+ \([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\)$/)) {
      printf "%s:%d: a release heading is \"## VERSION (YYYY-MM-DD)\", not \"%s\"\n", FILENAME, FNR, $0 > "/dev/stderr"
      failed = 3
      exit failed
    }
    close_entry()
    split($0, part, /[ ()]+/)
    if (!releases++ && part[2] != version) {
      printf "%s:%d: the newest release is %s, but the project is version %s\n", FILENAME, FNR, part[2], version > "/dev/stderr"
      failed = 4
      exit failed
    }
    cmd = "date -u -R -d " part[3]
    cmd | getline stamp
    close(cmd)
    if (releases > 1) print ""
    printf "%s (%s) unstable; urgency=medium\n\n", package, part[2]
    open = 1
    next
  }
  open && /^- / { printf "  * %s\n", substr($0, 3); next }
  open && /^  +[^ ]/ { sub(/^ +/, ""); printf "    %s\n", $0; next }
  open && /^$/ { next }
  open {
    printf "%s:%d: inside a release only \"- \" items and their indented lines may stand\n", FILENAME, FNR > "/dev/stderr"
    failed = 5
    exit failed
  }
  END {
    # An exit above comes through here too.
    if (failed) exit failed
    close_entry()
    if (!releases) { print "no release in " FILENAME > "/dev/stderr"; exit 6 }
  }
' "$news" >"$tmp" || status=$?
((status == 0)) || exit "$status"
mv "$tmp" "$out"
trap - EXIT
