# shellcheck shell=bash
# Named checks for the package and clean-root scripts: each check's output is
# shown only when it fails, with how long it took, and finish prints the tally
# and ends the script with its verdict.
#
#   source checks.sh "TITLE"

checks_title=$1
passed=0
failed=0

check() {
  local name=$1 log started=$SECONDS
  shift
  log=$(mktemp)
  if "$@" >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "ok      ${name} ($((SECONDS - started)) s)"
  else
    failed=$((failed + 1))
    echo "FAILED  ${name} ($((SECONDS - started)) s)"
    sed 's/^/        /' "$log"
  fi
  rm -f "$log"
}

finish() {
  echo "${checks_title}: ${passed} passed, ${failed} failed"
  [ "$failed" -eq 0 ]
  exit
}
