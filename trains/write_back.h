// A record rewritten in place, as a booking rewrites its train's free seats,
// comes out of a power cut at any moment as the old record or the new one,
// never a mix of their bytes (a seat count that straddles two disk sectors
// could otherwise turn 256 into 511).
//
// Before the write, the record's index, its old and its new bytes go to a
// side file next to the base, NAME-journal, with a check sum, and are synced;
// then the record is written and synced, and the side file removed. So the
// side file exists only during a write-back. A side file found whole means
// that a write-back may not have reached the disk: the window that finds it
// finishes it, as long as the record still holds the old bytes or a mix of
// old and new; one found torn is thrown away, since the base was never
// touched for it. The office makes one write-back at a time. A folder that
// takes no new name (no write permission there) has its bookings written
// back without a side file.
#ifndef VELMORA_TRAINS_WRITE_BACK_H_
#define VELMORA_TRAINS_WRITE_BACK_H_

#include "console/io_check.h"
#include "console/platform/file_services.h"
#include "trains/train_locks.h"
#include "trains/train_record.h"

// Writes `record` back at `index` of the open `base`, where it was read,
// only while a record with the same train number stands there; otherwise
// stops with 100 and writes nothing. A write cut short is undone by writing
// the old bytes back. The position ends behind the record. Can stop the
// program.
void WriteBackTrain(NamedFile& base, TrainIndex index, const TrainRecord& record, CheckPlace where);

// Finishes or throws away the write-back that a side file of the open `base`
// tells of, left by a window that ended during it or by a power cut; a base
// without a whole record has none to finish. The position stays where it
// was. Can stop the program.
void FinishWriteBack(NamedFile& base, CheckPlace where);

#endif  // VELMORA_TRAINS_WRITE_BACK_H_
