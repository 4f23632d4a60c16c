"""The two questions the programs answer from the command line, --help and
--version, and what velmora does with every other argument: nothing."""

import os
import subprocess

import terminal
from steps import MENU

USAGE = [
    "Usage: velmora [--help | --version]",
    "The ticket office for trains: run it in a terminal window of at least 80",
    "columns and 24 rows, in the folder that holds the base, kovra.dat, and the",
    "ticket log, kovra.txt. Any other argument is ignored.",
    "",
    "  --help     show this text and exit",
    "  --version  show the version and exit",
    "",
    "The keys, the screens and the files: man velmora",
]
SAMPLE_USAGE = [
    "Usage: velmora-sample FOLDER",
    "Writes FOLDER/kovra.dat, a base of 40 sample trains for velmora, unless a",
    "kovra.dat is there already.",
    "",
    "  --help     show this text and exit",
    "  --version  show the version and exit",
]
SAMPLE_BASE_SIZE = 40 * 35


def project_version():
    """The version the build was made for: project() of CMakeLists.txt, as
    the build folder beside the program keeps it."""
    cache = os.path.join(os.path.dirname(terminal.BINARY), "CMakeCache.txt")
    with open(cache, encoding="utf-8") as source:
        for line in source:
            if line.startswith("CMAKE_PROJECT_VERSION:STATIC="):
                return line.split("=", 1)[1].strip()
    raise AssertionError(f"{cache} names no project version")


def version_lines(program):
    return [f"{program} {project_version()}",
            "Copyright (c) 2026 Velmora ticket office software",
            "Released under the MIT licence.",
            "There is NO WARRANTY, to the extent permitted by law."]


def text(lines):
    return "".join(line + "\n" for line in lines)


class CommandLineTest(terminal.TerminalTest):

    def run_closed_input(self, program, *arguments):
        """Runs `program` in the working folder with standard input closed,
        which a start on the terminal would stop at with 103."""
        return subprocess.run(["sh", "-c", 'exec "$0" "$@" <&-', program, *arguments],
                              cwd=self.folder, capture_output=True, text=True, check=False)

    def test_velmora_answers_help_and_version_without_terminal_or_files(self):
        cases = [(["--help"], USAGE), (["--version"], version_lines("velmora")),
                 (["anything", "--version", "--help"], version_lines("velmora")),
                 (["--help", "--version"], USAGE)]
        self.write_file("kovra.dat", b"")
        for arguments, shown in cases:
            with self.subTest(arguments=arguments):
                done = self.run_closed_input(terminal.BINARY, *arguments)
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, text(shown), ""))
                self.assertEqual(os.listdir(self.folder), ["kovra.dat"])
                self.assertEqual(self.read_file("kovra.dat"), b"")

    def test_an_answer_that_cannot_be_written_ends_with_1(self):
        sample = os.path.join(os.path.dirname(terminal.BINARY), "velmora-sample")
        for program in (terminal.BINARY, sample):
            for argument in ("--help", "--version"):
                with self.subTest(program=os.path.basename(program), argument=argument), \
                        open("/dev/full", "w") as full:
                    done = subprocess.run([program, argument], cwd=self.folder, stdout=full,
                                          stdin=subprocess.DEVNULL, check=False)
                    self.assertEqual(done.returncode, 1)
                    self.assertEqual(os.listdir(self.folder), [])

    def test_velmora_help_in_a_terminal_leaves_its_modes_alone(self):
        for argument, shown in (("--help", USAGE), ("--version", version_lines("velmora"))):
            with self.subTest(argument=argument):
                term = self.launch(wrapper=f"{{program}} {argument}")
                self.assertEqual(term.exit_code(), 0)
                self.assertScreen(term.screen(), shown)
                self.assertEqual(term.modes_after(), term.modes_before())
                term.close()

    def test_velmora_ignores_every_other_argument(self):
        for arguments in ("-h", "--help=yes --versions", "kovra.dat -- --HELP"):
            with self.subTest(arguments=arguments):
                term = self.launch(wrapper=f"{{program}} {arguments}")
                self.assertScreen(term.wait_for(MENU[-1], row=len(MENU)), MENU)
                term.type("0")
                self.assertEqual(term.exit_code(), 0)
                self.assertEqual(os.listdir(self.folder), [])
                term.close()

    def test_sample_answers_help_and_version(self):
        sample = os.path.join(os.path.dirname(terminal.BINARY), "velmora-sample")
        for arguments, shown in ((["--help"], SAMPLE_USAGE),
                                 (["--version"], version_lines("velmora-sample")),
                                 (["office", "--help"], SAMPLE_USAGE)):
            with self.subTest(arguments=arguments):
                done = self.run_closed_input(sample, *arguments)
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, text(shown), ""))
                self.assertEqual(os.listdir(self.folder), [])

    def test_sample_refuses_a_wrong_command_line_and_writes_nothing(self):
        sample = os.path.join(os.path.dirname(terminal.BINARY), "velmora-sample")
        os.mkdir(self.path("office"))
        cases = [([], "no folder given"), (["office", "office"], "one folder only"),
                 (["-h", "office"], "unknown option '-h'"),
                 (["--folder=office"], "unknown option '--folder=office'")]
        for arguments, problem in cases:
            with self.subTest(arguments=arguments):
                done = self.run_closed_input(sample, *arguments)
                self.assertEqual((done.returncode, done.stdout, done.stderr),
                                 (2, "", f"velmora-sample: {problem}\n"
                                  "Try 'velmora-sample --help' for more information.\n"))
                self.assertEqual(os.listdir(self.path("office")), [])

    def test_sample_takes_a_folder_named_like_an_option_after_two_hyphens(self):
        sample = os.path.join(os.path.dirname(terminal.BINARY), "velmora-sample")
        os.mkdir(self.path("--help"))
        done = self.run_closed_input(sample, "--", "--help")
        self.assertEqual((done.returncode, done.stdout),
                         (0, "--help/kovra.dat: 40 sample trains\n"), done.stderr)
        self.assertEqual(os.path.getsize(self.path("--help/kovra.dat")), SAMPLE_BASE_SIZE)


if __name__ == "__main__":
    terminal.main()
