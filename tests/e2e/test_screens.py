"""The four screens end to end: entry, list, details and booking, with the
bytes they leave in kovra.dat and kovra.txt."""

import re

import terminal
from kovra import MOSCOW_TRAIN, MOSCOW_TRAIN_BOOKED, TVER_TRAIN
from steps import (BOOKING_FIELDS, ENTRY_FIELDS, MENU, PAUSE, TRAIN_NUMBER_PROMPT,
                   ask_for_train, end_pause, fill, start_booking)


class ScreensTest(terminal.TerminalTest):

    def test_entered_trains_are_stored_and_listed(self):
        term = self.start()
        term.type("2")
        rows = fill(term, ENTRY_FIELDS, ["101", "Москва", "1850", "5:50", "22:30", "120", "45"])
        self.assertScreen(rows, [
            "Enter train info",
            "",
            "Number:          101",
            "Destination:     Москва",
            "Distance [km]:   1850",
            "Time [h:m]:      5:50",
            "Departure [h:m]: 22:30",
            "Price [$]:       120",
            "Seat:            45",
            "",
            "Continue [y,n] ?",
        ])
        term.press("Enter")  # yes
        term.wait_until(lambda rows: rows[2] == "Number:", "a cleared entry screen")
        fill(term, ENTRY_FIELDS, ["7", "Tver", "167", "2:30", "23:45", "15", "300"])
        term.type("n")
        rows = term.wait_for(PAUSE, row=10)
        self.assertScreen(rows, [
            "Enter train info",
            "",
            "Number:          7",
            "Destination:     Tver",
            "Distance [km]:   167",
            "Time [h:m]:      2:30",
            "Departure [h:m]: 23:45",
            "Price [$]:       15",
            "Seat:            300",
            PAUSE,
            # Blanking the question's second row is left open.
            re.compile(r"(Continue \[y,n\] \?)?"),
        ])
        self.assertEqual(self.read_file("kovra.dat"), MOSCOW_TRAIN + TVER_TRAIN)

        end_pause(term)
        term.type("1")
        self.assertScreen(term.wait_for(PAUSE, row=8), [
            "KOVRA.DAT: Train Information",
            "",
            " N | Number |     Dest     | Dist |  Time | Depart | Arrive | Price | Seat ",
            "-" * 76,
            "  0|    101 | Москва       | 1850 | 05:50 |  22:30 |  04:20 | 120   | 45 ",
            "  1|      7 | Tver         | 167  | 02:30 |  23:45 |  02:15 | 15    | 300",
            "",
            PAUSE,
        ])

    def test_details_of_a_train(self):
        self.write_file("kovra.dat", MOSCOW_TRAIN + TVER_TRAIN)
        term = self.start()
        ask_for_train(term, "3", "7")
        self.assertScreen(term.wait_for(PAUSE, row=12), [
            "Train information",
            "",
            "Number:      7",
            "Destination: Tver",
            "Distance:    167 km",
            "Time:        02:30",
            "Departure:   23:45",
            "Arriving:    02:15",
            "Price:       $15",
            "Seat:        300",
            "",
            PAUSE,
        ])

    def test_details_of_a_number_no_train_carries(self):
        self.write_file("kovra.dat", MOSCOW_TRAIN + TVER_TRAIN)
        term = self.start()
        ask_for_train(term, "3", "8")
        expected = MENU + ["", TRAIN_NUMBER_PROMPT + "8", "Sorry, no such train", "", PAUSE]
        self.assertScreen(term.wait_for(PAUSE, row=len(expected)), expected)

    def test_booking_logs_the_ticket_and_takes_a_seat(self):
        self.write_file("kovra.dat", MOSCOW_TRAIN + TVER_TRAIN)
        term = self.start()
        start_booking(term, "101")
        rows = fill(term, BOOKING_FIELDS, ["Иван Петров", "4510 123456", "12"])
        self.assertScreen(rows, [
            "Personal data",
            "",
            "Name: Иван Петров",
            "Passport number: 4510 123456",
            "Seat: 12",
            "",
            PAUSE,
        ])
        self.assertEqual(self.read_file("kovra.txt"), (
            "Name: Иван Петров\r\n"
            "Passport number: 4510 123456\r\n"
            "Train number: 101\r\n"
            "Destination: Москва\r\n"
            "Departure: 22:30\r\n"
            "Seat: 12\r\n"
            "------------------------------------\r\n").encode("cp866"))
        self.assertEqual(self.read_file("kovra.dat"), MOSCOW_TRAIN_BOOKED + TVER_TRAIN)

        end_pause(term)
        ask_for_train(term, "3", "101")
        self.assertRow(term.wait_for(PAUSE, row=12), 10, "Seat:        44")


if __name__ == "__main__":
    terminal.main()
