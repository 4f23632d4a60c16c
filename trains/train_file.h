// kovra.dat, the base of trains: a run of 35-byte records in entry order,
// reached through the one handle TrainFile. Every operation is checked, and a
// failure ends the program with its error number.
#ifndef VELMORA_TRAINS_TRAIN_FILE_H_
#define VELMORA_TRAINS_TRAIN_FILE_H_

#include <cstdint>
#include <source_location>
#include <string>

#include "console/platform/file_services.h"
#include "trains/train_record.h"

struct TrainFileHandle {
  std::string name;
  FileHandle file;
};

extern TrainFileHandle TrainFile;

// A record index, counted from 0; -1 is no record. Wider than the DOS
// index, so a base of any size is reached whole.
using TrainIndex = int32_t;
inline constexpr TrainIndex kNoTrain = -1;

using Where = std::source_location;

void BindTrainFile();
void OpenTrainFile(Where where = Where::current());
void CreateTrainFile(Where where = Where::current());
// Opens the file positioned after its last whole record, so the next write
// adds a record (over a cut-short one, if the file ends in one).
void OpenTrainFileAtEnd(TrainFileHandle& file, Where where = Where::current());
TrainIndex TrainCount(Where where = Where::current());
void SeekTrain(TrainIndex index, Where where = Where::current());
void ReadTrain(TrainRecord& record, Where where = Where::current());
void WriteTrain(const TrainRecord& record, Where where = Where::current());
bool TrainFileAtEnd(Where where = Where::current());
void CloseTrainFile(Where where = Where::current());

// The index of the first record carrying `number`, or kNoTrain. Opens and
// closes the file itself.
TrainIndex FindTrain(uint16_t number);

// Opens the file and reads the record at `index` into `record`; the file
// stays open, positioned behind it.
void OpenTrainAt(TrainIndex index, TrainRecord& record);

#endif  // VELMORA_TRAINS_TRAIN_FILE_H_
