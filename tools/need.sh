#!/bin/sh
# The one list of the Debian packages that the make targets need, and the
# check that they are there. What is missing is installed with apt-get where
# this runs as root and apt-get is there, with one line that names it and
# apt-get's own output kept back unless it fails; otherwise everything
# missing is named at once and the make stops.
# Usage: need.sh TARGET...         (what each TARGET needs)
#        need.sh --list [TARGET...] (the packages, on one line; all of them
#                                    without a TARGET)
set -u

# Each line: the package, what shows that it is there (a command, a file
# from /, or - for the package itself) and the targets that need it. make
# test needs what each of its stages needs (TEST_STAGES).
PACKAGES='
cmake              cmake                                             build package
g++                g++                                               build
make               make                                              build
gcc                gcc                                               test-build hardening bench
libgtest-dev       /usr/include/gtest/gtest.h                        test-build
libgmock-dev       /usr/include/gmock/gmock.h                        test-build
clang-format       clang-format                                      lint
clang-tidy         clang-tidy                                        lint
python3            python3                                           e2e faults stress hardening package bench
tmux               tmux                                              e2e package
openssh-server     /usr/sbin/sshd                                    e2e
openssh-client     ssh                                               e2e
strace             strace                                            e2e faults stress bench
clang              clang++                                           fuzz
libclang-rt-14-dev -                                                 fuzz
build-essential    -                                                 package
dpkg-dev           dpkg-buildpackage                                 package
debhelper          dh                                                package
lintian            lintian                                           package
python3-debian     /usr/lib/python3/dist-packages/debian/copyright.py package
libbenchmark-dev   /usr/include/benchmark/benchmark.h                bench
valgrind           /usr/include/valgrind/callgrind.h                 bench
'
TEST_STAGES="build test-build lint e2e faults fuzz package hardening"

# The lines of PACKAGES that the targets in $* need, or all of them.
lines_for() {
  wanted=""
  for target in "$@"; do
    [ "$target" = test ] && target=$TEST_STAGES
    wanted="$wanted $target"
  done
  echo "$PACKAGES" | awk -v wanted="$wanted" '
    NF >= 3 {
      if (wanted ~ /^ *$/) { print; next }
      for (i = 3; i <= NF; i++) if (index(" " wanted " ", " " $i " ") > 0) { print; next }
    }'
}

if [ "${1:-}" = --list ]; then
  shift
  lines_for "$@" | awk '{ printf "%s%s", sep, $1; sep = " " } END { print "" }'
  exit 0
fi

missing=""
for package_what in $(lines_for "$@" | awk '{ print $1 ":" $2 }'); do
  package=${package_what%%:*}
  what=${package_what#*:}
  case $what in
    /*) test -e "$what" ;;
    -) dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ;;
    *) command -v "$what" >/dev/null 2>&1 ;;
  esac || missing="$missing $package"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "installing:$missing"
  log=$(mktemp) || exit 1
  export DEBIAN_FRONTEND=noninteractive
  # $missing is a list of package names, split on purpose.
  # shellcheck disable=SC2086
  if apt-get update -qq >"$log" 2>&1 &&
    apt-get install -y -qq --no-install-recommends $missing >>"$log" 2>&1; then
    rm -f "$log"
    exit 0
  fi
  cat "$log"
  rm -f "$log"
  echo "could not install:$missing"
  exit 1
fi
echo "missing: apt-get install$missing"
exit 1
