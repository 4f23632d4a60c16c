#include "trains/train_file.h"

#include "console/io_check.h"
#include "console/platform/console.h"

NamedFile TrainFile;

namespace {

constexpr char kTrainFileName[] = "kovra.dat";
constexpr int64_t kRecordBytes = kTrainRecordSize;

TrainIndex CountTrains(const NamedFile& file, CheckPlace where = Here()) {
  int64_t length = 0;
  CheckResult(FileLength(file.file, length), where);
  return static_cast<TrainIndex>(length / kRecordBytes);
}

void SeekTrainIn(NamedFile& file, TrainIndex index, CheckPlace where = Here()) {
  CheckResult(FileSeek(file.file, int64_t{index} * kRecordBytes), where);
}

}  // namespace

void BindTrainFile() { TrainFile = NamedFile{kTrainFileName, FileHandle{}}; }

void OpenTrainFile(CheckPlace where) {
  CheckResult(FileOpen(TrainFile.file, TrainFile.name), where);
}

void CreateTrainFile(CheckPlace where) {
  DrawScreen(where);  // the create syncs the folder, and may wait
  CheckResult(FileCreate(TrainFile.file, TrainFile.name), where);
}

void OpenTrainFileAtEnd(NamedFile& file, CheckPlace where) {
  CheckResult(FileOpen(file.file, file.name), where);
  SeekTrainIn(file, CountTrains(file));
}

TrainIndex TrainCount(CheckPlace where) { return CountTrains(TrainFile, where); }

void SeekTrain(TrainIndex index, CheckPlace where) { SeekTrainIn(TrainFile, index, where); }

void ReadTrain(TrainRecord& record, CheckPlace where) {
  TrainRecordBytes bytes;
  uint16_t error = FileRead(TrainFile.file, bytes.data(), bytes.size());
  if (error == 0) record = DecodeTrain(bytes);
  CheckResult(error, where);
}

void WriteTrain(const TrainRecord& record, CheckPlace where) {
  DrawScreen(where);  // the write syncs the file, and may wait
  TrainRecordBytes bytes = EncodeTrain(record);
  CheckResult(FileWrite(TrainFile.file, bytes.data(), bytes.size()), where);
}

bool TrainFileAtEnd(CheckPlace where) {
  int64_t position = 0;
  int64_t length = 0;
  uint16_t error = FilePosition(TrainFile.file, position);
  if (error == 0) error = FileLength(TrainFile.file, length);
  CheckResult(error, where);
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
