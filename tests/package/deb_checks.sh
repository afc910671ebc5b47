# Checks of the .deb as a file: sourced by check-packages, which sets $deb,
# $version, $repo and $work (the package unpacked in $work/deb), and by
# check-package-command in a clean root for deb_depends (which wants $deb and
# $work). Each function says what is wrong and returns non-zero.

expect_field() {
  local name=$1 expected=$2 got
  got=$(dpkg-deb --field "$deb" "$name")
  if [ "$got" != "$expected" ]; then
    echo "${name}: '${got}', expected '${expected}'"
    return 1
  fi
}

deb_fields() {
  local status=0 description synopsis
  expect_field Package tavori || status=1
  expect_field Version "${version}-1" || status=1
  expect_field Architecture "$(dpkg --print-architecture)" || status=1
  expect_field Maintainer "Tavori developers <tavori@example.org>" || status=1
  expect_field Section utils || status=1
  expect_field Priority optional || status=1
  description=$(dpkg-deb --field "$deb" Description)
  synopsis=$(head -n 1 <<<"$description")
  if [ -z "$synopsis" ] || [ ${#synopsis} -gt 80 ]; then
    echo "synopsis empty or longer than 80 characters: '${synopsis}'"
    status=1
  fi
  if [ "$(wc -l <<<"$description")" -lt 4 ]; then
    echo "long description missing or too short:"
    echo "$description"
    status=1
  fi
  return $status
}

# Package names in a Depends field, alternatives included, versions dropped.
depends_names() {
  sed 's/[,|]/\n/g; s/([^)]*)//g' <<<"$1" | sed 's/^ *//; s/ *$//; /^$/d' | sort -u
}

# The Debian package that holds a library, whichever side of the merged /usr
# dpkg recorded it on.
library_owner() {
  local path=${1#/usr}
  { dpkg -S "$path" || dpkg -S "/usr$path"; } 2>/dev/null | sed 's/:.*//' | head -n 1
}

deb_depends() {
  local depends names soname owner status=0
  depends=$(dpkg-deb --field "$deb" Depends)
  echo "Depends: ${depends}"
  names=$(depends_names "$depends")
  if ! grep -qx 'fonts-wqy-microhei | fonts-noto-cjk' <<<"${depends//, /$'\n'}"; then
    echo "missing the CJK font alternative 'fonts-wqy-microhei | fonts-noto-cjk'"
    status=1
  fi
  # The libraries the program names itself (its NEEDED entries), where the
  # loader finds them on this machine.
  local needed program=$work/deb/usr/bin/tavori
  needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  while read -r soname path; do
    grep -qxF "$soname" <<<"$needed" || continue
    owner=$(library_owner "$path")
    if [ -z "$owner" ]; then
      echo "no installed package holds ${path} (${soname})"
      status=1
    elif ! grep -qx "$owner" <<<"$names"; then
      echo "${soname} comes from ${owner}, which Depends does not name"
      status=1
    fi
  done < <(ldd "$program" | awk '$2 == "=>" {print $1, $3}')
  return $status
}

deb_file_list() {
  local expected listing size status=0
  expected=$(
    echo ./usr/bin/tavori
    echo ./usr/share/applications/org.example.tavori.Tavori.desktop
    echo ./usr/share/doc/tavori/changelog.Debian.gz
    echo ./usr/share/doc/tavori/copyright
    for size in 16 32 48 64 128 256; do
      echo "./usr/share/icons/hicolor/${size}x${size}/apps/tavori.png"
    done
    echo ./usr/share/icons/hicolor/scalable/apps/tavori.svg
    echo ./usr/share/lintian/overrides/tavori
    echo ./usr/share/man/man1/tavori.1.gz
    echo ./usr/share/man/zh_CN/man1/tavori.1.gz
  )
  listing=$(dpkg-deb --contents "$deb")
  if ! diff <(sort <<<"$expected") <(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sort); then
    echo "files differ from the expected list (< expected, > in the package)"
    status=1
  fi
  if awk '$2 != "root/root"' <<<"$listing" | grep .; then
    echo "entries above are not owned by root/root"
    status=1
  fi
  if awk '($1 ~ /^d/ && $1 != "drwxr-xr-x") ||
          ($1 ~ /^-/ && $6 == "./usr/bin/tavori" && $1 != "-rwxr-xr-x") ||
          ($1 ~ /^-/ && $6 != "./usr/bin/tavori" && $1 != "-rw-r--r--")' <<<"$listing" | grep .; then
    echo "entries above have unusual permissions"
    status=1
  fi
  return $status
}

# Width and height from a PNG's header (big-endian, after the 16-byte start).
png_size() {
  od -An -tu1 -j16 -N8 -v "$1" |
    awk '{ printf "%dx%d", (($1*256+$2)*256+$3)*256+$4, (($5*256+$6)*256+$7)*256+$8 }'
}

deb_icons() {
  local size png status=0 drawing
  for size in 16 32 48 64 128 256; do
    png=$work/deb/usr/share/icons/hicolor/${size}x${size}/apps/tavori.png
    if [ "$(od -An -tx1 -N8 "$png" | tr -d ' ')" != 89504e470d0a1a0a ]; then
      echo "${png#"$work"/deb} is not a PNG"
      status=1
    elif [ "$(png_size "$png")" != "${size}x${size}" ]; then
      echo "${png#"$work"/deb} is $(png_size "$png"), expected ${size}x${size}"
      status=1
    fi
  done
  # The drawing the packaging rules name as the icon's one source.
  # shellcheck disable=SC2016  # CMake's ${...}, matched literally
  drawing=$(sed -n 's/^set(TAVORI_ICON_SVG ${PROJECT_SOURCE_DIR}\/\(.*\))$/\1/p' \
    "$repo/packaging/packaging.cmake")
  if ! cmp "$repo/$drawing" "$work/deb/usr/share/icons/hicolor/scalable/apps/tavori.svg"; then
    echo "the scalable icon is not ${drawing}"
    status=1
  fi
  return $status
}

deb_desktop_entry() {
  local entry=$work/deb/usr/share/applications/org.example.tavori.Tavori.desktop line key status=0 complaints
  complaints=$(desktop-file-validate "$entry" 2>&1) || status=1
  if [ -n "$complaints" ]; then
    echo "$complaints"
    status=1
  fi
  for line in 'Type=Application' 'Name=Tavori' 'Exec=tavori' 'Icon=tavori' \
    'Categories=Utility;' 'StartupWMClass=tavori'; do
    grep -qx "$line" "$entry" || { echo "missing: ${line}"; status=1; }
  done
  for key in 'Name\[zh_CN\]' 'Comment\[zh_CN\]'; do
    grep -qP "^${key}=.*\p{Han}" "$entry" || { echo "missing a Chinese ${key//\\/}"; status=1; }
  done
  return $status
}

deb_manual_pages() {
  local page warnings status=0
  for page in "$work"/deb/usr/share/man/man1/tavori.1.gz "$work"/deb/usr/share/man/zh_CN/man1/tavori.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
      echo "${page#"$work"/deb}:"
      echo "$warnings"
      status=1
    fi
  done
  return $status
}

deb_lintian() {
  # Every level counts. The tag the package overrides (with its reason, in
  # packaging/linux/lintian-overrides) is not shown: with --show-overrides
  # lintian fails on it too.
  lintian --pedantic --display-experimental \
    --fail-on error,warning,info,pedantic,experimental "$deb" 2>&1 |
    grep -v '^running with root privileges'
  return "${PIPESTATUS[0]}"
}
