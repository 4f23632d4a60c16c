// Menu item 2: trains typed in and added to the end of the base.
#ifndef VELMORA_SCREENS_ADD_RECORDS_H_
#define VELMORA_SCREENS_ADD_RECORDS_H_

// Can stop the program.
void AddRecords();

#endif  // VELMORA_SCREENS_ADD_RECORDS_H_
