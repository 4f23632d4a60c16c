#include "screens/view_base.h"

#include <iterator>

#include "console/helpers.h"
#include "console/output.h"
#include "console/terminal/console.h"
#include "screens/pager.h"
#include "trains/train_file.h"

namespace {

constexpr char kTitleLines[] = "KOVRA.DAT: Train Information\r\n\r\n";
constexpr char kHeadingLine[] =
    " N | Number |     Dest     | Dist |  Time | Depart | Arrive | Price | Seat \r\n";

void WritePageHead() {
  static const std::string kRuleLine = RepeatChar('-', 76) + kLineEnd;
  ClearScreen();
  WriteScreen(kTitleLines, kListTitle);
  WriteScreen(kHeadingLine, kListHeading);
  WriteScreen(kRuleLine, kListRule);
}

// `text` filled out with blanks on the right, or cut, to exactly `width`.
template <size_t N>
void AppendFitted(FixedText<N>& out, std::string_view text, int width) {
  std::string_view kept = text.substr(0, static_cast<size_t>(width));
  out.Append(kept);
  out.AppendCopies(static_cast<size_t>(width) - kept.size(), ' ');
}

}  // namespace

std::string FitToWidth(std::string_view text, uint8_t width) {
  FixedText<255> fitted;
  AppendFitted(fitted, text, width);
  return std::string(fitted.view());
}

TrainRowText TrainRow(uint16_t counter, const TrainRecord& train) {
  // The texts of the numbers and times, kept here while the row is built.
  const FixedText<11> count = NumberChars(counter);
  const FixedText<11> number = NumberChars(train.Number);
  const FixedText<11> dist = NumberChars(train.Dist);
  const FixedText<11> price = NumberChars(train.Price);
  const FixedText<11> seat = NumberChars(train.Seat);
  const FixedText<7> time = TimeChars(train.Time);
  const FixedText<7> depart = TimeChars(train.Depart);
  const FixedText<7> arrive = TimeChars(train.Arrive);
  // The columns, left to right: the text, its width, and whether it is
  // fitted to the width (filled out on the right or cut) or written with
  // the width as a field width (blanks on the left, never cut).
  struct Column {
    std::string_view text;
    int width;
    bool fitted;
  };
  const Column columns[] = {
      {count.view(), 3, false},  {number.view(), 6, false}, {DestView(train.Dest), 12, true},
      {dist.view(), 4, true},    {time.view(), 5, false},   {depart.view(), 6, false},
      {arrive.view(), 6, false}, {price.view(), 5, true},   {seat.view(), 3, true},
  };
  TrainRowText row;
  for (size_t i = 0; i < std::size(columns); ++i) {
    if (i > 0) row.Append(i == 1 ? "| " : " | ");  // the counter has no blank before its bar
    const Column& column = columns[i];
    if (column.fitted) {
      AppendFitted(row, column.text, column.width);
    } else {
      AppendPadded(row, column.text, column.width);
    }
  }
  return row;
}

void ViewBase() {
  Pager pager{WritePageHead};
  OpenTrainFile(kListOpen);
  while (!TrainFileAtEnd(kListAtEnd)) {
    BeginPagedRow(pager);
    TrainRecord train;
    ReadTrain(train, kListRead);
    TrainRowText row = TrainRow(pager.row, train);
    row.Append(kLineEnd);
    WritePagedRow(pager, row.view());
  }
  WriteScreen(kLineEnd, kListEnd);
  CloseTrainFile(kListClose);
}
