// Every place in the program where an operation is checked, and the
// location that a failure report names for it: "Runtime error 002 at
// 07CA:003E." The table below is the one list of them. A place keeps its
// location for good, from one release to the next, wherever its code moves;
// a new place takes a location no place has had, and the location of a
// place that goes is not given again. The manual page lists them all, with
// what failed there, in the words of the line above each place here; a test
// keeps the two in step.
//
// The places that the first releases had keep the locations their reports
// named, the source file's number and the line; newer places count up in
// groups of their own, 0001 for the start and the console, 0003 for the
// train file, 0004 for the screens.
#ifndef VELMORA_CONSOLE_PLATFORM_CHECK_PLACE_H_
#define VELMORA_CONSOLE_PLATFORM_CHECK_PLACE_H_

#include <cstdint>
#include <string>

struct CheckPlace {
  uint16_t group;
  uint16_t number;
};

// The location text: two groups of four uppercase hexadecimal digits.
std::string CheckLocation(CheckPlace where);

// The start and the console.

// taking the terminal at start-up (103: standard input or output closed)
inline constexpr CheckPlace kStartTerminal{0x0001, 0x0001};
// drawing the screen before a key is read
inline constexpr CheckPlace kDrawForKey{0x0001, 0x0002};
// drawing "Good bye"
inline constexpr CheckPlace kDrawGoodBye{0x0001, 0x0003};

// The main menu.

// writing the title of the main menu
inline constexpr CheckPlace kMenuTitle{0x7C9F, 0x003D};
// writing the empty row under the title
inline constexpr CheckPlace kMenuTitleGap{0x7C9F, 0x003E};
// writing "Main menu"
inline constexpr CheckPlace kMenuHeading{0x7C9F, 0x003F};
// writing the empty row under "Main menu"
inline constexpr CheckPlace kMenuHeadingGap{0x7C9F, 0x0040};
// writing a line of the main menu
inline constexpr CheckPlace kMenuLine{0x7C9F, 0x0041};
// writing "Good bye"
inline constexpr CheckPlace kGoodBye{0x7C9F, 0x004E};

// One-key prompts and typed fields.

// erasing "Press any key to continue" or "Continue [y,n] ?" once its key is in
inline constexpr CheckPlace kPromptErase{0xB296, 0x0017};
// writing "Press any key to continue"
inline constexpr CheckPlace kPauseText{0xB296, 0x0030};
// writing the question "Continue [y,n] ?"
inline constexpr CheckPlace kQuestionText{0xB296, 0x0039};
// blanking a field asked again in place: a time, a passenger field
inline constexpr CheckPlace kFieldBlanks{0xFFE7, 0x007B};
// writing the label of a passenger field
inline constexpr CheckPlace kFieldLabel{0xFFE7, 0x007D};
// reading the line of a time or a passenger field
inline constexpr CheckPlace kFieldLine{0xFFE7, 0x007E};

// The list.

// writing the title of a page of the list
inline constexpr CheckPlace kListTitle{0x07CA, 0x0014};
// writing the column heading of a page of the list
inline constexpr CheckPlace kListHeading{0x07CA, 0x0015};
// writing the rule under the column heading
inline constexpr CheckPlace kListRule{0x07CA, 0x0016};
// opening kovra.dat for the list (2: no base; 5: read-only)
inline constexpr CheckPlace kListOpen{0x07CA, 0x003E};
// looking for the end of kovra.dat in the list
inline constexpr CheckPlace kListAtEnd{0x07CA, 0x003F};
// reading a train for the list (100: a record cut short)
inline constexpr CheckPlace kListRead{0x07CA, 0x0042};
// writing the empty row under the list
inline constexpr CheckPlace kListEnd{0x07CA, 0x0045};
// closing kovra.dat after the list
inline constexpr CheckPlace kListClose{0x07CA, 0x0046};
// writing a row of the list
inline constexpr CheckPlace kListRow{0xEA22, 0x000F};
// writing the empty row under a full page of the list
inline constexpr CheckPlace kPageEnd{0xEA22, 0x0011};

// Train entry.

