#!/usr/bin/env bash
# Checks the Debian packages that `make package` built, from the .changes
# that lists them. It fails when the .deb lacks a file that it must install;
# when its copyright file is not the machine-readable one with LICENSE's
# terms (check_copyright.py); when the package's version, which
# debian/changelog gives, is not the one the programs and the manual pages
# were built for (project() in CMakeLists.txt); when the programs as packaged
# miss a protection of a hardened build (tests/release/hardening.py); when
# the package's own test, debian/tests/terminal, fails on the programs as
# packaged; or when lintian finds anything in the source or binary packages,
# its informational and pedantic tags included.
# Usage: check_package.sh CHANGES
set -euo pipefail
changes=$1
here=$(dirname "$0")
top=$here/../..
folder=$(dirname "$changes")
version=$(sed -n 's/^Version: //p' "$changes")
deb=$(ls "$folder"/velmora_"$version"_*.deb)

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
/usr/bin/python3 "$here/check_copyright.py" "$root/usr/share/doc/velmora/copyright" "$top/LICENSE"

for program in velmora velmora-sample; do
  built_for=$("$root/usr/bin/$program" --version | head -n 1)
  [ "$built_for" = "$program $version" ] ||
    { echo "$deb: $program --version says \"$built_for\", the package is $version"; exit 1; }
  header=$(zcat "$root/usr/share/man/man1/$program.1.gz" | head -n 1)
  grep -q " \"Velmora $version\" " <<<"$header" ||
    { echo "$deb: the manual page of $program is headed $header"; exit 1; }
done

python3 "$top/tests/release/hardening.py" "$root/usr/bin/velmora" "$root/usr/bin/velmora-sample"
PATH="$root/usr/bin:$PATH" "$top/debian/tests/terminal"

# Of what lintian prints, only its notice that it runs as root is no
# finding: make test runs as root where it installs what it needs.
status=0
output=$(lintian -I --pedantic --fail-on error,warning,info,pedantic "$changes" 2>&1) || status=$?
findings=$(grep -vx 'running with root privileges is not recommended!' <<<"$output" || true)
if [ -n "$findings" ] || [ "$status" -ne 0 ]; then
  echo "lintian -I --pedantic on $changes:"
  echo "$findings"
  exit 1
fi
echo "$changes: the files are there, the copyright is the licence's, the version is" \
  "the programs' and the manual pages', the programs are hardened and run in a terminal," \
  "lintian reports nothing"
