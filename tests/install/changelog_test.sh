#!/usr/bin/env bash
# tools/news_to_changelog.sh: NEWS.md as a Debian changelog that dpkg-parsechangelog reads,
# newest release first; a NEWS.md whose newest release is not the project's version, or that
# is not in the form, stops the build with the line named.
# Usage: changelog_test.sh SOURCE_DIR
set -euo pipefail
export LC_ALL=C.UTF-8
script=$1/tools/news_to_changelog.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cat >"$tmp/good.md" <<'NEWS'
# news

Anything before the first release is the file's own text.

## 1.1 (2027-01-05)

- A fix, told over
  two lines.
- ぽてりん in Japanese.

## 1.0 (2026-12-22)

- First.
NEWS
printf '## 1.0 2026-12-22\n\n- First.\n' >"$tmp/heading.md"
printf '## 1.0 (2026-12-22)\n\nFirst, not an item.\n' >"$tmp/prose.md"
printf '# news, and no release yet\n' >"$tmp/empty.md"

# file | version | status | what the output (changelog or message) must hold
rows=(
  "good.md|1.1|0|poterin (1.1) unstable; urgency=medium"
  "good.md|1.1|0|    two lines."
  "good.md|1.1|0| -- M <m@example.org>  Tue, 05 Jan 2027 00:00:00 +0000"
  "good.md|1.0|4|the newest release is 1.1, but the project is version 1.0"
  "heading.md|1.0|3|heading.md:1: a release heading is"
  "prose.md|1.0|5|prose.md:3:"
  "empty.md|1.0|6|no release in"
)
for row in "${rows[@]}"; do
  IFS='|' read -r file version expected text <<<"$row"
  rm -f "$tmp/changelog"
  status=0
  bash "$script" "$tmp/$file" poterin "$version" "M <m@example.org>" "$tmp/changelog" 2>"$tmp/err" || status=$?
  ((status == expected)) || { fail "$file as $version: status $status, not $expected ($(cat "$tmp/err"))"; continue; }
  if ((status == 0)); then
    grep -qxF -- "$text" "$tmp/changelog" || fail "$file: the changelog has no line '$text'"
  else
    grep -qF -- "$text" "$tmp/err" || fail "$file as $version: the message lacks '$text': $(cat "$tmp/err")"
    [[ ! -e $tmp/changelog ]] || fail "$file as $version: a changelog was written anyway"
  fi
done

# Both entries, in order, as Debian's own parser reads them.
bash "$script" "$tmp/good.md" poterin 1.1 "M <m@example.org>" "$tmp/changelog"
if command -v dpkg-parsechangelog >/dev/null; then
  versions=$(dpkg-parsechangelog -l "$tmp/changelog" --format rfc822 --all | sed -n 's/^Version: //p' | paste -sd' ' -)
  [[ $versions == "1.1 1.0" ]] || fail "dpkg-parsechangelog reads versions '$versions'"
fi
((failures == 0)) || { echo "$failures check(s) failed" >&2; exit 1; }
echo "all checks hold"
