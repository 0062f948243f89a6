#!/usr/bin/env bash
# Installs a built tree the ways a player would and checks what lands where:
#   prefix    cmake --install into a prefix (and a DESTDIR): programs in bin/, page, manual
#             pages, changelog, copyright, menu entry, metainfo (its screenshot the lab's own),
#             icons, completion
#   launcher  the menu's launcher, with a stand-in game that reports the directory it runs in
#   deb       cpack -G DEB: the package's fields, files and paths (programs in /usr/games),
#             and lintian on it when lintian is installed
# Usage: install_test.sh CASE BUILD_DIR SOURCE_DIR CMAKE CPACK VERSION
# Exits 0 when every check holds, 77 when the case cannot run here (no dpkg-deb), 1 otherwise.
set -euo pipefail
# The page's name is Japanese: in the C locale CPack cannot archive it and tar lists it escaped.
export LC_ALL=C.UTF-8

case_name=$1 build=$2 source=$3 cmake=$4 cpack=$5 version=$6
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
note() { echo "note: $*"; }

# Installs the build into prefix $1 (extra environment before the call, e.g. DESTDIR).
install_into() {
  "$cmake" --install "$build" --prefix "$1" >"$tmp/install.log" 2>&1 || {
    cat "$tmp/install.log" >&2
    fail "cmake --install --prefix $1 failed"
    exit 1
  }
}

# Width and height of PNG file $1 as "W H", from its IHDR; nothing when it is no PNG.
png_size() {
  local head
  head=$(od -An -tx1 -N24 -v "$1" | tr -d ' \n')
  [[ ${head:0:16} == 89504e470d0a1a0a && ${head:24:8} == 49484452 ]] || return 0
  echo "$((16#${head:32:8})) $((16#${head:40:8}))"
}

