// The program's one loop: the title and menu, one key, the chosen screen, a
// pause, and over again until Exit.
#ifndef VELMORA_APP_MAIN_MENU_H_
#define VELMORA_APP_MAIN_MENU_H_

#include "console/terminal/console_device.h"

// Returns when the operator chooses Exit. Can stop the program.
void MainMenu();

// Start-up, the menu and the way out, on `device`; gives the exit code, 0
// after Exit or that of the stop that ended the run. Catches ProgramStop,
// so it always returns.
int RunVelmora(ConsoleDevice& device);

#endif  // VELMORA_APP_MAIN_MENU_H_
