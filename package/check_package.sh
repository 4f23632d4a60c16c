#!/usr/bin/env bash
# Checks the Debian package that `make package` made: it lists what the
# package holds and fails when a file that it must install is missing, when
# its copyright file is not the machine-readable one with LICENSE's terms
# (check_copyright.py), when its programs do not run as installed
# (velmora-sample writes a base, velmora shows a train of it and leaves with
# 0), or when lintian finds anything, its informational tags included
# (among them the hardening it misses and sections the programs need not
# carry).
# Usage: check_package.sh DEB
set -euo pipefail
deb=$1
here=$(dirname "$0")

contents=$(dpkg-deb --contents "$deb")
echo "$contents"
for path in usr/bin/velmora usr/bin/velmora-sample \
            usr/share/man/man1/velmora.1.gz usr/share/man/man1/velmora-sample.1.gz \
            usr/share/doc/velmora/copyright usr/share/doc/velmora/changelog.gz; do
  grep -q " \./$path\$" <<<"$contents" || { echo "$deb: /$path is missing"; exit 1; }
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb --extract "$deb" "$root"
# The system's Python, into which python3-debian installs its modules (the
# python3 first on the PATH may be another).
/usr/bin/python3 "$here/check_copyright.py" "$root/usr/share/doc/velmora/copyright" "$here/../LICENSE"
mkdir "$root/office"
"$root/usr/bin/velmora-sample" "$root/office" >/dev/null
# Details (3) of train 752, a key to end the pause, Exit (0).
screen=$(cd "$root/office" && printf '3752\r 0' | "$root/usr/bin/velmora") ||
  { echo "$deb: velmora ended with exit code $?"; exit 1; }
grep -aq 'St Petersburg' <<<"$screen" || { echo "$deb: velmora did not show train 752"; exit 1; }

lintian --display-info --fail-on error,warning,info "$deb"
echo "$deb: the files are there, the copyright is the licence's, the programs run," \
  "lintian reports nothing"
