# shellcheck shell=bash
# The Debian releases Tavori supports, by suite name: scripts/test proves the
# README's commands and the .deb on a clean root of each, and builds and tests
# on every one that is not the machine's own in such a root.
# shellcheck disable=SC2034  # used by the scripts that source this
supported_suites=(bookworm trixie)

# The machine's own suite, as its os-release names it.
this_suite() {
  (
    # shellcheck disable=SC1091  # the machine's file
    . /etc/os-release && echo "${VERSION_CODENAME:-}"
  )
}
