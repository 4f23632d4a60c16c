"""What the files keep when the program is killed, signalled, locked out or
stopped by a full disk halfway through a train entry or a booking."""

import signal

import terminal
from kovra import MOSCOW_TRAIN, MOSCOW_TRAIN_BOOKED, TVER_TRAIN, ticket, train_record
from steps import (BOOKING_FIELDS, ENTRY_FIELDS, MENU, PAUSE, fill, runtime_error,
                   start_booking)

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

    def test_second_copy_is_refused_while_a_booking_holds_the_base(self):
        self.write_base_and_log()
        first = self.start()
        start_booking(first, "101")
        fill(first, BOOKING_FIELDS, [])

        second = self.start()
        second.type("1")
        self.assertEqual(second.exit_code(), 5)
        self.assertScreen(second.screen(), MENU + [runtime_error(5)])

        fill(first, BOOKING_FIELDS, BOOKING_ANSWERS)
        self.assertFiles(BOOKED_BASE, EARLIER_TICKET + LONG_TICKET)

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
        kept = earlier + KAZAN
        self.assertEqual(self.read_file("kovra.dat")[:len(kept)], kept)

        # Without the limit the next train writes over the partial record.
        term = self.start()
        term.type("2")
        fill(term, ENTRY_FIELDS, KAZAN_ANSWERS)
        term.type("n")
        term.wait_for(PAUSE, row=10)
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


if __name__ == "__main__":
    terminal.main()
