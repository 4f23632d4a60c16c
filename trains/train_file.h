// kovra.dat, the base of trains: a run of 35-byte records in entry order,
// reached through the one handle TrainFile. Every operation is checked, and a
// failure ends the program with its error number before anything more is
// read or written. The handle knows the file's position and length itself,
// so the count and the end test make no system call.
#ifndef VELMORA_TRAINS_TRAIN_FILE_H_
#define VELMORA_TRAINS_TRAIN_FILE_H_

#include <cstdint>

#include "console/io_check.h"
#include "console/platform/file_services.h"
#include "trains/train_record.h"

extern NamedFile TrainFile;

// A record index, counted from 0; -1 is no record. Wider than the DOS
// index, so a base of any size is reached whole.
using TrainIndex = int32_t;
inline constexpr TrainIndex kNoTrain = -1;

// Binds TrainFile, closed, to kovra.dat in the current folder.
void BindTrainFile();

// The operations on TrainFile, each checked. Can stop the program.
void OpenTrainFile(CheckPlace where = Here());
void CreateTrainFile(CheckPlace where = Here());
// Opens `file` positioned after its last whole record, so the next write
// adds a record (over a cut-short one, if the file ends in one). Can stop
// the program.
void OpenTrainFileAtEnd(NamedFile& file, CheckPlace where = Here());
TrainIndex TrainCount(CheckPlace where = Here());
void SeekTrain(TrainIndex index, CheckPlace where = Here());
void ReadTrain(TrainRecord& record, CheckPlace where = Here());
void WriteTrain(const TrainRecord& record, CheckPlace where = Here());
bool TrainFileAtEnd(CheckPlace where = Here());
void CloseTrainFile(CheckPlace where = Here());

// The index of the first record carrying `number`, or kNoTrain. Opens and
// closes the file itself. Can stop the program.
TrainIndex FindTrain(uint16_t number);

// Opens the file and reads the record at `index` into `record`; the file
// stays open, positioned behind it. Can stop the program.
void OpenTrainAt(TrainIndex index, TrainRecord& record);

#endif  // VELMORA_TRAINS_TRAIN_FILE_H_
