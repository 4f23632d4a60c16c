"""An office of several windows on one base: each test starts two or more
copies of the program in tmux terminals of their own on the same folder, as
cashiers at several windows do."""

import fcntl
import os
import signal
import stat
import struct
import subprocess
import threading
import time

import office
import terminal
from kovra import MOSCOW_TRAIN, TVER_TRAIN, ticket, train_record
from steps import (BOOKING_FIELDS, ENTRY_FIELDS, PAUSE, PROMPT_ROW_UNDER_MENU,
                   TRAIN_NUMBER_PROMPT, ask_for_train, end_pause, enter_train, fill,
                   start_booking)

BASE = MOSCOW_TRAIN + TVER_TRAIN
ANSWERS_A = ["Анна Смирнова", "4510 000001", "1"]
ANSWERS_B = ["Иван Петров", "4510 123456", "2"]
TICKET_A = ticket(*ANSWERS_A[:2], 101, "Москва", "22:30", ANSWERS_A[2])
TICKET_B = ticket(*ANSWERS_B[:2], 101, "Москва", "22:30", ANSWERS_B[2])
# Long enough for the waiting window to have shown anything it would show.
SETTLE_SECONDS = 0.5


def moscow(seat):
    return train_record(101, "Москва", 1850, (5, 50), (22, 30), (4, 20), 120, seat)


def tver(seat):
    return train_record(7, "Tver", 167, (2, 30), (23, 45), (2, 15), 15, seat)


def many_trains(count):
    return b"".join(train_record(1000 + n, f"Город {n}", 100, (1, 0), (8, 0), (9, 0), 10, 50)
                    for n in range(count))


