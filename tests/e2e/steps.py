"""What the program shows and where, and the operator's steps on its screens."""

import re

MENU = [
    "Velmora v1.0",
    "(c) Velmora ticket office software",
    "",
    "Main menu",
    "",
    "1. View base",
    "2. Add records",
    "3. Details",
    "4. Booking",
    "0. Exit",
]
# Where the menu leaves the cursor: a screen chosen from the menu starts on
# this row, and a failure report or the ^C of a break under the menu shows
# on it.
ROW_UNDER_MENU = len(MENU) + 1
# One empty row further down: the train number prompt of the details and
# booking screens, and the pause after the list of an empty base.
PROMPT_ROW_UNDER_MENU = ROW_UNDER_MENU + 1
PAUSE = "Press any key to continue"
TRAIN_NUMBER_PROMPT = "Enter train number: "

# The fields of one screen as (row, prompt), in the order they are asked,
# each followed by what shows once the last one is answered.
ENTRY_FIELDS = [(3, "Number:"), (4, "Destination:"), (5, "Distance [km]:"),
                (6, "Time [h:m]:"), (7, "Departure [h:m]:"), (8, "Price [$]:"),
                (9, "Seat:"), (11, "Continue [y,n] ?")]
BOOKING_FIELDS = [(3, "Name:"), (4, "Passport number:"), (5, "Seat:"), (7, PAUSE)]


def runtime_error(number):
    """The failure report of error `number`, whatever location it names."""
    return re.compile(rf"Runtime error {number:03d} at [0-9A-F]{{4}}:[0-9A-F]{{4}}\.")


def fill(terminal, fields, answers):
    """Types the answers into the first fields, each once its prompt shows,
    then waits for the prompt of the field after them."""
    for (row, prompt), answer in zip(fields, answers):
        terminal.wait_for(prompt, row)
        terminal.type(answer)
        terminal.press("Enter")
    row, prompt = fields[len(answers)]
    return terminal.wait_for(prompt, row)


def enter_train(terminal, answers):
    """From the menu, enters one train with `answers` for its fields,
    answers no to the question and waits for the pause."""
    terminal.type("2")
    fill(terminal, ENTRY_FIELDS, answers)
    terminal.type("n")
    return terminal.wait_for(PAUSE, row=10)


def at_train_number(terminal, menu_key):
    """From the menu, chooses details (3) or booking (4) and waits at its
    train number field."""
    terminal.type(menu_key)
    terminal.wait_for(TRAIN_NUMBER_PROMPT, row=PROMPT_ROW_UNDER_MENU)


def ask_for_train(terminal, menu_key, number):
    """From the menu, chooses details (3) or booking (4) and types the number."""
    at_train_number(terminal, menu_key)
    terminal.type(number)
    terminal.press("Enter")


def start_booking(terminal, number):
    """From the menu, books on train `number` up to the "Personal data" screen."""
    ask_for_train(terminal, "4", number)
    terminal.wait_for("Personal data", row=1)


def wait_for_menu_alone(terminal):
    """Waits until the screen shows the menu and nothing else."""
    return terminal.wait_until(
        lambda rows: rows[:len(MENU)] == MENU and not any(rows[len(MENU):]), "the menu alone")


def end_pause(terminal):
    """Ends the pause after a screen and waits for the menu again."""
    terminal.press("Space")
    return wait_for_menu_alone(terminal)
