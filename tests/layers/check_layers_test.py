"""The layer check on small trees of its own, then on the program's tree."""

import os
import tempfile
import unittest

import check_layers

# Headers every case's tree has, one in each folder.
HEADERS = ["app/a.h", "screens/s.h", "trains/t.h", "console/c.h", "console/platform/p.h",
           "console/terminal/m.h", "console/files/f.h", "tools/o.h", "tests/unit/u.h",
           "fuzz/f.h", "bench/b.h"]

# (file, its include line, whether the check must report it)
CASES = [
    ("console/platform/x.cc", '#include "console/platform/p.h"', False),
    ("console/platform/x.cc", '#include "console/c.h"', True),
    ("console/platform/x.h", '#include "trains/t.h"', True),
    ("console/x.cc", '#include "console/platform/p.h"', False),
    # The platform's two rooms know nothing of each other.
    ("console/terminal/x.cc", '#include "console/platform/p.h"', False),
    ("console/terminal/x.cc", '#include "console/files/f.h"', True),
    ("console/files/x.cc", '#include "console/platform/p.h"', False),
    ("console/files/x.cc", '#include "console/terminal/m.h"', True),
    ("console/files/x.cc", '#include "console/c.h"', True),
    ("console/platform/x.cc", '#include "console/terminal/m.h"', True),
    ("console/x.cc", '#include "console/terminal/m.h"', False),
    ("trains/x.cc", '#include "console/files/f.h"', False),
    ("console/x.h", '#include "trains/t.h"', True),
    ("trains/x.cc", '#include "console/c.h"', False),
    ("trains/x.cc", '#include "screens/s.h"', True),
    ("screens/x.cc", '#include "trains/t.h"', False),
    ("screens/x.cc", '#include "app/a.h"', True),
    ("app/x.cc", '#include "screens/s.h"', False),
    ("app/x.cc", '#include "tools/o.h"', True),
    ("tools/x.cc", '#include "trains/t.h"', False),
    ("tools/x.cc", '#include "console/platform/p.h"', False),
    ("tools/x.cc", '#include "screens/s.h"', True),
    ("trains/x.cc", '#include "tests/unit/u.h"', True),
    ("console/x.cc", '#include "fuzz/f.h"', True),
    ("tests/unit/x.cc", '#include "app/a.h"', False),
    ("fuzz/x.cc", '#include "app/a.h"', False),
    ("bench/x.cc", '#include "tools/o.h"', False),
    # The other ways of naming a header.
    ("trains/x.cc", '#include <screens/s.h>', True),
    ("trains/x.cc", '  #  include "screens/s.h"  // spaced', True),
    ("console/platform/x.cc", '#include "../c.h"', True),
    ("screens/x.cc", '#include "s.h"', False),
    ("trains/x.cc", '#include "../screens/s.h"', True),
    ("console/x.cc", '#include <vector>', False),
    ("console/x.cc", '#include "not_in_the_tree.h"', False),
]


def write_tree(root, files):
    for name, text in files:
        os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
        with open(os.path.join(root, name), "w", encoding="utf-8") as file:
            file.write(text)


class CheckLayersTest(unittest.TestCase):

    def test_each_include_is_judged_by_the_layers(self):
        for path, line, upward in CASES:
            with self.subTest(path=path, line=line), tempfile.TemporaryDirectory() as root:
                write_tree(root, [(header, "") for header in HEADERS] + [(path, line + "\n")])
                found = check_layers.upward_includes(root)
                self.assertEqual([message.split(": ")[0] for message in found],
                                 [f"{path}:1"] if upward else [])

    def test_the_report_names_the_file_line_and_header(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, [("screens/s.h", ""), ("trains/t.cc", '// a train\n#include "screens/s.h"\n')])
            self.assertEqual(check_layers.upward_includes(root), [
                "trains/t.cc:2: includes screens/s.h, but trains/ may include only "
                "console, console/files, console/platform, console/terminal, trains"])

    def test_the_program_includes_only_downwards(self):
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        self.assertEqual(check_layers.upward_includes(root), [])


if __name__ == "__main__":
    unittest.main()
