"""What the files keep when the program is killed, signalled or
stopped by a full disk halfway through a train entry or a booking, and how
it meets odd files and folders: a FIFO, a read-only file system, a folder
deleted under it and a umask that leaves no write permission."""

import os
import shutil
import signal
import stat
import subprocess

import terminal
from kovra import MOSCOW_TRAIN, MOSCOW_TRAIN_BOOKED, TVER_TRAIN, ticket, train_record
from steps import (BOOKING_FIELDS, ENTRY_FIELDS, MENU, PAUSE, TRAIN_NUMBER_PROMPT, ask_for_train,
                   end_pause, enter_train, fill, runtime_error, start_booking)

BASE = MOSCOW_TRAIN + TVER_TRAIN
BOOKED_BASE = MOSCOW_TRAIN_BOOKED + TVER_TRAIN
EARLIER_TICKET = ticket("Анна Смирнова", "4510 000001", 7, "Tver", "23:45", "1")

KAZAN_ANSWERS = ["55", "Казань", "820", "11:30", "6:15", "70", "12"]
KAZAN = train_record(55, "Казань", 820, (11, 30), (6, 15), (17, 45), 70, 12)

# The name and passport lines alone pass 128 bytes, so a log that let a
# full 128-byte buffer out before the ticket ends would show part of it.
LONG_NAME = "Александра Константиновна Преображенская-Дмитриевская"
LONG_PASSPORT = "4510 " + "1234567890" * 5
BOOKING_ANSWERS = [LONG_NAME, LONG_PASSPORT, "12"]
LONG_TICKET = ticket(LONG_NAME, LONG_PASSPORT, 101, "Москва", "22:30", "12")


def numbered_trains(count):
    return b"".join(train_record(n, f"Поезд {n}", 100 + n, (1, n), (8, 0), (9, n), 10, 50)
                    for n in range(1, count + 1))


