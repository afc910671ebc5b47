# shellcheck shell=bash
# shellcheck disable=SC2154  # $repo, $here and $work come from the script that sources this
# Clean Debian systems as debootstrap's minimal variant makes them, kept
# outside the checkout under $TAVORI_ROOT_CACHE/roots/SUITE/ (default
# /var/cache/tavori-roots; build/clean-root/SUITE/ in the checkout when it is
# empty) and only ever used through a throwaway overlay (in-throwaway-root),
# so every check starts from the same untouched root and a fresh clone on a
# machine that ran the checks before finds them made.
#
# Sourced by scripts that set $repo (the checkout) and $here (tests/package);
# in_clean_root also wants $work. Two ways to use it:
#
# The machine's own release (or TAVORI_DEBIAN_SUITE), as the checks always did:
#   make_clean_root                 makes the root of $clean_root_suite once and
#                                   sets $clean_root to it
#   in_clean_root COMMAND...        runs COMMAND as root in it, changes kept in $work/root
#
# Any suite, with package sets layered on it, each made once:
#   make_release_root SUITE         debootstraps the root of SUITE once
#   make_root_layer SUITE NAME PACKAGE...
#                                   installs PACKAGEs with apt (recommends too) on
#                                   that root into the layer NAME, an overlay upper
#                                   directory; a layer named BASE+NAME goes on layer
#                                   BASE, which must have been made first
#   root_made SUITE [LAYER]         whether that root (and layer) was made by this script
#   root_lower SUITE [LAYER]        prints the --lower argument of in-throwaway-root for
#                                   the root with that layer (and the layers under it),
#                                   as this script made them
#   in_root LOWER STATE [--bind DIR TARGET]... COMMAND...
#                                   runs COMMAND as root in a throwaway overlay of LOWER
#                                   whose changes go to STATE (kept for the next call)
#   copy_tracked_files DIR          copies the checkout's tracked files, as they are in
#                                   the working tree, to DIR (e.g. STATE/upper/usr/src/tavori)
#
# Each root and layer is a directory named for what made it (NAME-HASH, the
# hash of the archive, the suite and debootstrap's options, or of the layer
# below and the package list), so a changed package list or archive makes a
# new one beside the old, never in place: a run that still uses the old one
# (roots are only read, through overlays, so several runs share them) is not
# disturbed. A new one is made in a temporary directory and renamed into
# place whole; when two runs make the same one at once, the first rename
# wins and the other run uses it. Each use touches the directory; versions
# of the same NAME left unused for $clean_root_keep_days days are removed.
#
# The archive is the one this machine's apt already uses (a local mirror
# included): the first enabled "deb" source of a release suite (no -updates,
# -security or /updates) with the main component; TAVORI_DEBIAN_MIRROR
# overrides it. Downloaded .deb files are kept per suite in
# $TAVORI_ROOT_CACHE/SUITE (outside any checkout, so a fresh clone downloads
# nothing again; empty: no cache): debootstrap reads and fills it, and each
# in_root call hands its files to the root's apt (linked, not copied) and
# takes back what apt fetched. The machine's own suite shares its files with
# this machine's apt archive both ways, so a package is downloaded once for
# both. Each root keeps its own apt archive directory, so roots of the same
# suite can run apt at the same time without waiting on one lock.

# Prints "URI SUITE" of that source. apt itself reads the sources (one-line
# and deb822 files alike) and lists what it would fetch, in its own order.
apt_release_source() {
  # shellcheck disable=SC2016  # apt's own $(FIELD) placeholders, not the shell's
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' |
    awk '$3 == "main" && $2 !~ /[-\/]/ { sub(/\/+$/, "", $1); print $1, $2; found = 1; exit }
         END { exit !found }'
}

# shellcheck source=scripts/lib/releases.sh
source "$repo/scripts/lib/releases.sh"

