#!/bin/sh
# Builds the Debian packages, source and binary, as a distribution would:
# dpkg-buildpackage -us -uc in a clean copy of the tree, OUT/velmora-VERSION,
# made of the files git keeps or would keep (committed or not, less the
# ignored ones, so no build folder), which leaves the .dsc, the source
# tarball, the .deb files, .buildinfo and .changes in OUT. Every file of
# the copy is given the time SOURCE_DATE_EPOCH (the changelog's where it is
# not set): the packaging tools bring a later file time down to it but
# leave an earlier one, so the times of one checkout's files would tell two
# trees of one commit apart.
# Usage: build_package.sh OUT [JOBS]
set -eu
out=$1
jobs=${2:-1}
git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "build_package.sh copies the files that git keeps: outside a clone, run" \
      "dpkg-buildpackage -us -uc in the tree itself"; exit 1; }
version=$(dpkg-parsechangelog -S Version)
tree=$out/velmora-$version
rm -rf "$out"
mkdir -p "$tree"
# The names, one a NUL-ended line, of the files that are there: a file that
# git keeps but that was deleted is not.
git ls-files -z --cached --others --exclude-standard --deduplicate |
  xargs -0 sh -c 'for name; do [ -e "$name" ] && printf "%s\0" "$name"; done; true' files |
  tar --null --files-from=- -cf - | tar -xf - -C "$tree"
epoch=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -S Timestamp)}
find "$tree" -exec touch --no-dereference --date="@$epoch" {} +
cd "$tree"
DEB_BUILD_OPTIONS="parallel=$jobs${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}" dpkg-buildpackage -us -uc
