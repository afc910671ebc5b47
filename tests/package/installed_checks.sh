# Checks of the .deb installed by dpkg into a throwaway root (see
# in-throwaway-root): sourced by check-packages, which sets $deb, $here, $repo
# and $work.

throwaway=$work/root

in_root() {
  unshare --mount --propagation private -- "$here/in-throwaway-root" "$throwaway" "$@"
}

installed_dpkg_install() {
  mkdir -p "$throwaway/upper/tmp"
  cp "$deb" "$throwaway/upper/tmp/tavori.deb"
  in_root env DEBIAN_FRONTEND=noninteractive dpkg -i /tmp/tavori.deb || return 1
  # shellcheck disable=SC2016  # a dpkg-query format, not a shell expansion
  [ "$(in_root dpkg-query -W -f '${Status}' tavori)" = "install ok installed" ]
}

installed_program_starts() {
  "$repo/tests/support/with-xvfb" --timeout 60 "$here/window-shows" 30 \
    unshare --mount --propagation private -- "$here/in-throwaway-root" "$throwaway" \
    /usr/bin/tavori
}

installed_dpkg_purge() {
  local files
  mapfile -t files < <(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print substr($6, 2)}')
  in_root dpkg --purge tavori || return 1
  # shellcheck disable=SC2016  # expanded by the shell in the root
  in_root /bin/sh -c 'status=0; for f; do [ ! -e "$f" ] || { echo "left: $f"; status=1; }; done; exit $status' \
    sh "${files[@]}"
}
