#include "trains/train_file.h"

#include "console/io_check.h"

TrainFileHandle TrainFile;

namespace {

constexpr char kTrainFileName[] = "kovra.dat";

}  // namespace

void BindTrainFile() { TrainFile = TrainFileHandle{kTrainFileName, FileHandle{}}; }

void OpenTrainFile(CheckPlace where) {
  CheckResult(FileOpen(TrainFile.file, TrainFile.name), where);
}

void CreateTrainFile(CheckPlace where) {
  CheckResult(FileCreate(TrainFile.file, TrainFile.name), where);
}

void OpenTrainFileAtEnd(TrainFileHandle& file, CheckPlace where) {
  CheckResult(FileOpen(file.file, file.name), where);
  SeekTrain(TrainCount());
}

TrainIndex TrainCount(CheckPlace where) {
  int64_t length = 0;
  uint16_t error = FileLength(TrainFile.file, length);
  CheckResult(error == kErrorFileNotOpen ? error : 0, where);
  return static_cast<TrainIndex>(length / static_cast<int64_t>(kTrainRecordSize));
}

void SeekTrain(TrainIndex index, CheckPlace where) {
  CheckResult(FileSeek(TrainFile.file, int64_t{index} * static_cast<int64_t>(kTrainRecordSize)),
              where);
}

void ReadTrain(TrainRecord& record, CheckPlace where) {
  TrainRecordBytes bytes;
  uint16_t error = FileRead(TrainFile.file, bytes.data(), bytes.size());
  if (error == 0) record = DecodeTrain(bytes);
  CheckResult(error, where);
}

void WriteTrain(const TrainRecord& record, CheckPlace where) {
  TrainRecordBytes bytes = EncodeTrain(record);
  CheckResult(FileWrite(TrainFile.file, bytes.data(), bytes.size()), where);
}

bool TrainFileAtEnd(CheckPlace where) {
  int64_t position = 0;
  int64_t length = 0;
  uint16_t error = FilePosition(TrainFile.file, position);
  if (error == 0) error = FileLength(TrainFile.file, length);
  CheckResult(error == kErrorFileNotOpen ? error : 0, where);
  return position >= length;
}

void CloseTrainFile(CheckPlace where) { CheckResult(FileClose(TrainFile.file), where); }

void OpenTrainAt(TrainIndex index, TrainRecord& record) {
  OpenTrainFile();
  SeekTrain(index);
  ReadTrain(record);
}

TrainIndex FindTrain(uint16_t number) {
  TrainIndex index = kNoTrain;
  OpenTrainFile();
  bool found = false;
  while (!TrainFileAtEnd() && !found) {
    ++index;
    TrainRecord record;
    ReadTrain(record);
    found = record.Number == number;
  }
  CloseTrainFile();
  return found ? index : kNoTrain;
}
