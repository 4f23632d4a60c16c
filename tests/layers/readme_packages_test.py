"""Keeps the README's list of packages, the apt-get line under "Try it",
the same as the one list that the make targets install from,
tools/need.sh: a package that a target comes to need is named in the
README too, and one it no longer needs leaves both."""

import os
import re
import subprocess
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# The command in a sh block, its lines joined where they end in a backslash.
APT_LINE = re.compile(r"^apt-get install ((?:[^\n\\]*\\\n)*[^\n]*)$", re.M)


def readme_packages(readme):
    found = APT_LINE.findall(readme)
    if len(found) != 1:
        raise AssertionError(f"the README has {len(found)} apt-get install lines, not one")
    return found[0].replace("\\\n", " ").split()


class ReadmePackagesTest(unittest.TestCase):

    def test_the_readme_names_the_packages_of_need_sh(self):
        listed = subprocess.run(["sh", os.path.join(ROOT, "tools", "need.sh"), "--list"],
                                capture_output=True, text=True, check=True).stdout.split()
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as source:
            self.assertEqual(readme_packages(source.read()), listed)

    def test_the_line_is_read_across_its_continuations(self):
        readme = "Try:\n\n```sh\napt-get install a b \\\n  c \\\n  d\n```\nmore\n"
        self.assertEqual(readme_packages(readme), ["a", "b", "c", "d"])

    def test_a_readme_without_the_line_or_with_two_is_refused(self):
        for readme in ("no list\n", "apt-get install a\n\napt-get install b\n"):
            with self.subTest(readme=readme), self.assertRaises(AssertionError):
                readme_packages(readme)


if __name__ == "__main__":
    unittest.main()
