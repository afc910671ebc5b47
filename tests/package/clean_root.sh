# shellcheck shell=bash
# shellcheck disable=SC2154  # $repo, $here and $work come from the script that sources this
# A clean system of this machine's own release, as debootstrap's minimal
# variant makes it, kept in build/clean-root/<suite>/ and only ever used
# through a throwaway overlay (in-throwaway-root), so every check starts from
# the same untouched root. Sourced by check-clean-install and
# check-run-command, which set $repo, $here and $work.
#
# The archive is the one this machine's apt already uses (a local mirror
# included): the first enabled "deb" source of a release suite (no
# -updates, -security or /updates) with the main component. TAVORI_DEBIAN_MIRROR
# and TAVORI_DEBIAN_SUITE override it.

# Prints "URI SUITE" of that source, from the one-line sources.list files and
# the deb822 *.sources files, in the order apt reads them.
apt_release_source() {
  local files=()
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  local file
  for file in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && files+=("$file")
  done
  [ ${#files[@]} -gt 0 ] || return 1
  awk '
    function release_suite(suite) { return suite != "" && suite !~ /[-\/]/ }
    function has_word(list, word,   words, n, i) {
      n = split(list, words, /[ \t]+/)
      for (i = 1; i <= n; i++) if (words[i] == word) return 1
      return 0
    }
    function found(uri, suite) { sub(/\/+$/, "", uri); print uri, suite; done = 1; exit }
    # A deb822 paragraph ends at a blank line or at the end of its file.
    function end_paragraph(   n, i) {
      if (types != "" && has_word(types, "deb") && enabled != "no" && has_word(components, "main")) {
        n = split(suites, suite_list, /[ \t]+/)
        for (i = 1; i <= n; i++)
          if (release_suite(suite_list[i])) { split(uris, uri_list, /[ \t]+/); found(uri_list[1], suite_list[i]) }
      }
      types = uris = suites = components = enabled = ""
    }
    FNR == 1 && NR > 1 { end_paragraph() }
    FILENAME ~ /\.sources$/ {
      if ($0 ~ /^[ \t]*$/) { end_paragraph(); next }
      if ($0 ~ /^[ \t]*#/) next
      field = tolower($1); value = $0
      sub(/^[^:]*:[ \t]*/, "", value); sub(/[ \t]+$/, "", value)
      if (field == "types:") types = value
      else if (field == "uris:") uris = value
      else if (field == "suites:") suites = value
      else if (field == "components:") components = value
      else if (field == "enabled:") enabled = tolower(value)
      next
    }
    {
      line = $0
      sub(/#.*/, "", line)
      gsub(/\[[^]]*\]/, "", line)
      n = split(line, word, /[ \t]+/)
      first = (word[1] == "") ? 2 : 1
      if (word[first] != "deb") next
      rest = ""
      for (i = first + 3; i <= n; i++) rest = rest " " word[i]
      if (release_suite(word[first + 2]) && has_word(rest, "main")) found(word[first + 1], word[first + 2])
    }
    END { if (!done) end_paragraph(); if (!done) exit 1 }
  ' "${files[@]}"
}

clean_root_mirror=${TAVORI_DEBIAN_MIRROR:-}
clean_root_suite=${TAVORI_DEBIAN_SUITE:-}
if [ -z "$clean_root_mirror" ] || [ -z "$clean_root_suite" ]; then
  if source_line=$(apt_release_source); then
    clean_root_mirror=${clean_root_mirror:-${source_line% *}}
    clean_root_suite=${clean_root_suite:-${source_line#* }}
  fi
  unset source_line
fi
clean_root=$repo/build/clean-root/${clean_root_suite:-unknown}

# Creates the clean root once; later runs reuse it.
make_clean_root() {
  if [ -z "$clean_root_mirror" ] || [ -z "$clean_root_suite" ]; then
    echo "no release suite with main found in this machine's apt sources;" \
      "set TAVORI_DEBIAN_MIRROR and TAVORI_DEBIAN_SUITE"
    return 1
  fi
  [ -x "$clean_root/usr/bin/apt-get" ] && return 0
  # apt in the root needs certificates to reach an https archive.
  local include=()
  [[ $clean_root_mirror == https:* ]] && include=(--include=ca-certificates)
  rm -rf "$clean_root.partial"
  debootstrap --variant=minbase "${include[@]}" "$clean_root_suite" "$clean_root.partial" \
    "$clean_root_mirror" &&
    mv "$clean_root.partial" "$clean_root"
}

# Runs a command as root in the clean root's throwaway overlay at $work/root;
# what it changes stays there for the next call and goes with $work.
in_clean_root() {
  unshare --mount --propagation private -- \
    "$here/in-throwaway-root" --lower "$clean_root" "$work/root" "$@"
}