// writing "Enter train info"
inline constexpr CheckPlace kEntryHeading{0x7737, 0x0029};
// writing the prompt "Number:" of train entry
inline constexpr CheckPlace kEntryNumberPrompt{0x7737, 0x000E};
// reading the number of a train entered (106: not a number)
inline constexpr CheckPlace kEntryNumber{0x7737, 0x000F};
// writing the prompt "Destination:"
inline constexpr CheckPlace kEntryDestPrompt{0x7737, 0x0010};
// reading the destination of a train entered
inline constexpr CheckPlace kEntryDest{0x7737, 0x0011};
// writing the prompt "Distance [km]:"
inline constexpr CheckPlace kEntryDistPrompt{0x7737, 0x0012};
// reading the distance of a train entered (106: not a number)
inline constexpr CheckPlace kEntryDist{0x7737, 0x0013};
// writing the prompt "Time [h:m]:"
inline constexpr CheckPlace kEntryTimePrompt{0x7737, 0x0014};
// writing the prompt "Departure [h:m]:"
inline constexpr CheckPlace kEntryDepartPrompt{0x7737, 0x0016};
// writing the prompt "Price [$]:"
inline constexpr CheckPlace kEntryPricePrompt{0x7737, 0x0018};
// reading the price of a train entered (106: not a number)
inline constexpr CheckPlace kEntryPrice{0x7737, 0x0019};
// writing the prompt "Seat:" of train entry
inline constexpr CheckPlace kEntrySeatPrompt{0x7737, 0x001A};
// reading the free seats of a train entered (106: not a number)
inline constexpr CheckPlace kEntrySeat{0x7737, 0x001B};
// opening kovra.dat at its end for train entry
inline constexpr CheckPlace kEntryOpen{0x7737, 0x0022};
// creating kovra.dat for train entry (5: a read-only base)
inline constexpr CheckPlace kEntryCreate{0x7737, 0x0024};
// finding the end of kovra.dat for train entry
inline constexpr CheckPlace kEntryEnd{0x548D, 0x0024};
// adding a train to kovra.dat (101: the disk full)
inline constexpr CheckPlace kEntryWrite{0x7737, 0x002C};
// closing kovra.dat after train entry
inline constexpr CheckPlace kEntryClose{0x7737, 0x002E};

// The train file.

// letting go of a lock on kovra.dat before a wait
inline constexpr CheckPlace kReadUnlock{0x0003, 0x0001};

// The train number of the details and the booking.

// writing the empty row above "Enter train number:"
inline constexpr CheckPlace kAskGap{0x8463, 0x000A};
// writing "Enter train number:"
inline constexpr CheckPlace kAskPrompt{0x8463, 0x000B};
// reading the train number to show or book (106: not a number)
inline constexpr CheckPlace kAskNumber{0x8463, 0x000C};
// writing "Sorry, no such train"
inline constexpr CheckPlace kNoSuchTrain{0x8463, 0x000D};
// opening kovra.dat to look a train number up (2: no base)
inline constexpr CheckPlace kSearchOpen{0x548D, 0x004A};
// looking for the end of kovra.dat in a look-up
inline constexpr CheckPlace kSearchAtEnd{0x548D, 0x004C};
// reading a train in a look-up (100: a record cut short)
inline constexpr CheckPlace kSearchRead{0x548D, 0x004F};
// closing kovra.dat after a look-up
inline constexpr CheckPlace kSearchClose{0x548D, 0x0052};
// opening kovra.dat to read the train found, for its details or its booking
inline constexpr CheckPlace kFoundOpen{0x548D, 0x0043};
// seeking to the train found
inline constexpr CheckPlace kFoundSeek{0x548D, 0x0044};
// reading the train found
inline constexpr CheckPlace kFoundRead{0x548D, 0x0045};

// Details.

// closing kovra.dat after reading the train for its details
inline constexpr CheckPlace kDetailsClose{0x8C50, 0x0018};
// writing "Train information"
inline constexpr CheckPlace kDetailsHeading{0x8C50, 0x0019};
// writing a line of a train's details
inline constexpr CheckPlace kDetailLine{0x8C50, 0x000D};
// writing the empty row that ends the details
inline constexpr CheckPlace kDetailsEnd{0x8C50, 0x0023};

// Booking.

// waiting for the train to book while another window books it, and taking it
inline constexpr CheckPlace kBookingHold{0x0004, 0x0001};
// opening kovra.txt to add a ticket (5: a read-only log)
inline constexpr CheckPlace kLogAppend{0x9AC3, 0x001E};
// creating kovra.txt for its first ticket
inline constexpr CheckPlace kLogCreate{0x9AC3, 0x0020};
// writing "Personal data"
inline constexpr CheckPlace kPersonalData{0x9AC3, 0x0022};
// writing a ticket to kovra.txt (101: the disk full)
inline constexpr CheckPlace kLogWrite{0x9AC3, 0x002C};
// closing kovra.txt
inline constexpr CheckPlace kLogClose{0x9AC3, 0x002D};
// writing the booking's side file or its lowered seat count (100: the train is no longer there)
inline constexpr CheckPlace kBookingWrite{0x9AC3, 0x003A};
// writing "Sorry, all tickets for the train are booked"
inline constexpr CheckPlace kNoSeats{0x9AC3, 0x003C};
// closing kovra.dat after a booking
inline constexpr CheckPlace kBookingClose{0x9AC3, 0x003E};
// writing the empty row that ends a booking
inline constexpr CheckPlace kBookingEnd{0x9AC3, 0x0040};

#endif  // VELMORA_CONSOLE_PLATFORM_CHECK_PLACE_H_
