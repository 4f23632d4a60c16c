"""Keeps the table of check places (console/platform/check_place.h), the
code and the manual page in step:
- every place has a location of its own and a line that says what failed
  there;
- every place is checked somewhere in the program, and no check names its
  place any other way;
- the manual page that the build made lists every place in its LOCATIONS,
  with the same words, in the same order, as its making from the table
  must give them;
- a location, once released, stays with its place and is never given to
  another.
"""

import os
import re
import sys
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TABLE = "console/platform/check_place.h"
MANUAL_PAGE = None  # the page the build made, from the command line
PROGRAM_FOLDERS = ("app", "console", "trains", "screens", "tools")
ENTRY = re.compile(r"// ([^\n]+)\ninline constexpr CheckPlace (k\w+)\{0x([0-9A-F]{4}), "
                   r"0x([0-9A-F]{4})\};")
# Every place that a release of the program has had, with the location its
# reports gave. A new place is added here as it is released; none is ever
# changed or taken out.
RELEASED = {
    "kStartTerminal": "0001:0001",
    "kDrawForKey": "0001:0002",
    "kDrawGoodBye": "0001:0003",
    "kMenuTitle": "7C9F:003D",
    "kMenuTitleGap": "7C9F:003E",
    "kMenuHeading": "7C9F:003F",
    "kMenuHeadingGap": "7C9F:0040",
    "kMenuLine": "7C9F:0041",
    "kGoodBye": "7C9F:004E",
    "kPromptErase": "B296:0017",
    "kPauseText": "B296:0030",
    "kQuestionText": "B296:0039",
    "kFieldBlanks": "FFE7:007B",
    "kFieldLabel": "FFE7:007D",
    "kFieldLine": "FFE7:007E",
    "kListTitle": "07CA:0014",
    "kListHeading": "07CA:0015",
    "kListRule": "07CA:0016",
    "kListOpen": "07CA:003E",
    "kListAtEnd": "07CA:003F",
    "kListRead": "07CA:0042",
    "kListEnd": "07CA:0045",
    "kListClose": "07CA:0046",
    "kListRow": "EA22:000F",
    "kPageEnd": "EA22:0011",
    "kEntryHeading": "7737:0029",
    "kEntryNumberPrompt": "7737:000E",
    "kEntryNumber": "7737:000F",
    "kEntryDestPrompt": "7737:0010",
    "kEntryDest": "7737:0011",
    "kEntryDistPrompt": "7737:0012",
    "kEntryDist": "7737:0013",
    "kEntryTimePrompt": "7737:0014",
    "kEntryDepartPrompt": "7737:0016",
    "kEntryPricePrompt": "7737:0018",
    "kEntryPrice": "7737:0019",
    "kEntrySeatPrompt": "7737:001A",
    "kEntrySeat": "7737:001B",
    "kEntryOpen": "7737:0022",
    "kEntryCreate": "7737:0024",
    "kEntryEnd": "548D:0024",
    "kEntryWrite": "7737:002C",
    "kEntryClose": "7737:002E",
    "kReadUnlock": "0003:0001",
    "kAskGap": "8463:000A",
    "kAskPrompt": "8463:000B",
    "kAskNumber": "8463:000C",
    "kNoSuchTrain": "8463:000D",
    "kSearchOpen": "548D:004A",
    "kSearchAtEnd": "548D:004C",
    "kSearchRead": "548D:004F",
    "kSearchClose": "548D:0052",
    "kFoundOpen": "548D:0043",
    "kFoundSeek": "548D:0044",
    "kFoundRead": "548D:0045",
    "kDetailsClose": "8C50:0018",
    "kDetailsHeading": "8C50:0019",
    "kDetailLine": "8C50:000D",
    "kDetailsEnd": "8C50:0023",
    "kBookingHold": "0004:0001",
    "kLogAppend": "9AC3:001E",
    "kLogCreate": "9AC3:0020",
    "kPersonalData": "9AC3:0022",
    "kLogWrite": "9AC3:002C",
    "kLogClose": "9AC3:002D",
    "kBookingSeek": "9AC3:0039",
    "kBookingWrite": "9AC3:003A",
    "kNoSeats": "9AC3:003C",
    "kBookingClose": "9AC3:003E",
    "kBookingEnd": "9AC3:0040",
}


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as source:
        return source.read()


def table():
    """(name, location, what failed there) of every place, in order."""
    return [(name, f"{group}:{number}", what)
            for what, name, group, number in ENTRY.findall(read(TABLE))]


def manual_locations():
    """(location, what failed there) of the manual page's LOCATIONS."""
    with open(MANUAL_PAGE, encoding="utf-8") as source:
        page = source.read()
    section = page[page.index(".SH LOCATIONS"):page.index(".SH EXAMPLES")]
    found = re.findall(r"^\.B ([0-9A-F]{4}:[0-9A-F]{4})\n(.+)$", section, re.M)
    return [(location, what.replace("\\-", "-")) for location, what in found]


def program_sources():
    for folder in PROGRAM_FOLDERS:
        for parent, _, files in os.walk(os.path.join(ROOT, folder)):
            for name in files:
                if name.endswith((".cc", ".h")):
                    path = os.path.relpath(os.path.join(parent, name), ROOT)
                    if path != TABLE:
                        yield path, read(path)


class CheckPlacesTest(unittest.TestCase):

    def test_every_place_has_a_location_of_its_own(self):
        places = table()
        self.assertGreater(len(places), 0, "no places read from the table")
        names = [name for name, _, _ in places]
        locations = [location for _, location, _ in places]
        self.assertEqual(len(set(names)), len(names), "a name twice")
        self.assertEqual(len(set(locations)), len(locations), "a location twice")
        self.assertEqual(len(places), read(TABLE).count("inline constexpr CheckPlace"),
                         "a place without its line of what failed there")

    def test_every_place_is_checked_and_no_check_names_itself_otherwise(self):
        used = set()
        for path, text in program_sources():
            used.update(re.findall(r"\b(k[A-Z]\w*)\b", text))
            self.assertNotIn("Here()", text, f"{path} names a place by its line")
            self.assertNotIn("__builtin_LINE", text, path)
        unused = [name for name, _, _ in table() if name not in used]
        self.assertEqual(unused, [], "places the program never checks at")

    def test_the_manual_page_lists_every_location_with_its_words(self):
        self.assertEqual(manual_locations(),
                         [(location, what) for _, location, what in table()])

    def test_a_released_location_stays_with_its_place(self):
        now = {name: location for name, location, _ in table()}
        for name, location in RELEASED.items():
            if name in now:
                self.assertEqual(now[name], location, f"{name} was given another location")
            else:
                self.assertNotIn(location, now.values(), f"{name}'s location given again")
        self.assertEqual(sorted(set(now) - set(RELEASED)), [],
                         "new places: add them to RELEASED as they are released")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: check_places_test.py BUILT_MANUAL_PAGE [unittest options]")
    MANUAL_PAGE = sys.argv.pop(1)
    unittest.main()
