#!/bin/sh
# Makes sure that what a make target needs is there. Each argument is
# WHAT:PACKAGE: WHAT is a command, a file (a path from /), or - for the
# package itself; PACKAGE is the Debian package that has it. What is
# missing is installed with apt-get where this runs as root and apt-get is
# there; otherwise the packages are named and the make stops.
set -u
missing=""
for pair in "$@"; do
  what=${pair%%:*}
  package=${pair#*:}
  case $what in
    /*) test -e "$what" ;;
    -) dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ;;
    *) command -v "$what" >/dev/null 2>&1 ;;
  esac || missing="$missing $package"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  # $missing is a list of package names, split on purpose.
  # shellcheck disable=SC2086
  if apt-get update -qq && apt-get install -y -qq --no-install-recommends $missing >/dev/null; then
    exit 0
  fi
  echo "could not install:$missing"
  exit 1
fi
echo "missing: apt-get install$missing"
exit 1