class FaultsTest(terminal.TerminalTest):

    def write_base_and_log(self):
        self.write_file("kovra.dat", BASE)
        self.write_file("kovra.txt", EARLIER_TICKET)

    def assertFiles(self, base, log):
        self.assertEqual(self.read_file("kovra.dat"), base)
        self.assertEqual(self.read_file("kovra.txt"), log)

    def test_kill_during_train_entry_keeps_whole_records(self):
        # Killed after 0 to 7 answered fields; the train is in the file once
        # its last field is in.
        for answered in range(len(KAZAN_ANSWERS) + 1):
            with self.subTest(answered_fields=answered):
                self.write_file("kovra.dat", BASE)
                term = self.start()
                term.type("2")
                fill(term, ENTRY_FIELDS, KAZAN_ANSWERS[:answered])
                term.send_signal(signal.SIGKILL)
                term.exit_code()
                complete = answered == len(KAZAN_ANSWERS)
                self.assertEqual(self.read_file("kovra.dat"), BASE + (KAZAN if complete else b""))
                term.close()

    def test_kill_during_booking_keeps_whole_tickets(self):
        # Killed after 0 to 3 answered fields of "Personal data"; with all
        # three the ticket is logged and the seat taken.
        for answered in range(len(BOOKING_ANSWERS) + 1):
            with self.subTest(answered_fields=answered):
                self.write_base_and_log()
                term = self.start()
                start_booking(term, "101")
                fill(term, BOOKING_FIELDS, BOOKING_ANSWERS[:answered])
                term.send_signal(signal.SIGKILL)
                term.exit_code()
                if answered == len(BOOKING_ANSWERS):
                    self.assertFiles(BOOKED_BASE, EARLIER_TICKET + LONG_TICKET)
                else:
                    self.assertFiles(BASE, EARLIER_TICKET)
                term.close()

    def test_hangup_and_terminate_mid_field_restore_the_terminal_and_files(self):
        def at_price_field(term):
            term.type("2")
            fill(term, ENTRY_FIELDS, KAZAN_ANSWERS[:5])

        def at_passport_field(term):
            start_booking(term, "101")
            fill(term, BOOKING_FIELDS, BOOKING_ANSWERS[:1])

        places = [("a number field of train entry", at_price_field),
                  ("the Personal data screen", at_passport_field)]
        for signal_number in (signal.SIGHUP, signal.SIGTERM):
            for place, go_there in places:
                with self.subTest(signal=signal.Signals(signal_number).name, place=place):
                    self.write_base_and_log()
                    term = self.start()
                    go_there(term)
                    term.send_signal(signal_number)
                    self.assertEqual(term.modes_after(), term.modes_before())
                    self.assertFiles(BASE, EARLIER_TICKET)
                    term.close()

    def test_full_disk_during_train_entry_keeps_earlier_trains(self):
        # 13 records fill 455 bytes; a limit of one 512-byte block leaves
        # room for one more and part of the next.
        earlier = numbered_trains(13)
        self.write_file("kovra.dat", earlier)
        term = self.start(file_limit_blocks=1)
        term.type("2")
        fill(term, ENTRY_FIELDS, KAZAN_ANSWERS)
        term.press("Enter")  # yes: one more train
        term.wait_until(lambda rows: rows[2] == "Number:", "a cleared entry screen")
        fill(term, ENTRY_FIELDS, KAZAN_ANSWERS[:-1])
        term.type(KAZAN_ANSWERS[-1])
        term.press("Enter")
        self.assertEqual(term.exit_code(), 101)
        self.assertRow(term.screen(), 10, runtime_error(101))
        # The part of the record that found room is taken back.
        kept = earlier + KAZAN
        self.assertEqual(self.read_file("kovra.dat"), kept)

        # Without the limit the next train follows.
        term = self.start()
        enter_train(term, KAZAN_ANSWERS)
        self.assertEqual(self.read_file("kovra.dat"), kept + KAZAN)

    def test_full_disk_during_ticket_changes_neither_file(self):
        # Three tickets fill 456 bytes; the fourth passes one 512-byte block.
        log = EARLIER_TICKET * 3
        self.write_file("kovra.dat", BASE)
        self.write_file("kovra.txt", log)
        self.assertGreater(len(log) + len(LONG_TICKET), 512)
        term = self.start(file_limit_blocks=1)
        start_booking(term, "101")
        fill(term, BOOKING_FIELDS, BOOKING_ANSWERS[:-1])
        term.type(BOOKING_ANSWERS[-1])
        term.press("Enter")
        self.assertEqual(term.exit_code(), 101)
        self.assertRow(term.screen(), 6, runtime_error(101))
        self.assertFiles(BASE, log)

    def assertStoppedUnderMenu(self, term, number, rows_below=()):
        self.assertEqual(term.exit_code(), number)
        self.assertScreen(term.screen(), MENU + list(rows_below) + [runtime_error(number)])

    def test_fifo_is_refused_at_once_as_base_or_log(self):
        # Read, a FIFO would wait for ever for a writer that never comes; it
        # is refused with 5 before anything is read, as a folder is.
        asked = ["", TRAIN_NUMBER_PROMPT + "7"]
        cases = [("list", lambda term: term.type("1"), []),
                 ("entry", lambda term: term.type("2"), []),
                 ("details", lambda term: ask_for_train(term, "3", "7"), asked),
                 ("booking", lambda term: ask_for_train(term, "4", "7"), asked)]
        for screen, choose, rows_below in cases:
            with self.subTest(screen=screen):
                os.mkfifo(self.path("kovra.dat"))
                try:
                    term = self.start()
                    choose(term)
                    self.assertStoppedUnderMenu(term, 5, rows_below)
                    self.assertTrue(stat.S_ISFIFO(os.lstat(self.path("kovra.dat")).st_mode))
                    term.close()
                finally:
                    os.unlink(self.path("kovra.dat"))

        with self.subTest(file="kovra.txt"):
            self.write_file("kovra.dat", BASE)
            os.mkfifo(self.path("kovra.txt"))
            term = self.start()
            ask_for_train(term, "4", "7")
            self.assertEqual(term.exit_code(), 5)
            self.assertScreen(term.screen(), [runtime_error(5)])  # on the cleared screen
            self.assertEqual(self.read_file("kovra.dat"), BASE)

    def mount_read_only(self, files):
        """Mounts a small tmpfs at the working folder with `files` in it, then
        makes it read-only; skips the test where no mount is allowed."""
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "velmora-e2e",
                                  self.folder], capture_output=True, text=True, check=False)
        if mounted.returncode != 0:
            self.skipTest("no tmpfs can be mounted here (needs root): "
                          + (mounted.stderr.strip() or "mount failed"))
        # Lazy: the tmux server of the last run may still be ending in it.
        self.addCleanup(subprocess.run, ["umount", "-l", self.folder], check=False)
        for name, data in files.items():
            self.write_file(name, data)
        subprocess.run(["mount", "-o", "remount,ro", self.folder], check=True)

    def test_read_only_file_system_stops_with_150(self):
        if shutil.which("mount") is None:
            self.skipTest("mount is missing: no read-only file system to try")
        self.mount_read_only({"kovra.dat": BASE, "kovra.txt": EARLIER_TICKET})
        for screen, key in (("entry", "2"), ("list", "1")):
            with self.subTest(screen=screen):
                term = self.start()
                term.type(key)
                self.assertStoppedUnderMenu(term, 150)
                term.close()
        self.assertEqual(self.read_file("kovra.dat"), BASE)

    def test_entry_on_a_read_only_file_system_without_a_base_stops_with_150(self):
        if shutil.which("mount") is None:
            self.skipTest("mount is missing: no read-only file system to try")
        self.mount_read_only({})
        term = self.start()
        term.type("2")
        self.assertStoppedUnderMenu(term, 150)
        self.assertEqual(os.listdir(self.folder), [])

    def test_folder_deleted_while_the_program_runs(self):
        # Entry cannot make a base in a folder that is gone (path not found);
        # the list, the look-up and the booking find no base in it (file not
        # found).
        asked = ["", TRAIN_NUMBER_PROMPT + "7"]
        cases = [("entry", lambda term: term.type("2"), 3, []),
                 ("list", lambda term: term.type("1"), 2, []),
                 ("details", lambda term: ask_for_train(term, "3", "7"), 2, asked),
                 ("booking", lambda term: ask_for_train(term, "4", "7"), 2, asked)]
        for screen, choose, number, rows_below in cases:
            with self.subTest(screen=screen):
                os.makedirs(self.folder, exist_ok=True)
                term = self.start()
                os.rmdir(self.folder)
                choose(term)
                self.assertStoppedUnderMenu(term, number, rows_below)
                term.close()

    def test_umask_without_write_lets_the_new_files_be_written(self):
        # The files come out read-only, as the umask asks, but the run that
        # made them writes them all the same.
        term = self.start(umask="0222")
        enter_train(term, KAZAN_ANSWERS)
        self.assertEqual(self.read_file("kovra.dat"), KAZAN)
        self.assertEqual(stat.S_IMODE(os.stat(self.path("kovra.dat")).st_mode), 0o444)
        term.close()

        os.chmod(self.path("kovra.dat"), 0o644)
        self.write_file("kovra.dat", BASE)
        term = self.start(umask="0222")
        start_booking(term, "101")
        fill(term, BOOKING_FIELDS, BOOKING_ANSWERS)
        end_pause(term)
        self.assertFiles(BOOKED_BASE, LONG_TICKET)
        self.assertEqual(stat.S_IMODE(os.stat(self.path("kovra.txt")).st_mode), 0o444)

        # The next booking finds the log read-only and stops before a field.
        ask_for_train(term, "4", "101")
        self.assertEqual(term.exit_code(), 5)
        self.assertScreen(term.screen(), [runtime_error(5)])
        self.assertFiles(BOOKED_BASE, LONG_TICKET)


    def test_a_folder_without_write_permission_still_books_into_its_files(self):
        # A cashier who may write the base and the log but not the folder:
        # the booking's side file cannot be made, and it goes without one.
        if os.geteuid() != 0 or shutil.which("setpriv") is None:
            self.skipTest("needs root and setpriv to run the program as another user")
        self.write_base_and_log()
        for name in ("kovra.dat", "kovra.txt"):
            os.chmod(self.path(name), 0o666)
        path = self.folder
        while path != "/":  # the way to the folder open to the cashier
            os.chmod(path, os.stat(path).st_mode | 0o055)
            path = os.path.dirname(path)
        os.chmod(self.folder, 0o755)
        term = self.start(wrapper="setpriv --reuid=4301 --regid=4301 --clear-groups {program}")
        start_booking(term, "101")
        fill(term, BOOKING_FIELDS, BOOKING_ANSWERS)
        self.assertFiles(BOOKED_BASE, EARLIER_TICKET + LONG_TICKET)
        self.assertEqual(sorted(os.listdir(self.folder)), ["kovra.dat", "kovra.txt"])


if __name__ == "__main__":
    terminal.main()
