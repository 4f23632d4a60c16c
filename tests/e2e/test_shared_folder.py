"""A folder shared by the cashiers of an office, who log in as different
users: what one cashier leaves there, by umask, by a kill, or made up to
harm another, never makes another cashier's window write where it should
not. Each test runs windows as users of their own (office.py), as root."""

import os
import stat

import office
import terminal
from kovra import side_file, ticket, train_record
from steps import BOOKING_FIELDS, enter_train, fill, runtime_error, start_booking

ANNA, IVAN = 4301, 4302  # two cashiers of the office
SIDE_FILE = "kovra.dat-journal"


def moscow(seat):
    return train_record(101, "Москва", 1850, (5, 50), (22, 30), (4, 20), 120, seat)


TVER = train_record(7, "Tver", 167, (2, 30), (23, 45), (2, 15), 15, 300)
ANNAS_TICKET = ticket("Анна", "1", 101, "Москва", "22:30", "1")


class SharedFolderTest(terminal.TerminalTest):

    def setUp(self):
        super().setUp()
        office.skip_unless_users_can_be_made(self)
        office.make_group_folder(self.folder)

    def window_of(self, uid, umask="002"):
        return self.start(wrapper=office.cashier(uid, umask))

    def write_as(self, uid, name, data, mode=0o664):
        """A file of the cashier `uid` in the office's folder."""
        self.write_file(name, data)
        os.chown(self.path(name), uid, office.OFFICE_GROUP)
        os.chmod(self.path(name), mode)

    def assertStopsWith(self, term, number):
        term.wait_until(lambda rows: any(runtime_error(number).fullmatch(row) for row in rows),
                        f"the failure report of {number}")
        term.wait_until(lambda rows: term.exit_code() is not None, "the end of the program")
        self.assertEqual(term.exit_code(), number)

    def test_a_cashiers_umask_leaves_the_office_its_share_of_every_file(self):
        # A cashier whose umask is 022 makes the base, the log and the side
        # file; the other books on them all the same.
        anna = self.window_of(ANNA, umask="022")
        enter_train(anna, ["101", "Москва", "1850", "5:50", "22:30", "120", "45"])
        anna.press("Space")
        start_booking(anna, "101")
        fill(anna, BOOKING_FIELDS, ["Анна", "1", "1"])
        ivan = self.window_of(IVAN, umask="022")
        start_booking(ivan, "101")
        fill(ivan, BOOKING_FIELDS, ["Иван", "2", "2"])
        self.assertEqual(self.read_file("kovra.dat"), moscow(43))
        self.assertEqual(self.read_file("kovra.txt"),
                         ANNAS_TICKET + ticket("Иван", "2", 101, "Москва", "22:30", "2"))
        for name in ("kovra.dat", "kovra.txt", SIDE_FILE):
            info = os.stat(self.path(name))
            self.assertEqual((info.st_uid, info.st_gid), (ANNA, office.OFFICE_GROUP), name)
            self.assertEqual(stat.S_IMODE(info.st_mode), 0o664, name)

    def test_a_side_file_out_of_a_cashiers_reach_is_never_gone_past(self):
        # What a window of root's left, killed during its commit: Anna cannot
        # read it, so nothing she does may go past it.
        self.write_as(ANNA, "kovra.dat", moscow(1))
        hot = side_file(0, moscow(256), moscow(255), 0, ANNAS_TICKET)
        self.write_as(0, SIDE_FILE, hot, mode=0o600)
        for keys in ("4", "1", "3"):
            anna = self.window_of(ANNA)
            anna.type(keys)
            if keys != "1":
                anna.type("101")
                anna.press("Enter")
            self.assertStopsWith(anna, 5)
        self.assertEqual(self.read_file("kovra.dat"), moscow(1))
        self.assertFalse(os.path.exists(self.path("kovra.txt")))
        # A window that can reach it finishes it: its ticket is not in the
        # log, so its count stays as it was.
        root = self.start()
        root.type("1")
        root.wait_for("  0|    101 | Москва", row=5)
        self.assertEqual(self.read_file("kovra.dat"), moscow(1))
        self.assertEqual(self.read_file(SIDE_FILE)[:4], bytes(4))

    def test_a_made_up_side_file_makes_nobody_write(self):
        # Ivan may write the folder but not Anna's base; his side file asks
        # for record 0 to become another train with 9999 seats.
        self.write_as(ANNA, "kovra.dat", moscow(45) + TVER, mode=0o644)
        self.write_as(ANNA, "kovra.txt", ANNAS_TICKET)
        other = train_record(666, "Elsewhere", 1, (0, 0), (0, 0), (0, 0), 1, 9999)
        self.write_as(IVAN, SIDE_FILE, side_file(0, moscow(45), other, 0, ANNAS_TICKET))
        anna = self.window_of(ANNA)
        anna.type("1")
        self.assertStopsWith(anna, 5)
        self.assertEqual(self.read_file("kovra.dat"), moscow(45) + TVER)
        self.assertEqual(self.read_file("kovra.txt"), ANNAS_TICKET)

    def test_a_colleagues_link_sends_no_write_elsewhere(self):
        # Files of Anna's own outside the office's folder, and Ivan's links
        # to them in it.
        outside = os.path.join(self.root, "annas")
        os.mkdir(outside)
        os.chown(outside, ANNA, ANNA)
        for name in ("kovra.dat", "kovra.txt"):
            target = os.path.join(outside, name)
            with open(target, "wb") as out:
                out.write(b"Anna's own")
            os.chown(target, ANNA, ANNA)
            os.symlink(target, self.path(name))
            os.lchown(self.path(name), IVAN, office.OFFICE_GROUP)
        anna = self.window_of(ANNA)
        anna.type("2")
        self.assertStopsWith(anna, 5)
        os.remove(self.path("kovra.dat"))
        self.write_as(IVAN, "kovra.dat", moscow(45))
        anna = self.window_of(ANNA)
        anna.type("4101")
        anna.press("Enter")
        self.assertStopsWith(anna, 5)
        for name in ("kovra.dat", "kovra.txt"):
            with open(os.path.join(outside, name), "rb") as source:
                self.assertEqual(source.read(), b"Anna's own", name)
        self.assertEqual(self.read_file("kovra.dat"), moscow(45))
        # Her own link in the office's folder she follows.
        os.lchown(self.path("kovra.txt"), ANNA, office.OFFICE_GROUP)
        anna = self.window_of(ANNA)
        start_booking(anna, "101")
        fill(anna, BOOKING_FIELDS, ["Анна", "1", "1"])
        with open(os.path.join(outside, "kovra.txt"), "rb") as source:
            self.assertEqual(source.read(), b"Anna's own" + ANNAS_TICKET)
        self.assertEqual(self.read_file("kovra.dat"), moscow(44))


if __name__ == "__main__":
    terminal.main()