# The value of key $2 in desktop file $1 (first [Desktop Entry] group only).
desktop_value() {
  awk -v key="$2" '
    /^\[/ { group = $0; next }
    group == "[Desktop Entry]" && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
  ' "$1"
}

# Checks the menu entry $1 of an install whose prefix, as the system sees it, is $2.
check_desktop_entry() {
  local file=$1 prefix=$2 expected_exec value
  [[ -f $file ]] || { fail "no menu entry $file"; return; }
  local -a rows=(
    "Type|Application"
    "Name|ぽてりん"
    "Name[en]|poterin"
    "Icon|poterin"
    "Terminal|false"
  )
  local row
  for row in "${rows[@]}"; do
    value=$(desktop_value "$file" "${row%%|*}")
    [[ $value == "${row#*|}" ]] || fail "menu entry: ${row%%|*}='$value', expected '${row#*|}'"
  done
  [[ $(desktop_value "$file" Categories) == Game\;* ]] || fail "menu entry: Categories does not start with Game;"
  [[ -n $(desktop_value "$file" Comment) ]] || fail "menu entry: no Comment"
  [[ -n $(desktop_value "$file" "Comment[en]") ]] || fail "menu entry: no Comment[en]"
  [[ $(desktop_value "$file" Comment) == *[^[:ascii:]]* ]] || fail "menu entry: Comment is not in Japanese"
  # A space in the path must come quoted, or the menu would run a program named after its half.
  expected_exec="$prefix/libexec/poterin/poterin-menu"
  [[ $expected_exec == *' '* ]] && expected_exec="\"$expected_exec\""
  value=$(desktop_value "$file" Exec)
  [[ $value == "$expected_exec" ]] || fail "menu entry: Exec=$value, expected $expected_exec"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$file" || fail "desktop-file-validate rejects $file"
  else
    note "desktop-file-validate (Debian: desktop-file-utils) is not installed; checked the keys only"
  fi
}

# Checks the icons under hicolor directory $1.
check_icons() {
  local hicolor=$1 size file
  local svg=$hicolor/scalable/apps/poterin.svg
  [[ -f $svg ]] || fail "no icon $svg"
  # Every size but the one drawn on its own (16) is that SVG as librsvg, the desktop's own SVG
  # renderer, draws it: to the pixel, but for rounding where a square covers a pixel in part.
  if [[ -f $svg ]] && command -v rsvg-convert >/dev/null && command -v compare >/dev/null; then
    for size in 32 48 64 128 256; do
      file="$hicolor/${size}x${size}/apps/poterin.png"
      [[ -f $file ]] || continue
      rsvg-convert -w "$size" -h "$size" "$svg" -o "$tmp/rendered.png" || { fail "rsvg-convert cannot draw $svg"; break; }
      diff=$(compare -fuzz 1% -metric AE "$tmp/rendered.png" "$file" null: 2>&1) || true
      [[ $diff == 0 ]] || fail "icon $size is not the SVG drawn at $size ($diff pixels differ)"
    done
  elif [[ -f $svg ]]; then
    note "rsvg-convert (Debian: librsvg2-bin) or ImageMagick is not installed; the SVG is not drawn"
  fi
  for size in 16 32 48 64 128 256; do
    file="$hicolor/${size}x${size}/apps/poterin.png"
    [[ -f $file ]] || { fail "no icon $file"; continue; }
    [[ $(png_size "$file") == "$size $size" ]] || fail "icon $file is '$(png_size "$file")', not a $size x $size PNG"
  done
  if ! command -v convert >/dev/null || ! command -v compare >/dev/null; then
    note "ImageMagick is not installed; icon pixels not checked"
    return
  fi
  # Crisp: each size that is a whole multiple of the drawing is it with every pixel repeated.
  local -a rows=("256|32" "128|32" "64|32")
  local row big small diff
  for row in "${rows[@]}"; do
    big="$hicolor/${row%|*}x${row%|*}/apps/poterin.png"
    small="$hicolor/${row#*|}x${row#*|}/apps/poterin.png"
    [[ -f $big && -f $small ]] || continue
    convert "$small" -scale "${row%|*}x${row%|*}" "$tmp/repeated.png"
    diff=$(compare -metric AE "$tmp/repeated.png" "$big" null: 2>&1) || true
    [[ $diff == 0 ]] || fail "icon ${row%|*} is not icon ${row#*|} with whole pixels repeated ($diff pixels differ)"
  done
  for size in 16 32 256; do
    file="$hicolor/${size}x${size}/apps/poterin.png"
    [[ -f $file ]] || continue
    local corner centre
    corner=$(convert "$file" -format '%[fx:int(255*p{0,0}.a)]' info:)
    centre=$(convert "$file" -format '%[fx:int(255*p{'$((size / 2))','$((size * 3 / 4))'}.r)],%[fx:int(255*p{'$((size / 2))','$((size * 3 / 4))'}.g)],%[fx:int(255*p{'$((size / 2))','$((size * 3 / 4))'}.b)],%[fx:int(255*p{'$((size / 2))','$((size * 3 / 4))'}.a)]' info:)
    [[ $corner == 0 ]] || fail "icon $size: the corner is not transparent (alpha $corner)"
    [[ $centre == 255,255,0,255 ]] || fail "icon $size: below the eyes is not opaque yellow ($centre)"
  done
}

# Checks the instructions page and its pictures under doc directory $1.
check_page() {
  local doc=$1 src
  [[ -f "$doc/取り説.htm" ]] || { fail "no page $doc/取り説.htm"; return; }
  cmp -s "$source/取り説.htm" "$doc/取り説.htm" || fail "the installed page differs from the source"
  while read -r src; do
    if [[ -f "$source/$src" ]]; then
      cmp -s "$source/$src" "$doc/$src" || fail "the page's picture $src is not installed beside it"
    else
      note "the page shows $src, which the source tree does not hold yet"
    fi
  done < <(grep -o 'src="[^"]*"' "$source/取り説.htm" | sed 's/^src="//; s/"$//')
}

# Checks the manual pages, changelog and copyright of an install under root $1.
check_documents() {
  local root=$1 page
  for page in man6/poterin.6 man1/poterin-lab.1; do
    local file="$root/share/man/$page.gz"
    [[ -f $file ]] || { fail "no manual page $file"; continue; }
    gzip -t "$file" || fail "$file is not gzip"
    # man -l: as a reader opens it; its warnings are groff's complaints about the page.
    if command -v man >/dev/null; then
      local text
      text=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>"$tmp/man.err") || fail "man -l $file failed"
      [[ ! -s "$tmp/man.err" ]] || fail "man -l $file warns: $(head -3 "$tmp/man.err")"
      [[ $text == *NAME* && $text == *SYNOPSIS* && $text == *DESCRIPTION* ]] || fail "$file lacks NAME, SYNOPSIS or DESCRIPTION"
      [[ $text != *@POTERIN_* ]] || fail "$file holds an unreplaced @...@"
    fi
  done
  local doc="$root/share/doc/poterin"
  [[ -f $doc/copyright ]] || fail "no $doc/copyright"
  if [[ -f $doc/copyright ]]; then
    head -n1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
      fail "the copyright file is not in the machine-readable format"
    grep -q '^License: Expat$' "$doc/copyright" || fail "the copyright file names no Expat (MIT) licence"
    grep -q 'IPA Font License' "$doc/copyright" || fail "the copyright file does not name the IPA font's licence"
    ! grep -q '@POTERIN' "$doc/copyright" || fail "the copyright file holds an unreplaced @...@"
  fi
  [[ -f $doc/changelog.gz ]] || fail "no $doc/changelog.gz"
  if [[ -f $doc/changelog.gz ]] && command -v dpkg-parsechangelog >/dev/null; then
    gzip -dc "$doc/changelog.gz" >"$tmp/changelog"
    [[ $(dpkg-parsechangelog -l "$tmp/changelog" -S Version) == "$version" ]] ||
      fail "the changelog's newest entry is not version $version"
  fi
}

