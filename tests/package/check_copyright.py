"""Checks a package's copyright file against the tree's LICENSE.

The file must be machine-readable (Debian's copyright format 1.0, read by
python3-debian's strict parser), put every file under the Expat licence
(the MIT licence, by Debian's name for it), name the holder that LICENSE
names, and give the licence's text as LICENSE has it.

Usage: check_copyright.py COPYRIGHT LICENSE
"""

import re
import sys

from debian import copyright as dep5

FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"


def problems(copyright_text, license_text):
    """What is wrong with the copyright file, as lines to print."""
    try:
        parsed = dep5.Copyright(copyright_text.splitlines(keepends=True), strict=True)
    except dep5.Error as error:
        return [f"not in the machine-readable format: {error}"]
    holder = re.search(r"^Copyright \(c\) (.+)$", license_text, re.M)
    # The text after the copyright line, as LICENSE has it.
    terms = license_text[holder.end():].strip() if holder else ""
    found = []
    if parsed.header.format != FORMAT:
        found.append(f"Format is {parsed.header.format}, not {FORMAT}")
    every_file = next((paragraph for paragraph in parsed.all_files_paragraphs()
                       if paragraph.files == ("*",)), None)
    if every_file is None:
        found.append("no Files: * paragraph")
    elif every_file.license.synopsis != "Expat":
        found.append(f"the files are under {every_file.license.synopsis}, not Expat")
    elif holder is None or every_file.copyright != holder.group(1):
        found.append(f"Copyright is {every_file.copyright}, not LICENSE's holder")
    texts = [paragraph.license.text for paragraph in parsed.all_license_paragraphs()
             if paragraph.license.synopsis == "Expat"]
    if texts != [terms]:
        found.append("the Expat licence's text is not LICENSE's")
    return found


def main(copyright_path, license_path):
    with open(copyright_path, encoding="utf-8") as file:
        copyright_text = file.read()
    with open(license_path, encoding="utf-8") as file:
        license_text = file.read()
    found = problems(copyright_text, license_text)
    for problem in found:
        print(f"{copyright_path}: {problem}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
