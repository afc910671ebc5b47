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

# Prints "URI SUITE" of that source. apt itself reads the sources (one-line
# and deb822 files alike) and lists what it would fetch, in its own order.
apt_release_source() {
  # shellcheck disable=SC2016  # apt's own $(FIELD) placeholders, not the shell's
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' |
    awk '$3 == "main" && $2 !~ /[-\/]/ { sub(/\/+$/, "", $1); print $1, $2; found = 1; exit }
         END { exit !found }'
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
