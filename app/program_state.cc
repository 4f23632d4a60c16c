#include "app/program_state.h"

#include "console/console_run.h"
#include "console/files/file_services.h"
#include "console/terminal/console.h"
#include "trains/ticket_log.h"
#include "trains/train_file.h"

namespace {

// Every file handle that lives for the whole program, with the binding that
// names it. A screen with a file of its own adds its row here.
struct ProgramFile {
  NamedFile& handle;
  void (*bind)();
};

const ProgramFile kProgramFiles[] = {
    {TrainFile, BindTrainFile},
    {TicketLog, BindTicketLog},
};

}  // namespace

void CloseProgramFiles() {
  for (const ProgramFile& file : kProgramFiles) {
    // What a close reports here belongs to a run that has ended.
    if (file.handle.file.fd >= 0) (void)FileClose(file.handle.file);
  }
}

// Each layer keeps what it holds for a run in one value, and starts it
// afresh here: the console, its program half, and the files.
void ResetProgram(ConsoleDevice& device) {
  CloseProgramFiles();
  StartConsoleRun();
  for (const ProgramFile& file : kProgramFiles) file.bind();
  SetBeforeWaiting(LetGoOfTrainReads);
  InitConsole(device);
}
