// Menu item 3: every field of one train, found by its number.
#ifndef VELMORA_SCREENS_SHOW_DETAILS_H_
#define VELMORA_SCREENS_SHOW_DETAILS_H_

// Can stop the program.
void ShowDetails();

#endif  // VELMORA_SCREENS_SHOW_DETAILS_H_