# Checks the metainfo of an install under root $1.
check_metainfo() {
  local root=$1 files
  files=("$root"/share/metainfo/*.metainfo.xml)
  [[ ${#files[@]} == 1 && -f ${files[0]} ]] || { fail "not one metainfo file in $root/share/metainfo"; return; }
  local id
  id=$(basename "${files[0]}" .metainfo.xml)
  grep -qF "<id>$id</id>" "${files[0]}" || fail "the metainfo's id is not its file name $id"
  grep -qF '<launchable type="desktop-id">poterin.desktop</launchable>' "${files[0]}" ||
    fail "the metainfo does not launch poterin.desktop"
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "${files[0]}" >"$tmp/appstream.log" 2>&1 ||
      fail "appstreamcli validate rejects ${files[0]}: $(grep -E '^[EW]:' "$tmp/appstream.log" | head -3)"
  else
    note "appstreamcli (Debian: appstream) is not installed; metainfo not validated"
  fi
  [[ -f $root/share/bash-completion/completions/poterin-lab ]] || fail "no bash completion for poterin-lab"
}

# Checks a whole install laid out under root $1 for the prefix $2 the system sees, with the
# programs in $3 (bin or games).
check_install() {
  local root=$1 prefix=$2 programs=${3:-bin} program
  for program in "$programs/poterin" "$programs/poterin-lab" libexec/poterin/poterin-menu; do
    [[ -f "$root/$program" && -x "$root/$program" ]] || fail "$program is not an executable file"
  done
  local launcher="$root/libexec/poterin/poterin-menu"
  if [[ -f $launcher ]]; then
    [[ $(head -n1 "$launcher") == '#!/bin/sh' ]] || fail "the launcher is not a sh script"
    sh -n "$launcher" || fail "the launcher does not parse as sh"
    grep -qxF "game='$prefix/$programs/poterin'" "$launcher" || fail "the launcher does not start $prefix/$programs/poterin"
  fi
  [[ ! -e $root/$([[ $programs == bin ]] && echo games || echo bin) ]] || fail "programs in both bin/ and games/"
  check_desktop_entry "$root/share/applications/poterin.desktop" "$prefix"
  check_icons "$root/share/icons/hicolor"
  check_page "$root/share/doc/poterin"
  check_documents "$root"
  check_metainfo "$root"
}

case_prefix() {
  local prefix="$tmp/pre fix"
  install_into "$prefix"
  check_install "$prefix" "$prefix"
  # Staged for packaging: the files go under DESTDIR, the paths inside them name the prefix.
  DESTDIR="$tmp/stage" install_into /opt/poterin
  check_install "$tmp/stage/opt/poterin" /opt/poterin
  check_screenshot
}

# The metainfo's screenshot: a picture of the tree that the lab makes, as it makes it now, so
# that software centres show the game as it is.
check_screenshot() {
  local metainfo url shot
  metainfo=$(ls "$build"/install/doc/*.metainfo.xml)
  url=$(sed -n 's|.*<image[^>]*>\(.*\)</image>.*|\1|p' "$metainfo")
  shot=${url##*/manual/}
  [[ $url == https://*/manual/* && -f "$source/manual/$shot" ]] ||
    { fail "the metainfo's screenshot $url is not one of the tree's manual/ pictures"; return; }
  [[ $shot == running.png ]] || { note "screenshot $shot: not checked against the lab"; return; }
  mkdir -p "$tmp/shot"
  (cd "$tmp/shot" && "$build/poterin-lab" run "$source/tests/lab/scripts/full_game.txt" \
     --shot "400:$tmp/shot/running.png" >/dev/null) || { fail "the lab could not make the screenshot"; return; }
  cmp -s "$tmp/shot/running.png" "$source/manual/running.png" ||
    fail "manual/running.png is not what the lab makes now: run tools/make_manual_shots.sh"
}

case_launcher() {
  local prefix="$tmp/pre fix"
  install_into "$prefix"
  # The menu runs what Exec says; our prefix has a space, so Exec holds it in double quotes.
  local launcher
  launcher=$(desktop_value "$prefix/share/applications/poterin.desktop" Exec)
  launcher=${launcher#\"}
  launcher=${launcher%\"}
  [[ -x $launcher ]] || { fail "Exec names '$launcher', which is not executable"; exit 1; }
  # The stand-in game says where it was started and with what.
  cat >"$prefix/bin/poterin" <<'STUB'
#!/bin/sh
pwd -P
echo "args: $#"
STUB
  chmod +x "$prefix/bin/poterin"

  local home="$tmp/home of player"
  local odd="$tmp/odd \$(touch pwned) * ;'\" dir"
  mkdir -p "$home" "$tmp/elsewhere"
  # label | XDG_DATA_HOME ("-" unset) | expected data directory
  local -a rows=(
    "unset XDG_DATA_HOME|-|$home/.local/share/poterin"
    "empty XDG_DATA_HOME|<empty>|$home/.local/share/poterin"
    "relative XDG_DATA_HOME is ignored|data|$home/.local/share/poterin"
    "absolute XDG_DATA_HOME with a space|$tmp/xdg data|$tmp/xdg data/poterin"
    "XDG_DATA_HOME with shell characters|$odd|$odd/poterin"
    "data directory there already|$tmp/xdg data|$tmp/xdg data/poterin"
  )
  local row label xdg expected out status
  local -a environment
  for row in "${rows[@]}"; do
    IFS='|' read -r label xdg expected <<<"$row"
    environment=(env -i "PATH=/usr/bin:/bin" "HOME=$home")
    case $xdg in
      -) ;;
      '<empty>') environment+=("XDG_DATA_HOME=") ;;
      *) environment+=("XDG_DATA_HOME=$xdg") ;;
    esac
    status=0
    out=$(cd "$tmp/elsewhere" && "${environment[@]}" "$launcher" 2>"$tmp/stderr") || status=$?
    if ((status != 0)); then
      fail "$label: the launcher failed ($status): $(cat "$tmp/stderr")"
      continue
    fi
    if [[ ! -d $expected ]]; then
      fail "$label: $expected was not created"
      continue
    fi
    [[ $out == "$(cd "$expected" && pwd -P)"$'\n'"args: 0" ]] || fail "$label: the game ran as '$out', expected in $expected"
    [[ $(stat -c %a "$expected") == 700 ]] || fail "$label: $expected has mode $(stat -c %a "$expected"), not 700"
  done
  [[ ! -e "$tmp/elsewhere/data" ]] || fail "a relative XDG_DATA_HOME was used from the current directory"
  [[ ! -e "$tmp/elsewhere/pwned" && ! -e "$tmp/pwned" ]] || fail "the launcher ran a command from XDG_DATA_HOME"

  # A score file already there is the player's: the launcher leaves it alone.
  printf 'scores' >"$tmp/xdg data/poterin/seiseki.sco"
  (cd "$tmp/elsewhere" && env -i "PATH=/usr/bin:/bin" "HOME=$home" "XDG_DATA_HOME=$tmp/xdg data" "$launcher" >/dev/null) ||
    fail "the launcher failed with a score file present"
  [[ $(cat "$tmp/xdg data/poterin/seiseki.sco") == scores ]] || fail "the launcher touched seiseki.sco"

  # Nowhere to go: a message, a failure, and no game.
  local -a refusals=(
    "no HOME and no XDG_DATA_HOME|env -i PATH=/usr/bin:/bin"
    "empty HOME and a relative XDG_DATA_HOME|env -i PATH=/usr/bin:/bin HOME= XDG_DATA_HOME=data"
    "the data directory is a file|env -i PATH=/usr/bin:/bin HOME=$tmp/blocked"
  )
  mkdir -p "$tmp/blocked/.local/share"
  : >"$tmp/blocked/.local/share/poterin"
  local command
  for row in "${refusals[@]}"; do
    IFS='|' read -r label command <<<"$row"
    status=0
    # shellcheck disable=SC2086  # the environment row is split into words on purpose
    out=$(cd "$tmp/elsewhere" && $command "$launcher" 2>"$tmp/stderr") || status=$?
    ((status != 0)) || fail "$label: the launcher succeeded"
    [[ -z $out ]] || fail "$label: the game was started ($out)"
    [[ -s "$tmp/stderr" ]] || fail "$label: no message"
  done
}

case_deb() {
  if ! command -v dpkg-deb >/dev/null; then
    echo "dpkg-deb is not installed: no .deb to check"
    exit 77
  fi
  mkdir -p "$tmp/package"
  (cd "$tmp/package" && "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/package") >"$tmp/cpack.log" 2>&1 || {
    cat "$tmp/cpack.log" >&2
    fail "cpack -G DEB failed"
    exit 1
  }
  local -a debs=("$tmp/package"/*.deb)
  [[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { fail "cpack made ${#debs[@]} packages"; exit 1; }
  local deb=${debs[0]}
  [[ $(basename "$deb") == "poterin_${version}_"*.deb ]] || fail "package file $(basename "$deb")"

  local -a fields=("Package|poterin" "Version|$version" "Section|games" "Suggests|gnuplot")
  local row value
  for row in "${fields[@]}"; do
    value=$(dpkg-deb -f "$deb" "${row%%|*}")
    [[ $value == "${row#*|}" ]] || fail "package: ${row%%|*}: '$value', expected '${row#*|}'"
  done
  [[ -n $(dpkg-deb -f "$deb" Maintainer) ]] || fail "package: no Maintainer"
  [[ -n $(dpkg-deb -f "$deb" Description) ]] || fail "package: no Description"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  local dependency
  for dependency in libsdl2-2.0-0 libfreetype6 libfontconfig1 libpng16-16 fonts-ipafont-gothic; do
    [[ ", $depends," == *", $dependency"[\ ,]* ]] || fail "package: Depends lacks $dependency ($depends)"
  done

  dpkg-deb --contents "$deb" | awk '{ print $NF }' >"$tmp/contents"
  local path
  for path in usr/games/poterin usr/games/poterin-lab usr/libexec/poterin/poterin-menu \
              usr/share/applications/poterin.desktop usr/share/doc/poterin/取り説.htm \
              usr/share/doc/poterin/copyright usr/share/doc/poterin/changelog.gz \
              usr/share/man/man6/poterin.6.gz usr/share/man/man1/poterin-lab.1.gz \
              usr/share/bash-completion/completions/poterin-lab \
              usr/share/icons/hicolor/scalable/apps/poterin.svg \
              usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/poterin.png; do
    grep -qxF "./$path" "$tmp/contents" || fail "package: no /$path"
  done
  ! grep -q '^\./usr/local/' "$tmp/contents" || fail "package: files under /usr/local"
  ! grep -q '^\./usr/bin/' "$tmp/contents" || fail "package: programs in /usr/bin rather than /usr/games"

  # The paths inside must be those of the installed system, not of CPack's staging tree.
  dpkg-deb -x "$deb" "$tmp/unpacked"
  check_install "$tmp/unpacked/usr" /usr games

  # As a distribution would take it: no lintian error, warning or even information.
  if command -v lintian >/dev/null; then
    local status=0
    lintian --display-info --fail-on error,warning,info --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1 || status=$?
    case $status in
      0) ;;
      1) fail "lintian: $(grep -E '^[EWI]: ' "$tmp/lintian.log")" ;;
      *) fail "lintian failed ($status): $(tail -3 "$tmp/lintian.log")" ;;
    esac
  else
    note "lintian is not installed; the package is not linted"
  fi
}

case $case_name in
  prefix) case_prefix ;;
  launcher) case_launcher ;;
  deb) case_deb ;;
  *) echo "unknown case $case_name" >&2; exit 2 ;;
esac
((failures == 0)) || { echo "$failures check(s) failed" >&2; exit 1; }
echo "all checks hold"
