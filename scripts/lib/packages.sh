# shellcheck shell=bash
# shellcheck disable=SC2034  # the lists are used by the scripts that source this
# Installs the Debian packages a command needs and the machine lacks.
# Sourced by the README's commands; uses sudo only when not root.

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

# Like ensure_packages, for what a build uses where the release has it: installs
# those of the packages apt has a version of here, and names the others. apt's
# lists are read as they are: called after ensure_packages, which brings them up
# to date when it installs anything.
ensure_packages_where_available() {
  local available=() package policy
  for package in "$@"; do
    # Read whole: grep -q leaving early would end apt-cache on a broken pipe,
    # which pipefail reports as a failure.
    policy=$(LC_ALL=C apt-cache policy "$package" 2>/dev/null)
    if grep -q '^ *Candidate: [^(]' <<<"$policy"; then
      available+=("$package")
    else
      echo "Not in this release's archive, as apt knows it: ${package} (built without it)"
    fi
  done
  ensure_packages "${available[@]}"
}

# What building and starting the Linux program needs (PipeWire for the
# Wayland desktop's pointer position), and without a display what scripts/run
# shows it with: Xvfb, xdotool to find the window and ImageMagick to take the
# screenshot.
run_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libx11-dev libxtst-dev libxi-dev libxrandr-dev libxcb-xkb-dev libpipewire-0.3-dev
  fonts-wqy-microhei fonts-noto-cjk xvfb x11-utils xauth xdotool imagemagick
)

# What building the packages needs on top: dpkg-shlibdeps for the .deb's
# Depends, file for CPack to find the programs dpkg-shlibdeps reads, and
# rsvg-convert to draw the icons. scripts/package adds newer_release_packages
# where the release has them, so the .deb uses libei where it can.
package_packages=(
  "${run_packages[@]}"
  dpkg-dev file librsvg2-bin
)

# What the tests need on top: GoogleTest's sources, XDamage for the click
# logger's view of another window's repaints, an X protocol tracer to count
# the replies a run waits for, clang for the fuzzer, the
# Windows cross compiler with Wine, what checks the packages (lintian,
# desktop-file-validate, unzip), debootstrap for the clean root the run
# command and the .deb are tried on, and ccache for the builds of a later run.
# fonts-noto-cjk, already among run_packages, is also what the font-fit tests
# measure the window with: GNOME's and Plasma's Chinese face on Debian, and
# under Wine the stand-in for Windows' 9-point message font (Microsoft YaHei
# UI, Segoe UI), a Chinese sans-serif of the same glyph size whose lines are a
# pixel taller, so a window that holds it holds theirs.
test_packages=(
  "${run_packages[@]}"
  googletest libxdamage-dev xtrace clang ccache
  g++-mingw-w64-x86-64-posix wine wine64
  "${package_packages[@]}" lintian desktop-file-utils unzip debootstrap
)

# What the Linux debug build and its tests need in a clean root of another
# release, and the Windows cross compiler to build (not run) the Windows program.
root_test_packages=(
  "${run_packages[@]}"
  googletest libxdamage-dev xtrace clang g++-mingw-w64-x86-64-posix
)

# What the releases after the oldest supported one have, and it lacks, and the build uses
# where it is found: libei, the Wayland pointer's own protocol (Debian 13 on).
# scripts/package installs them where apt has them; the clean roots' dev layer
# by the suite.
newer_release_packages=(libei-dev)

# The "dev" layer of a clean root of SUITE, which the release builds and the
# Wayland checks share: the tests' packages and ccache, and on a release
# newer than OLDEST what only those have. One per line.
dev_layer_packages() {
  local suite=$1 oldest=$2
  printf '%s\n' "${root_test_packages[@]}" ccache
  if [ "$suite" != "$oldest" ]; then
    printf '%s\n' "${newer_release_packages[@]}"
  fi
}

# What scripts/bench needs on top: Google Benchmark, and XDamage for the click
# logger seeing the program's window redraw.
bench_packages=(
  "${run_packages[@]}"
  libbenchmark-dev libxdamage-dev
  googletest g++-mingw-w64-x86-64-posix wine wine64
)

# What tests/wayland/check-wayland adds to the Debian 13 dev root for each
# desktop it checks (installed without recommends), by the name
# wayland_DESKTOP_packages. GNOME: the shell (its control center answers the
# shortcut portal), the portals, PipeWire, the buses and a stand-in logind,
# Xwayland for the X11 fallback, Qt's Wayland platform, and what the tests'
# hand uses (D-Bus and GLib from Python).
wayland_gnome_packages=(
  gnome-shell xdg-desktop-portal xdg-desktop-portal-gnome pipewire pipewire-bin wireplumber
  dbus dbus-bin python3-dbusmock python3-dbus python3-gi libglib2.0-bin procps xwayland
  qt6-wayland
)
# KDE: KWin (with kglobalacceld, which answers the shortcut portal), the
# portals, PipeWire, the buses, Qt's Wayland platform (the KDE portal backend
# needs it too), and the tests' hand.
wayland_kde_packages=(
  kwin-wayland kwin-common xdg-desktop-portal xdg-desktop-portal-kde pipewire pipewire-bin
  wireplumber dbus dbus-bin libglib2.0-bin procps qt6-wayland python3-dbus python3-gi
  gir1.2-glib-2.0
)
