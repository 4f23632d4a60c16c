#!/bin/sh
# Builds the Debian packages, source and binary, as a distribution would:
# dpkg-buildpackage -us -uc in a clean copy of the tree, OUT/velmora-VERSION,
# made of the files git keeps or would keep (committed or not, less the
# ignored ones, so no build folder), which leaves the .dsc, the source
# tarball, the .deb files, .buildinfo and .changes in OUT.
# Usage: build_package.sh OUT [JOBS]
set -eu
out=$1
jobs=${2:-1}
version=$(dpkg-parsechangelog -S Version)
tree=$out/velmora-$version
rm -rf "$out"
mkdir -p "$tree"
# The names, one a NUL-ended line, of the files that are there: a file that
# git keeps but that was deleted is not.
git ls-files -z --cached --others --exclude-standard --deduplicate |
  xargs -0 sh -c 'for name; do [ -e "$name" ] && printf "%s\0" "$name"; done; true' files |
  tar --null --files-from=- -cf - | tar -xf - -C "$tree"
cd "$tree"
DEB_BUILD_OPTIONS="parallel=$jobs${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}" dpkg-buildpackage -us -uc
