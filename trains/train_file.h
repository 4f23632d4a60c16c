// kovra.dat, the base of trains: a run of 35-byte records in entry order,
// reached through the one handle TrainFile. Every operation is checked, and a
// failure ends the program with its error number before anything more is
// read or written.
//
// Several windows of an office work on one base at once (office_files.h):
// - a record is read under a shared lock, so a read never sees a record
//   half written; the lock covers a window of records from the read on, and
//   is let go of before the program waits for a key or another window;
// - an entry adds its record at the real end of the base as it is at that
//   moment, under a lock that keeps every other entry out meanwhile;
// - a booking holds its train (HoldTrain) from the read of the record to the
//   commit of its ticket and its lowered count, which comes out of a kill or
//   a power cut whole or not at all (booking.h);
// - every open finishes first a booking that a window left unfinished, and
//   cuts a record that a power cut left torn at the end back, so that no
//   window reads a base half changed.
// The handle knows the file's position itself, and the length as it last
// learned it, so the count and the end test make no system call.
#ifndef VELMORA_TRAINS_TRAIN_FILE_H_
#define VELMORA_TRAINS_TRAIN_FILE_H_

#include <cstdint>

#include "console/files/file_services.h"
#include "console/io_check.h"
#include "trains/office_files.h"
#include "trains/train_record.h"

// TrainFile, the one handle on kovra.dat, and what the train file keeps with
// it for one run: the records that this window holds a shared lock on
// while it reads them (none while the range is empty), and the train it
// holds for a booking (kNoTrain for none). BindTrainFile starts a run from a
// fresh value.
struct TrainFileRun : NamedFile {
  ByteRange read_window;
  TrainIndex held = kNoTrain;
};
extern TrainFileRun TrainFile;

// Lets go of the read lock this window holds on records, as it does each
// time it is about to wait for a key or another window (SetBeforeWaiting),
// so that no writer waits for a cashier who reads the screen. Can stop the
// program.
void LetGoOfTrainReads();

// Binds TrainFile, closed, to kovra.dat in the current folder.
void BindTrainFile();

// The operations on TrainFile, each checked. Every open finishes first a
// booking that another window left unfinished (booking.h). Can stop the
// program.
void OpenTrainFile(CheckPlace where);
void CreateTrainFile(CheckPlace where);
// Opens `file` positioned after its last whole record, so the next write
// adds a record (over a cut-short one, if the file ends in one). Can stop
// the program.
void OpenTrainFileAtEnd(NamedFile& file, CheckPlace where);
TrainIndex TrainCount(CheckPlace where);
void SeekTrain(TrainIndex index, CheckPlace where);
void ReadTrain(TrainRecord& record, CheckPlace where);
// Adds the record after the last whole record of the base as it is now,
// over a cut-short one, however the base has grown since it was opened. Can
// stop the program.
void WriteTrain(const TrainRecord& record, CheckPlace where);
bool TrainFileAtEnd(CheckPlace where);
void CloseTrainFile(CheckPlace where);

// A window's hold on one train of the open TrainFile: no other window books
// it until TrainFile is closed. Only a hold lets a booking change the base.
struct TrainHold {
  TrainIndex index = kNoTrain;
};

// Holds the train at `index` for this window; while another window holds
// it, waits for it to let go, then finishes what that window may have left
// unfinished. Can stop the program.
TrainHold HoldTrain(TrainIndex index, CheckPlace where);

// The index of the first record carrying `number`, or kNoTrain. Opens and
// closes the file itself. Can stop the program.
TrainIndex FindTrain(uint16_t number);

// Opens the file and reads the record at `index` into `record`; the file
// stays open, positioned behind it. Can stop the program.
void OpenTrainAt(TrainIndex index, TrainRecord& record);

#endif  // VELMORA_TRAINS_TRAIN_FILE_H_
