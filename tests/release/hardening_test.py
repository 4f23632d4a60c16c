"""The hardening check on small programs built with and without each
protection, then on the programs named on the command line.

Usage: hardening_test.py PROGRAM... [unittest options after --]
"""

import os
import platform
import subprocess
import sys
import tempfile
import unittest

import hardening

# Its buffers' sizes are known only at run time, so that only level 3 of
# _FORTIFY_SOURCE checks its memcpy and read; its array of two file
# numbers gets a canary from -fstack-protector-strong. It is never run.
PROGRAM = r"""
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* An entry point without ENDBR64, for a program that claims IBT. */
__attribute__((nocf_check)) void start_without_endbr(void) { _exit(0); }

int main(int argc, char **argv) {
  int ends[2];
  char *copy = malloc((size_t)argc * 8);
  if (copy == NULL || pipe(ends) != 0) return 1;
  memcpy(copy, argv[0], strlen(argv[0]));
  return (int)read(ends[0], copy, (size_t)argc * 8);
}
"""

X86 = platform.machine() in ("x86_64", "AMD64")
HARDENED = ["-O2", "-fPIE", "-pie", "-fstack-protector-strong", "-fstack-clash-protection",
            "-D_FORTIFY_SOURCE=3", "-Wl,-z,relro", "-Wl,-z,now"]
if X86:
    HARDENED += ["-fcf-protection", "-Wl,-z,shstk"]

# (the hardened build's flags left out, flags added, the protections the
# check must find missing)
CASES = [
    ([], [], []),
    (["-fPIE", "-pie"], ["-no-pie"], ["PIE"]),
    (["-pie"], ["-shared"], ["PIE"]),  # position-independent, but a library
    (["-Wl,-z,relro"], ["-Wl,-z,norelro"], ["RELRO"]),
    (["-Wl,-z,now"], ["-Wl,-z,lazy"], ["BIND_NOW"]),
    (["-fstack-protector-strong"], ["-fno-stack-protector"], ["stack protector"]),
    (["-D_FORTIFY_SOURCE=3"], ["-D_FORTIFY_SOURCE=2"], ["fortify"]),
    (["-D_FORTIFY_SOURCE=3"], [], ["fortify"]),
    ([], ["-Wl,-z,execstack"], ["executable stack"]),
]
if X86:
    CASES += [
        (["-Wl,-z,shstk"], [], ["SHSTK"]),
        ([], ["-Wl,-z,ibt", "-Wl,-e,start_without_endbr"], ["IBT"]),
    ]


def build(folder, left_out=(), added=()):
    source = os.path.join(folder, "program.c")
    with open(source, "w", encoding="utf-8") as file:
        file.write(PROGRAM)
    program = os.path.join(folder, "program")
    flags = [flag for flag in HARDENED if flag not in left_out] + list(added)
    subprocess.run(["gcc", "-U_FORTIFY_SOURCE", *flags, source, "-o", program], check=True,
                   capture_output=True)
    return program


class HardeningTest(unittest.TestCase):

    def test_each_missing_protection_is_found(self):
        for left_out, added, missing in CASES:
            with self.subTest(left_out=left_out, added=added), \
                    tempfile.TemporaryDirectory() as folder:
                found = hardening.missing_protections(build(folder, left_out, added))
                self.assertEqual([name for name, _ in found], missing, found)

    def test_the_report_names_the_unchecked_calls(self):
        with tempfile.TemporaryDirectory() as folder:
            found = hardening.missing_protections(build(folder, left_out=["-D_FORTIFY_SOURCE=3"]))
        self.assertEqual(found, [("fortify", "calls memcpy, read, and no checked variant")])

    def test_a_file_that_is_no_elf_program_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "script")
            with open(path, "w", encoding="utf-8") as file:
                file.write("#!/bin/sh\n")
            with self.assertRaises(ValueError):
                hardening.missing_protections(path)

    def test_the_release_programs_are_hardened(self):
        self.assertTrue(PROGRAMS, "name the release programs on the command line")
        for program in PROGRAMS:
            with self.subTest(program=program):
                self.assertEqual(hardening.missing_protections(program), [])


if __name__ == "__main__":
    split = sys.argv.index("--") if "--" in sys.argv else len(sys.argv)
    PROGRAMS = sys.argv[1:split]
    unittest.main(argv=sys.argv[:1] + sys.argv[split + 1:])
