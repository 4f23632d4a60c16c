"""The main menu in a real terminal: its keys, its ways out, piped keys."""

import signal

import terminal
from steps import (MENU, PAUSE, PROMPT_ROW_UNDER_MENU, ROW_UNDER_MENU, TRAIN_NUMBER_PROMPT,
                   ask_for_train, end_pause, runtime_error)

PAUSE_UNDER_MENU = MENU + ["", PAUSE]  # menu key 1 on an empty kovra.dat


class MenuTest(terminal.TerminalTest):

    def test_menu_is_drawn_with_the_cursor_under_it(self):
        term = self.launch()
        rows = term.wait_for(MENU[-1], row=len(MENU))
        self.assertScreen(rows, MENU)
        self.assertEqual(term.cursor(), (1, ROW_UNDER_MENU))

    def test_keys_outside_the_menu_change_nothing(self):
        # Each case is followed by menu key 1 on an empty base, whose pause
        # shows only once every key before it has been read.
        cases = [
            ("digits 5 to 9", lambda term: term.type("56789")),
            ("letters", lambda term: term.type("abqzAQYN")),
            ("Enter", lambda term: term.press("Enter")),
            ("Backspace", lambda term: term.press("BSpace")),
            ("an arrow key", lambda term: term.press("Up")),
            ("F1", lambda term: term.press("F1")),
            ("Cyrillic letters", lambda term: term.type("МоскваЖЁяНТнт")),
        ]
        self.write_file("kovra.dat", b"")
        for name, keys in cases:
            with self.subTest(name):
                term = self.start()
                keys(term)
                term.type("1")
                self.assertScreen(term.wait_for(PAUSE, row=PROMPT_ROW_UNDER_MENU),
                                  PAUSE_UNDER_MENU)
                term.close()

    def test_arrow_key_ends_the_pause_and_its_scan_code_is_dropped(self):
        # The arrow gives a zero, which ends the pause, and the scan code 72
        # ("H"), which the menu drops.
        self.write_file("kovra.dat", b"")
        term = self.start()
        term.type("1")
        term.wait_for(PAUSE, row=PROMPT_ROW_UNDER_MENU)
        term.press("Up")
        term.wait_until(lambda rows: rows[PROMPT_ROW_UNDER_MENU - 1] == "", "the pause erased")
        term.type("1")
        self.assertScreen(term.wait_for(PAUSE, row=PROMPT_ROW_UNDER_MENU), PAUSE_UNDER_MENU)
        end_pause(term)
        term.type("0")
        self.assertEqual(term.exit_code(), 0)

    def test_ways_out_show_their_screen_exit_code_and_restore_the_terminal(self):
        cases = [
            ("key 0", lambda term: term.type("0"), ["Good bye"], 0),
            ("Esc", lambda term: term.press("Escape"), ["Good bye"], 0),
            ("Ctrl-C", lambda term: term.press("C-c"), MENU + ["^C"], 255),
            ("listing without kovra.dat", lambda term: term.type("1"),
             MENU + [runtime_error(2)], 2),
            ("a number field given abc", lambda term: ask_for_train(term, "3", "abc"),
             MENU + ["", TRAIN_NUMBER_PROMPT + "abc", runtime_error(106)], 106),
        ]
        for name, action, expected_screen, expected_code in cases:
            with self.subTest(name):
                term = self.start()
                action(term)
                self.assertEqual(term.exit_code(), expected_code)
                self.assertScreen(term.screen(), expected_screen)
                self.assertEqual(term.modes_after(), term.modes_before())
                term.close()

    def test_signals_restore_the_terminal(self):
        # A hang-up, a kill request and a crash alike.
        for signal_number in (signal.SIGTERM, signal.SIGHUP, signal.SIGSEGV, signal.SIGABRT):
            with self.subTest(signal.Signals(signal_number).name):
                term = self.start()
                term.send_signal(signal_number)
                self.assertEqual(term.modes_after(), term.modes_before())
                term.close()

    def test_small_window_names_the_size_that_works_and_is_redrawn_on_resize(self):
        notice = "Please make this window at least 80 columns wide and 24 rows high."
        term = self.start()
        term.resize(60, 20)
        self.assertScreen(term.wait_for(notice[:60], row=1), [notice[:60]])  # cut at the edge
        term.type("5")  # read and dropped while the window is small
        term.resize(80, 24)  # the size the notice names is enough
        self.assertScreen(term.wait_for(MENU[-1], row=len(MENU)), MENU)
        for columns, rows in ((79, 25), (80, 23)):
            with self.subTest(window=f"{columns}x{rows}"):
                term.resize(columns, rows)
                self.assertScreen(term.wait_for(notice, row=1), [notice])
        term.resize(80, 25)
        self.assertScreen(term.wait_for(MENU[-1], row=len(MENU)), MENU)
        term.type("0")
        self.assertEqual(term.exit_code(), 0)
        self.assertEqual(term.modes_after(), term.modes_before())
        term.close()

    def test_piped_keys(self):
        # Keys that run out end the program as the break key does, at once.
        for keys, expected_code in ((b"0", 0), (b"", 255)):
            with self.subTest(keys=keys):
                term = self.launch(piped_keys=keys)
                self.assertEqual(term.exit_code(), expected_code)
                term.close()

    def test_keys_typed_ahead_of_a_break_are_read_first(self):
        # The break acts once it is the next key: at the echo of Enter, which
        # it replaces.
        term = self.launch(piped_keys=b"3abc\r\x03")
        self.assertEqual(term.exit_code(), 255)
        self.assertScreen(term.screen(), MENU + ["", TRAIN_NUMBER_PROMPT + "abc^C"])
        term.close()


if __name__ == "__main__":
    terminal.main()
