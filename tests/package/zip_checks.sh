# Checks of the Windows .zip: sourced by check-packages, which sets $zip,
# $version, $here, $repo and $work (the .zip unpacked in $work/zip).

zip_folder() { echo "Tavori-${version}-windows-x64"; }

zip_file_list() {
  diff <(printf '%s\n' "$(zip_folder)/LICENSE.txt" "$(zip_folder)/tavori.exe" \
    "$(zip_folder)/使用说明.txt" | sort) <(unzip -Z1 "$zip" | sort)
}

# Little-endian numbers at a byte offset of a file.
u16_at() { od -An -tu2 --endian=little -j"$2" -N2 "$1" | tr -d ' '; }
u32_at() { od -An -tu4 --endian=little -j"$2" -N4 "$1" | tr -d ' '; }

# Walks the central directory from the end record (a .zip without comment)
# and checks that every name beyond ASCII carries the UTF-8 flag (bit 11);
# without it Explorer decodes the name in the local code page.
zip_names_flagged_utf8() {
  local end entries offset flags name_length name i status=0
  end=$(($(stat -c %s "$zip") - 22))
  [ "$(u32_at "$zip" "$end")" = 101010256 ] || { echo "no end record without comment"; return 1; }
  entries=$(u16_at "$zip" $((end + 10)))
  offset=$(u32_at "$zip" $((end + 16)))
  for ((i = 0; i < entries; i++)); do
    [ "$(u32_at "$zip" "$offset")" = 33639248 ] || { echo "bad central entry at ${offset}"; return 1; }
    flags=$(u16_at "$zip" $((offset + 8)))
    name_length=$(u16_at "$zip" $((offset + 28)))
    name=$(dd if="$zip" bs=1 skip=$((offset + 46)) count="$name_length" 2>/dev/null)
    if LC_ALL=C grep -q '[^ -~]' <<<"$name" && (((flags & 0x800) == 0)); then
      echo "${name}: no UTF-8 flag"
      status=1
    fi
    offset=$((offset + 46 + name_length + $(u16_at "$zip" $((offset + 30))) + $(u16_at "$zip" $((offset + 32)))))
  done
  return $status
}

zip_texts_for_notepad() {
  local text status=0
  for text in LICENSE.txt 使用说明.txt; do
    text=$work/zip/$(zip_folder)/$text
    if [ "$(od -An -tx1 -N3 "$text" | tr -d ' ')" != efbbbf ]; then
      echo "$(basename "$text"): no UTF-8 byte order mark"
      status=1
    fi
    if [ "$(grep -c $'\r$' "$text")" != "$(wc -l <"$text")" ] || [ "$(tail -c1 "$text" | od -An -tx1 | tr -d ' ')" != 0a ]; then
      echo "$(basename "$text"): not every line ends in CRLF"
      status=1
    fi
    if ! iconv -f UTF-8 -t UTF-8 "$text" >/dev/null; then
      echo "$(basename "$text"): not UTF-8"
      status=1
    fi
  done
  for text in F6 F7 F8 F9 急停 "Tavori ${version}"; do
    grep -q "$text" "$work/zip/$(zip_folder)/使用说明.txt" || { echo "使用说明.txt does not mention ${text}"; status=1; }
  done
  return $status
}

zip_exe_standalone() {
  local headers status=0
  headers=$(x86_64-w64-mingw32-objdump -p "$work/zip/$(zip_folder)/tavori.exe") || return 1
  grep -q 'file format pei-x86-64' <<<"$headers" || { echo "not a 64-bit Windows program"; status=1; }
  grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || { echo "not a GUI program (a console would open)"; status=1; }
  grep 'DLL Name' <<<"$headers"
  # The MinGW runtime (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll)
  # is not on a user's Windows: it has to be linked in.
  if grep -i 'DLL Name: lib' <<<"$headers"; then
    echo "needs the DLLs above beside it"
    status=1
  fi
  return $status
}

zip_exe_starts() {
  local prefix=$work/wine-prefix
  # shellcheck disable=SC2016  # expanded by the inner shell
  WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all \
    WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d" \
    "$repo/tests/support/with-xvfb" --timeout 150 bash -c \
    '"$1" 120 wine "$2"; status=$?; wineserver -k; exit $status' \
    sh "$here/window-shows" "$work/zip/$(zip_folder)/tavori.exe"
}
