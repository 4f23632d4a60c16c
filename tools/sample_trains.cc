/*
 * Builds the sample base from a constant table. MakeRecord turns each table row into a train
 * record, converting its destination and working out its arrival; SampleTrains collects these in
 * table order, and SampleBase encodes them one after another, going round the table until the
 * count is reached.
 */
#include "tools/sample_trains.h"

#include <cstdint>
#include <string_view>

#include "console/terminal/key_decoder.h"
#include "trains/time_of_day.h"

namespace {

// Has no arrival time: MakeRecord derives it, so a row cannot contradict itself.
struct SampleTrain {
  uint16_t number;
  std::string_view dest;  // UTF-8, as written here
  uint16_t dist;          // km
  TimeOfDay time;
  TimeOfDay depart;
  uint16_t price;  // dollars
  uint16_t seat;
};

// Lets the table give the hour first, though TimeOfDay holds the minute first: At(8, 40) is
// TimeOfDay{40, 8}.
constexpr TimeOfDay At(uint8_t hour, uint8_t minute) { return TimeOfDay{minute, hour}; }

// More than two list pages; destinations longer than the list's 12 columns
// show cut there and whole on the details screen; train 20 is sold out, so
// a booking of it is refused.
constexpr SampleTrain kSampleTrains[] = {
    {2, "Санкт-Петербург", 650, At(8, 0), At(23, 55), 95, 24},
    {752, "St Petersburg", 650, At(3, 45), At(5, 30), 62, 112},
    {756, "Санкт-Петербург", 650, At(3, 50), At(7, 0), 58, 87},
    {20, "Санкт-Петербург", 650, At(8, 40), At(23, 10), 54, 0},
    {720, "Нижний Новгород", 420, At(3, 55), At(6, 40), 30, 140},
    {724, "Nizhny Novgorod", 420, At(4, 0), At(14, 35), 30, 96},
    {24, "Казань", 820, At(11, 50), At(20, 12), 68, 52},
    {58, "Kazan", 820, At(13, 40), At(21, 58), 57, 118},
    {92, "Воронеж", 587, At(8, 35), At(22, 15), 48, 64},
    {742, "Yaroslavl", 282, At(3, 50), At(7, 35), 25, 180},
    {106, "Ярославль", 282, At(4, 10), At(16, 5), 22, 75},
    {48, "Vologda", 493, At(7, 25), At(23, 5), 41, 58},
    {744, "Иваново", 318, At(3, 50), At(7, 50), 26, 102},
    {732, "Владимир", 191, At(1, 40), At(6, 55), 18, 210},
    {816, "Tver", 167, At(1, 45), At(9, 20), 12, 160},
    {741, "Смоленск", 419, At(3, 55), At(6, 48), 33, 128},
    {29, "Брянск", 380, At(4, 50), At(23, 35), 35, 44},
    {33, "Kursk", 536, At(7, 15), At(23, 25), 46, 70},
    {119, "Белгород", 700, At(8, 20), At(22, 50), 55, 33},
    {25, "Орёл", 382, At(4, 30), At(17, 10), 32, 81},
    {740, "Тула", 194, At(2, 10), At(7, 20), 14, 190},
    {751, "Kaluga", 188, At(2, 25), At(8, 32), 15, 152},
    {733, "Рязань", 198, At(2, 30), At(17, 55), 16, 134},
    {41, "Псков", 735, At(11, 50), At(19, 15), 62, 38},
    {42, "Великий Новгород", 590, At(8, 20), At(22, 5), 52, 27},
    {18, "Petrozavodsk", 908, At(13, 45), At(18, 55), 74, 41},
    {9, "Самара", 1050, At(15, 50), At(17, 35), 88, 46},
    {11, "Saratov", 858, At(14, 40), At(19, 42), 79, 35},
    {51, "Пенза", 709, At(10, 45), At(21, 0), 64, 59},
    {21, "Ульяновск", 893, At(14, 10), At(18, 22), 75, 22},
    {73, "Киров", 957, At(13, 15), At(21, 15), 80, 39},
    {5, "Ростов-на-Дону", 1226, At(15, 50), At(22, 50), 105, 31},
    {19, "Волгоград", 1073, At(18, 30), At(16, 35), 98, 48},
    {53, "Чебоксары", 770, At(11, 40), At(20, 7), 66, 62},
    {37, "Тамбов", 480, At(7, 35), At(22, 28), 44, 55},
    {43, "Липецк", 500, At(8, 10), At(23, 0), 46, 30},
    {63, "Kostroma", 370, At(6, 40), At(23, 40), 33, 84},
    {59, "Пермь", 1433, At(20, 10), At(16, 50), 118, 42},
    {101, "Краснодар", 1350, At(19, 40), At(15, 30), 115, 66},
    {27, "Архангельск", 1133, At(20, 45), At(22, 55), 96, 18},
};

TrainRecord MakeRecord(const SampleTrain& sample) {
  TrainRecord train;
  train.Number = sample.number;
  // The conversion has to come before SetDest, as the record has room for 20 bytes.
  // "Санкт-Петербург" takes 29 bytes in UTF-8 but 15 in code page 866, one for each character.
  SetDest(train.Dest, DecodeText(sample.dest));  // code page 866, as if typed
  train.Dist = sample.dist;
  train.Time = sample.time;
  train.Depart = sample.depart;
  train.Arrive = ArrivalTime(train.Time, train.Depart);
  train.Price = sample.price;
  train.Seat = sample.seat;
  return train;
}

}  // namespace

std::vector<TrainRecord> SampleTrains() {
  std::vector<TrainRecord> trains;
  // The order here is the order of the records in the base. The table has 40 rows, a number that
  // the usage text of velmora-sample repeats, so a change of the table has to be made there as
  // well.
  for (const SampleTrain& sample : kSampleTrains) trains.push_back(MakeRecord(sample));
  return trains;
}

std::string SampleBase(size_t count) {
  std::vector<TrainRecord> trains = SampleTrains();
  std::string bytes;
  bytes.reserve(count * kTrainRecordSize);
  for (size_t i = 0; i < count; ++i) {
    // With 40 trains, record 40 is the first train again, under the same number. A search by
    // number stops at the first match, so it does not reach the repeats. A count of 0 gives an
    // empty base.
    TrainRecordBytes record = EncodeTrain(trains[i % trains.size()]);
    bytes.append(record.begin(), record.end());
  }
  return bytes;
}