clean_root_mirror=${TAVORI_DEBIAN_MIRROR:-}
clean_root_suite=${TAVORI_DEBIAN_SUITE:-}
if [ -z "$clean_root_mirror" ] || [ -z "$clean_root_suite" ]; then
  if source_line=$(apt_release_source); then
    clean_root_mirror=${clean_root_mirror:-${source_line% *}}
    clean_root_suite=${clean_root_suite:-${source_line#* }}
  fi
  unset source_line
fi
root_cache=${TAVORI_ROOT_CACHE-/var/cache/tavori-roots}
if [ -n "$root_cache" ]; then
  clean_roots=$root_cache/roots
else
  clean_roots=$repo/build/clean-root
fi
clean_root_keep_days=3
clean_root= # set by make_clean_root
# The directory of each root and layer this script made or found: "SUITE" and
# "SUITE+LAYER" → the directory.
declare -A root_dirs=()

# The suite's download cache, made on first use; nothing without a cache. The
# machine's own suite's cache and this machine's apt archive lend each other
# their files.
root_cache_dir() {
  [ -n "$root_cache" ] || return 0
  mkdir -p "$root_cache/$1" || return 1
  if [ "$1" = "$(this_suite)" ]; then
    share_debs /var/cache/apt/archives "$root_cache/$1"
    share_debs "$root_cache/$1" /var/cache/apt/archives
  fi
  echo "$root_cache/$1"
}

# Hard links the .deb files of one directory into another that lacks them
# (copies them across file systems).
share_debs() {
  local from=$1 to=$2 debs
  debs=("$from"/*.deb)
  [ -e "${debs[0]}" ] || return 0
  mkdir -p "$to"
  cp -l -n "${debs[@]}" "$to/" 2>/dev/null || cp -n "${debs[@]}" "$to/" || true
}

# The first 16 hex digits of the SHA-256 of the arguments, one per line.
inputs_hash() {
  printf '%s\n' "$@" | sha256sum | cut -c 1-16
}

# Removes the versions of NAME-* in DIR other than KEEP that no run used for
# $clean_root_keep_days days, and temporary directories left that long.
prune_root_versions() {
  local dir=$1 name=$2 keep=$3
  find "$dir" -mindepth 1 -maxdepth 1 \( -name "${name}-*" -o -name ".${name}-*.partial.*" \) \
    ! -name "$keep" ! -name "$keep.packages" -mtime "+${clean_root_keep_days}" -exec rm -rf {} + 2>/dev/null || true
}

# Renames the finished PARTIAL to FINAL unless another run got there first;
# PARTIAL is gone either way.
move_into_place() {
  local partial=$1 final=$2
  mv -T "$partial" "$final" 2>/dev/null || [ -d "$final" ] || {
    rm -rf "$partial"
    return 1
  }
  rm -rf "$partial"
}

# Debootstraps the minimal root of a suite once; later calls, also from other
# checkouts, reuse it.
make_release_root() {
  local suite=$1 root cache options=() partial
  if [ -z "$clean_root_mirror" ]; then
    echo "no release suite with main found in this machine's apt sources;" \
      "set TAVORI_DEBIAN_MIRROR and TAVORI_DEBIAN_SUITE"
    return 1
  fi
  # apt in the root needs certificates to reach an https archive.
  [[ $clean_root_mirror == https:* ]] && options+=(--include=ca-certificates)
  root=$clean_roots/$suite/base-$(inputs_hash "$clean_root_mirror" "$suite" minbase "${options[@]}")
  mkdir -p "$clean_roots/$suite" || return 1
  if [ ! -x "$root/usr/bin/apt-get" ]; then
    cache=$(root_cache_dir "$suite") && [ -n "$cache" ] && options+=(--cache-dir="$cache")
    partial=$(mktemp -d "$clean_roots/$suite/.base-XXXXXX.partial.$$") || return 1
    debootstrap --variant=minbase "${options[@]}" "$suite" "$partial" "$clean_root_mirror" ||
      { rm -rf "$partial"; return 1; }
    chmod 755 "$partial" # mktemp made it private; it is the root's /
    move_into_place "$partial" "$root" || return 1
  fi
  touch "$root"
  prune_root_versions "$clean_roots/$suite" base "$(basename "$root")"
  root_dirs[$suite]=$root
}

make_clean_root() {
  if [ -z "$clean_root_suite" ]; then
    echo "no release suite with main found in this machine's apt sources;" \
      "set TAVORI_DEBIAN_MIRROR and TAVORI_DEBIAN_SUITE"
    return 1
  fi
  make_release_root "$clean_root_suite" && clean_root=${root_dirs[$clean_root_suite]}
}

# Whether the root of SUITE, and LAYER with the layers under it, were made or
# found by this script.
root_made() {
  local suite=$1 rest=${2:-} name=
  [ -n "${root_dirs[$suite]:-}" ] || return 1
  while [ -n "$rest" ]; do
    name=${name:+$name+}${rest%%+*}
    [ -n "${root_dirs[$suite+$name]:-}" ] || return 1
    if [[ $rest == *+* ]]; then rest=${rest#*+}; else rest=; fi
  done
}

# "DEV+WAYLAND:DEV:ROOT" for the layer dev+wayland of a suite, each the
# directory this script made or found: the topmost first, as overlayfs's
# lowerdir takes them.
root_lower() {
  local suite=$1 rest=${2:-} lower name=
  root_made "$suite" "${2:-}" || {
    echo "root_lower: ${suite} ${2:-} was not made" >&2
    return 1
  }
  lower=${root_dirs[$suite]}
  while [ -n "$rest" ]; do
    name=${name:+$name+}${rest%%+*}
    lower=${root_dirs[$suite+$name]}:$lower
    if [[ $rest == *+* ]]; then rest=${rest#*+}; else rest=; fi
  done
  echo "$lower"
}

# Runs COMMAND in a throwaway overlay of LOWER with changes in STATE, apt
# given the suite's downloads and what it fetches kept for later roots.
in_root() {
  local lower=$1 state=$2 suite cache binds=() status
  shift 2
  while [ "${1:-}" = --bind ]; do
    binds+=("$1" "$2" "$3")
    shift 3
  done
  # The lowest directory is the root, in a directory named for its suite.
  suite=$(basename "$(dirname "${lower##*:}")")
  local archives=$state/upper/var/cache/apt/archives
  cache=$(root_cache_dir "$suite") && [ -n "$cache" ] && share_debs "$cache" "$archives"
  unshare --mount --propagation private -- \
    "$here/in-throwaway-root" --lower "$lower" "${binds[@]}" "$state" "$@"
  status=$?
  [ -n "$cache" ] && share_debs "$archives" "$cache"
  return "$status"
}

# Installs PACKAGEs into the layer NAME of SUITE once. NAME may itself sit on
# a layer (BASE+NAME goes on BASE, which must have been made).
make_root_layer() {
  local suite=$1 name=$2 layer base="" below partial
  shift 2
  make_release_root "$suite" || return 1
  [[ $name == *+* ]] && base=${name%+*}
  below=$(root_lower "$suite" "$base") || return 1
  layer=$clean_roots/$suite/$name-$(inputs_hash "${below%%:*}" "$@")
  if [ ! -d "$layer" ]; then
    partial=$(mktemp -d "$clean_roots/$suite/.${name}-XXXXXX.partial.$$") || return 1
    in_root "$below" "$partial" \
      env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive sh -c \
      'apt-get update -q && apt-get install -y -q "$@"' sh "$@" || { rm -rf "$partial"; return 1; }
    # Neither the downloads (kept in the cache) nor the package indexes (apt
    # update remakes them) need to stay in the layer.
    rm -rf "$partial/upper/var/cache/apt/archives"/*.deb \
      "$partial/upper/var/lib/apt/lists"/*_Packages*
    # The layer is the upper directory; the overlay's work directory goes.
    move_into_place "$partial/upper" "$layer" || { rm -rf "$partial"; return 1; }
    rm -rf "$partial"
  fi
  # The list beside it, for whoever looks.
  echo "$*" >"$layer.packages"
  touch "$layer"
  prune_root_versions "$clean_roots/$suite" "$name" "$(basename "$layer")"
  root_dirs[$suite+$name]=$layer
}

# Runs a command as root in the clean root's throwaway overlay at $work/root;
# what it changes stays there for the next call and goes with $work.
in_clean_root() {
  in_root "$clean_root" "$work/root" "$@"
}

# Copies what is tracked, as it is in the working tree: neither build/ nor
# any other untracked file.
copy_tracked_files() {
  local copy=$1 file
  mkdir -p "$copy"
  git -C "$repo" ls-files -z | while IFS= read -r -d '' file; do
    # A tracked file deleted in the working tree is not part of it.
    if [ -e "$repo/$file" ] || [ -L "$repo/$file" ]; then printf '%s\0' "$file"; fi
  done | tar -C "$repo" --null --files-from=- -cf - | tar -C "$copy" -xf - || return 1
  echo "$(find "$copy" -type f | wc -l) files copied"
  [ -x "$copy/scripts/run" ] && [ ! -e "$copy/build" ]
}
