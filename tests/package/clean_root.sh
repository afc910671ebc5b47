# shellcheck shell=bash
# shellcheck disable=SC2154  # $repo, $here and $work come from the script that sources this
# Clean Debian systems as debootstrap's minimal variant makes them, kept under
# build/clean-root/ and only ever used through a throwaway overlay
# (in-throwaway-root), so every check starts from the same untouched root.
#
# Sourced by scripts that set $repo (the checkout) and $here (tests/package);
# in_clean_root also wants $work. Two ways to use it:
#
# The machine's own release (or TAVORI_DEBIAN_SUITE), as the checks always did:
#   make_clean_root                 makes $clean_root (build/clean-root/$clean_root_suite) once
#   in_clean_root COMMAND...        runs COMMAND as root in it, changes kept in $work/root
#
# Any suite, with package sets layered on it, each made once:
#   make_release_root SUITE         debootstraps build/clean-root/SUITE once
#   make_root_layer SUITE NAME PACKAGE...
#                                   installs PACKAGEs with apt (recommends too) on
#                                   that root into the layer build/clean-root/SUITE+NAME,
#                                   an overlay upper directory; made again when the list
#                                   changes; a layer named BASE+NAME goes on layer BASE
#   root_lower SUITE [LAYER]        prints the --lower argument of in-throwaway-root for
#                                   the root with that layer (and the layers under it)
#   in_root LOWER STATE [--bind DIR TARGET]... COMMAND...
#                                   runs COMMAND as root in a throwaway overlay of LOWER
#                                   whose changes go to STATE (kept for the next call)
#   copy_tracked_files DIR          copies the checkout's tracked files, as they are in
#                                   the working tree, to DIR (e.g. STATE/upper/usr/src/tavori)
#
# The archive is the one this machine's apt already uses (a local mirror
# included): the first enabled "deb" source of a release suite (no -updates,
# -security or /updates) with the main component; TAVORI_DEBIAN_MIRROR
# overrides it. Downloaded .deb files are kept per suite in
# $TAVORI_ROOT_CACHE/SUITE (default /var/cache/tavori-roots, outside any
# checkout, so a fresh clone downloads nothing again; empty: no cache):
# debootstrap reads and fills it, and each in_root call hands its files to
# the root's apt (linked, not copied) and takes back what apt fetched. Each
# root keeps its own apt archive directory, so roots of the same suite can
# run apt at the same time without waiting on one lock.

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
clean_roots=$repo/build/clean-root
clean_root=$clean_roots/${clean_root_suite:-unknown}
root_cache=${TAVORI_ROOT_CACHE-/var/cache/tavori-roots}

# The suite's download cache, made on first use; nothing without a cache.
root_cache_dir() {
  [ -n "$root_cache" ] || return 0
  mkdir -p "$root_cache/$1" && echo "$root_cache/$1"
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

# Debootstraps the minimal root of a suite once; later calls reuse it.
make_release_root() {
  local suite=$1 root=$clean_roots/$1 cache options=()
  if [ -z "$clean_root_mirror" ]; then
    echo "no release suite with main found in this machine's apt sources;" \
      "set TAVORI_DEBIAN_MIRROR and TAVORI_DEBIAN_SUITE"
    return 1
  fi
  [ -x "$root/usr/bin/apt-get" ] && return 0
  # apt in the root needs certificates to reach an https archive.
  [[ $clean_root_mirror == https:* ]] && options+=(--include=ca-certificates)
  cache=$(root_cache_dir "$suite") && [ -n "$cache" ] && options+=(--cache-dir="$cache")
  rm -rf "$root.partial"
  mkdir -p "$clean_roots"
  debootstrap --variant=minbase "${options[@]}" "$suite" "$root.partial" "$clean_root_mirror" &&
    mv "$root.partial" "$root"
}

make_clean_root() {
  if [ -z "$clean_root_suite" ]; then
    echo "no release suite with main found in this machine's apt sources;" \
      "set TAVORI_DEBIAN_MIRROR and TAVORI_DEBIAN_SUITE"
    return 1
  fi
  make_release_root "$clean_root_suite"
}

# "SUITE+dev+wayland:SUITE+dev:SUITE" for the layer dev+wayland: the topmost
# first, as overlayfs's lowerdir takes them.
root_lower() {
  local suite=$1 rest=${2:-} lower=$clean_roots/$1 name=
  while [ -n "$rest" ]; do
    name=${name:+$name+}${rest%%+*}
    lower=$clean_roots/$suite+$name:$lower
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
  suite=$(basename "${lower##*:}")
  local archives=$state/upper/var/cache/apt/archives
  cache=$(root_cache_dir "$suite") && [ -n "$cache" ] && share_debs "$cache" "$archives"
  unshare --mount --propagation private -- \
    "$here/in-throwaway-root" --lower "$lower" "${binds[@]}" "$state" "$@"
  status=$?
  [ -n "$cache" ] && share_debs "$archives" "$cache"
  return "$status"
}

# Installs PACKAGEs into the layer SUITE+NAME once. NAME may itself sit on a
# layer (BASE+NAME goes on SUITE+BASE, which must have been made).
make_root_layer() {
  local suite=$1 name=$2 layer base=
  shift 2
  layer=$clean_roots/$suite+$name
  [[ $name == *+* ]] && base=${name%+*}
  if [ -d "$layer" ] && [ "$(cat "$layer.packages" 2>/dev/null)" = "$*" ]; then
    return 0
  fi
  make_release_root "$suite" || return 1
  rm -rf "$layer" "$layer.partial" "$layer.packages"
  in_root "$(root_lower "$suite" "$base")" "$layer.partial" \
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive sh -c \
    'apt-get update -q && apt-get install -y -q "$@"' sh "$@" || return 1
  # Neither the downloads (kept in the cache) nor the package indexes (apt
  # update remakes them) need to stay in the layer.
  rm -rf "$layer.partial/upper/var/cache/apt/archives"/*.deb \
    "$layer.partial/upper/var/lib/apt/lists"/*_Packages*
  mv "$layer.partial/upper" "$layer" && rm -rf "$layer.partial" && echo "$*" >"$layer.packages"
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
