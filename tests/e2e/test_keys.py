"""Keys as terminals send them: Alt with keys that have no Alt code, the
application keypad, keys that give no character, and line feeds."""

import terminal
from kovra import MOSCOW_TRAIN, TVER_TRAIN
from steps import (MENU, PAUSE, PROMPT_ROW_UNDER_MENU, TRAIN_NUMBER_PROMPT, at_train_number,
                   wait_for_menu_alone)

ESC = b"\x1b"
# Each is one key, sent as the terminal sends it: Esc and the key together.
ALT_KEYS_WITHOUT_ALT_CODE = {
    "Alt+Backspace": ESC + b"\x7f",
    "Alt+Enter": ESC + b"\r",
    "Alt+Space": ESC + b" ",
    "Alt+Tab": ESC + b"\t",
    "Alt+.": ESC + b".",
    "Alt+]": ESC + b"]",
    "Alt+Н": ESC + "Н".encode(),
}
# The application keypad's 0 to 9 and Enter.
KEYPAD_DIGITS = [ESC + b"O" + bytes([ord("p") + digit]) for digit in range(10)]
KEYPAD_ENTER = ESC + b"OM"

DETAILS_OF_101 = [
    "Train information",
    "",
    "Number:      101",
    "Destination: Москва",
    "Distance:    1850 km",
    "Time:        05:50",
    "Departure:   22:30",
    "Arriving:    04:20",
    "Price:       $120",
    "Seat:        45",
    "",
    PAUSE,
]


class KeysTest(terminal.TerminalTest):

    def test_alt_with_a_key_without_alt_code_changes_nothing_at_the_menu(self):
        # Never a lone Esc ("Good bye") and then the key: the list that menu
        # key 1 starts on an empty base shows only once the keys before it
        # were read.
        self.write_file("kovra.dat", b"")
        term = self.start()
        for name, key in ALT_KEYS_WITHOUT_ALT_CODE.items():
            with self.subTest(name):
                term.send_bytes(key)
        term.type("1")
        self.assertScreen(term.wait_for(PAUSE, row=PROMPT_ROW_UNDER_MENU), MENU + ["", PAUSE])

    def test_alt_with_a_key_without_alt_code_keeps_the_typed_field(self):
        self.write_file("kovra.dat", MOSCOW_TRAIN + TVER_TRAIN)
        term = self.start()
        at_train_number(term, "3")
        term.type("10")
        for key in ALT_KEYS_WITHOUT_ALT_CODE.values():
            term.send_bytes(key)
        term.type("1")
        term.wait_for(TRAIN_NUMBER_PROMPT + "101", row=PROMPT_ROW_UNDER_MENU)
        term.press("Enter")
        self.assertScreen(term.wait_for(PAUSE, row=len(DETAILS_OF_101)), DETAILS_OF_101)

    def test_keypad_digits_and_enter_at_a_number_field(self):
        self.write_file("kovra.dat", MOSCOW_TRAIN + TVER_TRAIN)
        term = self.start()
        at_train_number(term, "3")
        for digit in (1, 0, 1):
            term.send_bytes(KEYPAD_DIGITS[digit])
        term.wait_for(TRAIN_NUMBER_PROMPT + "101", row=PROMPT_ROW_UNDER_MENU)
        term.send_bytes(KEYPAD_ENTER)
        self.assertScreen(term.wait_for(PAUSE, row=len(DETAILS_OF_101)), DETAILS_OF_101)

    def test_every_keypad_digit_is_typed(self):
        term = self.start()
        at_train_number(term, "3")
        term.send_bytes(b"".join(KEYPAD_DIGITS))
        term.wait_for(TRAIN_NUMBER_PROMPT + "0123456789", row=PROMPT_ROW_UNDER_MENU)

    def test_a_key_without_character_ends_the_pause(self):
        keys = [("an unknown function key (F13)", b"\x1b[25~"),
                ("a modified key with no PC code", b"\x1b[1;5E"),
                ("Alt+Backspace", ESC + b"\x7f"),
                ("an 8-bit meta byte", b"\xe1")]
        self.write_file("kovra.dat", b"")
        term = self.start()
        for name, key in keys:
            with self.subTest(name):
                term.type("1")
                term.wait_for(PAUSE, row=PROMPT_ROW_UNDER_MENU)
                term.send_bytes(key)
                term.wait_until(lambda rows: rows[PROMPT_ROW_UNDER_MENU - 1] == "",
                                "the pause erased")
        term.type("0")
        self.assertEqual(term.exit_code(), 0)

    def test_reports_that_are_no_keys_leave_the_pause(self):
        # Focus, a mouse report and a paste frame do not end the pause, so
        # the 0 after them does, and the menu goes on.
        self.write_file("kovra.dat", b"")
        term = self.start()
        term.type("1")
        term.wait_for(PAUSE, row=PROMPT_ROW_UNDER_MENU)
        term.send_bytes(b"\x1b[I")
        term.send_bytes(b"\x1b[O")
        term.send_bytes(b"\x1b[M\x23\x30\x21")
        term.send_bytes(b"\x1b[<35;10;5M")
        term.send_bytes(b"\x1b[200~\x1b[201~")
        term.type("0")
        wait_for_menu_alone(term)
        term.type("0")
        self.assertEqual(term.exit_code(), 0)

    def test_a_line_feed_on_its_own_after_enter_is_a_key(self):
        # The Enter that ends the field is CR alone; a line feed typed
        # later ends the pause as Enter does.
        self.write_file("kovra.dat", MOSCOW_TRAIN + TVER_TRAIN)
        term = self.start()
        at_train_number(term, "3")
        term.type("101")
        term.press("Enter")
        term.wait_for(PAUSE, row=len(DETAILS_OF_101))
        term.send_bytes(b"\n")
        wait_for_menu_alone(term)


if __name__ == "__main__":
    terminal.main()