class SeveralWindowsTest(terminal.TerminalTest):

    def assertWaitsForTheHold(self, term, number):
        """The window asked for a held train and waits: the number it typed
        stays in view, and its booking screen does not come."""
        term.wait_for(TRAIN_NUMBER_PROMPT + number, row=PROMPT_ROW_UNDER_MENU)
        time.sleep(SETTLE_SECONDS)
        rows = term.screen()
        self.assertRow(rows, PROMPT_ROW_UNDER_MENU, TRAIN_NUMBER_PROMPT + number)
        self.assertFalse(any("Personal data" in row for row in rows), "the booking screen came")
        self.assertEqual(term.cursor(), (1, PROMPT_ROW_UNDER_MENU + 1))

    def booking_and_waiting(self):
        """Two windows: the first at the "Personal data" screen of train 101,
        the second asking for the same train and waiting for it."""
        first = self.start()
        start_booking(first, "101")
        second = self.start()
        ask_for_train(second, "4", "101")
        self.assertWaitsForTheHold(second, "101")
        return first, second

    def test_every_screen_works_while_another_window_books(self):
        self.write_file("kovra.dat", BASE)
        first = self.start()
        start_booking(first, "101")
        fill(first, BOOKING_FIELDS, ANSWERS_A[:1])

        second = self.start()
        second.type("1")
        second.wait_for("  1|      7 | Tver", row=6)
        end_pause(second)
        ask_for_train(second, "3", "101")
        second.wait_for("Seat:        45", row=10)
        end_pause(second)
        start_booking(second, "7")
        fill(second, BOOKING_FIELDS, ANSWERS_B)
        end_pause(second)
        enter_train(second, ["55", "Казань", "820", "11:30", "6:15", "70", "12"])

        fill(first, BOOKING_FIELDS[1:], ANSWERS_A[1:])
        kazan = train_record(55, "Казань", 820, (11, 30), (6, 15), (17, 45), 70, 12)
        self.assertEqual(self.read_file("kovra.dat"), moscow(44) + tver(299) + kazan)
        self.assertEqual(self.read_file("kovra.txt"),
                         ticket(*ANSWERS_B[:2], 7, "Tver", "23:45", ANSWERS_B[2]) + TICKET_A)

    def test_the_list_waiting_at_a_page_holds_nobody_up(self):
        base = many_trains(20)
        self.write_file("kovra.dat", base)
        lister = self.start()
        lister.type("1")
        lister.wait_for(PAUSE, row=24)

        other = self.start()
        enter_train(other, ["56", "Омск", "2700", "2:30", "23:45", "60", "5"])
        end_pause(other)
        start_booking(other, "1019")  # the last train of the list
        fill(other, BOOKING_FIELDS, ANSWERS_B)
        omsk = train_record(56, "Омск", 2700, (2, 30), (23, 45), (2, 15), 60, 5)
        booked = base[:19 * 35] + train_record(1019, "Город 19", 100, (1, 0), (8, 0), (9, 0),
                                               10, 49)
        self.assertEqual(self.read_file("kovra.dat"), booked + omsk)

        # The list goes on past the page with what the base holds now.
        lister.press("Space")
        rows = lister.wait_for("  2|     56 | Омск", row=7)
        self.assertRow(rows, 6, "  1|   1019 | Город 19     | 100  | 01:00 |  08:00 |  09:00 | 10"
                                "    | 49")

    def test_the_same_train_waits_for_the_first_window_and_reads_its_count(self):
        # The first window ends its booking in each way a window ends; the
        # waiting one goes on at once with the count as the first left it.
        endings = [
            ("the booking done", None, 43, TICKET_A + TICKET_B),
            ("Ctrl-C", "C-c", 44, TICKET_B),
            ("a hang-up", signal.SIGHUP, 44, TICKET_B),
            ("kill -9", signal.SIGKILL, 44, TICKET_B),
        ]
        for ending, how, seats_left, log in endings:
            with self.subTest(ending=ending):
                self.write_file("kovra.dat", BASE)
                self.write_file("kovra.txt", b"")
                first = self.start()
                second = self.start()
                try:
                    start_booking(first, "101")
                    fill(first, BOOKING_FIELDS, ANSWERS_A[:2])
                    ask_for_train(second, "4", "101")
                    self.assertWaitsForTheHold(second, "101")
                    if how is None:
                        fill(first, BOOKING_FIELDS[2:], ANSWERS_A[2:])
                    elif isinstance(how, str):
                        first.press(how)
                        self.assertEqual(first.exit_code(), 255)
                    else:
                        first.send_signal(how)
                        first.exit_code()
                    fill(second, BOOKING_FIELDS, ANSWERS_B)
                    self.assertEqual(self.read_file("kovra.dat"),
                                     moscow(seats_left) + tver(300))
                    self.assertEqual(self.read_file("kovra.txt"), log)
                finally:
                    first.close()
                    second.close()

    def test_the_last_seat_goes_to_the_first_window_only(self):
        self.write_file("kovra.dat", moscow(1) + tver(300))
        first, second = self.booking_and_waiting()
        fill(first, BOOKING_FIELDS, ANSWERS_A)
        rows = second.wait_for("Sorry, all tickets for the train are booked", row=1)
        self.assertScreen(rows, ["Sorry, all tickets for the train are booked", "", PAUSE])
        self.assertEqual(self.read_file("kovra.dat"), moscow(0) + tver(300))
        self.assertEqual(self.read_file("kovra.txt"), TICKET_A)

    def test_ctrl_c_ends_a_waiting_window_at_once(self):
        self.write_file("kovra.dat", BASE)
        first, second = self.booking_and_waiting()
        second.type("Ann")  # type-ahead, then the break
        second.press("C-c")
        self.assertEqual(second.exit_code(), 255)
        self.assertRow(second.screen(), PROMPT_ROW_UNDER_MENU + 1, "^C")
        self.assertEqual(second.modes_after(), second.modes_before())
        fill(first, BOOKING_FIELDS, ANSWERS_A)
        self.assertEqual(self.read_file("kovra.dat"), moscow(44) + tver(300))

    def test_keys_typed_while_waiting_answer_the_booking_screen(self):
        self.write_file("kovra.dat", BASE)
        first, second = self.booking_and_waiting()
        for answer in ANSWERS_B:
            second.type(answer)
            second.press("Enter")
        fill(first, BOOKING_FIELDS, ANSWERS_A)
        second.wait_for(PAUSE, row=7)
        self.assertEqual(self.read_file("kovra.txt"), TICKET_A + TICKET_B)

    def test_entries_at_the_same_moment_each_add_their_record_once(self):
        self.write_file("kovra.dat", BASE)
        answers = [[str(60 + n), f"Город {n}", "100", "1:00", "8:00", "10", "50"]
                   for n in range(4)]
        windows = [self.start() for _ in answers]
        for term, typed in zip(windows, answers):
            term.type("2")
            fill(term, ENTRY_FIELDS, typed[:-1])
            term.wait_for("Seat:", row=9)
            term.type(typed[-1])
        # The last Enter of every window at once.
        threads = [threading.Thread(target=term.press, args=("Enter",)) for term in windows]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for term in windows:
            term.wait_for("Continue [y,n] ?", row=11)
            term.type("n")
        data = self.read_file("kovra.dat")
        self.assertEqual(data[:len(BASE)], BASE)
        added = [data[i:i + 35] for i in range(len(BASE), len(data), 35)]
        expected = [train_record(60 + n, f"Город {n}", 100, (1, 0), (8, 0), (9, 0), 10, 50)
                    for n in range(4)]
        self.assertEqual(sorted(added), sorted(expected))


    def test_a_waiting_window_sleeps_in_the_kernel_whatever_its_keys(self):
        # Train 101 held by another window for a second, while this one has
        # its keys piped in (typed ahead, then at their end) or, on a
        # terminal, none typed. Its thread waits in the kernel's queue,
        # asking once, and is woken only for what it must look at: no loop of
        # looks and asks while nothing comes.
        # The leak check of a sanitizer build cannot run traced.
        tracing = ["env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-e",
                   "trace=fcntl", "-o"]
        for piped in (True, False):
            with self.subTest(piped=piped):
                self.write_file("kovra.dat", BASE)
                trace = os.path.join(self.root, f"trace-{piped}")
                holder = os.open(self.path("kovra.dat"), os.O_RDWR)
                try:
                    hold = struct.pack("hhqqi", fcntl.F_WRLCK, os.SEEK_SET, (1 << 62) + 1, 1, 0)
                    fcntl.fcntl(holder, fcntl.F_OFD_SETLK, hold)
                    if piped:
                        keys = ("4101\r" + "\r".join(ANSWERS_A) + "\r 0").encode("cp866")
                        window = subprocess.Popen(tracing + [trace, terminal.BINARY],
                                                  cwd=self.folder, stdin=subprocess.PIPE,
                                                  stdout=subprocess.DEVNULL)
                        window.stdin.write(keys)
                        window.stdin.close()
                    else:
                        window = self.start(wrapper=" ".join(tracing + [trace, "{program}"]))
                        ask_for_train(window, "4", "101")
                    self.wait_for_the_hold_asked(trace)
                    time.sleep(1)
                finally:
                    os.close(holder)
                if piped:
                    self.assertEqual(window.wait(timeout=terminal.DEADLINE_SECONDS), 0)
                else:
                    window.wait_for("Personal data", row=1)
                    fill(window, BOOKING_FIELDS, ANSWERS_A)
                with open(trace) as calls:
                    waits = [call for call in calls if "F_OFD_SETLKW" in call]
                self.assertLessEqual(len(waits), 2, "the wait asked again and again")
                self.assertEqual(self.read_file("kovra.dat"), moscow(44) + TVER_TRAIN)

    def wait_for_the_hold_asked(self, trace):
        deadline = time.monotonic() + terminal.DEADLINE_SECONDS
        while time.monotonic() < deadline:
            if os.path.exists(trace):
                with open(trace) as calls:
                    if any("F_OFD_SETLKW" in call for call in calls):
                        return
            time.sleep(terminal.POLL_SECONDS)
        self.fail("the window never waited for the hold")

    def test_cashiers_of_different_users_share_a_base_in_their_groups_folder(self):
        # The office's folder belongs to its group, with the set-group-ID bit,
        # and its cashiers work with a umask that leaves the group write.
        office.skip_unless_users_can_be_made(self)
        office.make_group_folder(self.folder)
        anna = self.start(wrapper=office.cashier(4301))
        ivan = self.start(wrapper=office.cashier(4302))
        enter_train(anna, ["101", "Москва", "1850", "5:50", "22:30", "120", "45"])
        start_booking(ivan, "101")  # the log is Ivan's, the base Anna's
        fill(ivan, BOOKING_FIELDS, ANSWERS_B)
        end_pause(anna)
        start_booking(anna, "101")
        fill(anna, BOOKING_FIELDS, ANSWERS_A)
        end_pause(ivan)
        enter_train(ivan, ["7", "Tver", "167", "2:30", "23:45", "15", "300"])
        self.assertEqual(self.read_file("kovra.dat"), moscow(43) + tver(300))
        self.assertEqual(self.read_file("kovra.txt"), TICKET_B + TICKET_A)
        for name, owner in (("kovra.dat", 4301), ("kovra.txt", 4302), ("kovra.dat-journal", 4302)):
            info = os.stat(self.path(name))
            self.assertEqual((info.st_uid, info.st_gid), (owner, office.OFFICE_GROUP), name)
            self.assertEqual(stat.S_IMODE(info.st_mode), 0o664, name)
        self.assertEqual(sorted(os.listdir(self.folder)),
                         ["kovra.dat", "kovra.dat-journal", "kovra.txt"])


if __name__ == "__main__":
    terminal.main()
