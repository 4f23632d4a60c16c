"""Finds every #include that points up the program's layers.

Every header is included by its path from the top of the tree, so the
compiler finds any header from anywhere; this check is what keeps the
dependencies pointing down: app -> screens -> trains -> console -> the
platform. console/ is the program half (key prompts, field input, the
failure stop); under it the platform's two rooms, console/terminal/ and
console/files/, which know nothing of each other, over console/platform/,
what both share. tools/
builds on trains and console; tests/, fuzz/ and bench/ may use anything and
are not checked. check_layers_test.py runs it on the tree.
"""

import os
import re

# Each checked folder and the folders whose headers its files may include.
# A file belongs to the longest folder its path starts with.
PLATFORM = {"console/terminal", "console/files", "console/platform"}
ALLOWED = {
    "console/platform": {"console/platform"},
    "console/terminal": {"console/terminal", "console/platform"},
    "console/files": {"console/files", "console/platform"},
    "console": {"console"} | PLATFORM,
    "trains": {"trains", "console"} | PLATFORM,
    "screens": {"screens", "trains", "console"} | PLATFORM,
    "app": {"app", "screens", "trains", "console"} | PLATFORM,
    "tools": {"tools", "trains", "console"} | PLATFORM,
}
# Folders that are not checked, named so that an include of one of them
# from a checked folder is reported under its own name.
UNCHECKED = {"tests", "fuzz", "bench"}
SOURCE_SUFFIXES = (".h", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(path):
    """The checked or unchecked folder a path from the root lies in, or None."""
    parts = path.split("/")[:-1]
    while parts:
        folder = "/".join(parts)
        if folder in ALLOWED or folder in UNCHECKED:
            return folder
        parts.pop()
    return None


def resolve(root, including, name, quoted):
    """The included file as a path from the root, or None if it is not in the
    tree. A quoted name is looked up beside the including file first, then
    from the root, the order in which the compiler looks."""
    places = [os.path.dirname(including)] if quoted else []
    places.append("")
    for place in places:
        path = os.path.normpath(os.path.join(place, name))
        if not path.startswith("..") and os.path.isfile(os.path.join(root, path)):
            return path.replace(os.sep, "/")
    return None


def upward_includes(root):
    """One message per include in a checked folder that its layer may not use."""
    found = []
    for top in sorted({folder.split("/")[0] for folder in ALLOWED}):
        for directory, subfolders, files in os.walk(os.path.join(root, top)):
            subfolders.sort()
            for file_name in sorted(files):
                if not file_name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(directory, file_name), root)
                path = path.replace(os.sep, "/")
                found += file_upward_includes(root, path)
    return found


def file_upward_includes(root, path):
    layer = folder_of(path)
    found = []
    with open(os.path.join(root, path), encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = resolve(root, path, match.group(2), match.group(1) == '"')
            if included is None:
                continue  # a system header
            target = folder_of(included)
            if target not in ALLOWED[layer]:
                found.append(f"{path}:{number}: includes {included}, but {layer}/ may include "
                             f"only {', '.join(sorted(ALLOWED[layer]))}")
    return found

