#include "screens/view_base.h"

#include <iterator>

#include "console/helpers.h"
#include "console/output.h"
#include "console/platform/console.h"
#include "screens/pager.h"
#include "trains/train_file.h"

namespace {

constexpr std::string_view kTitle = "KOVRA.DAT: Train Information";
constexpr std::string_view kHeading =
    " N | Number |     Dest     | Dist |  Time | Depart | Arrive | Price | Seat ";

void WritePageHead() {
  ClearScreen();
  std::string rule = RepeatChar('-', 76);
  WriteScreen(std::string(kTitle) + kLineEnd + kLineEnd);
  WriteScreen(std::string(kHeading) + kLineEnd);
  WriteScreen(rule + kLineEnd);
}

}  // namespace

std::string FitToWidth(std::string_view text, uint8_t width) {
  std::string fitted(text.substr(0, width));
  if (fitted.size() < width) fitted += RepeatChar(' ', static_cast<uint8_t>(width - fitted.size()));
  return fitted;
}

std::string TrainRow(uint16_t counter, const TrainRecord& train) {
  // The columns, left to right: the text, its width, and whether it is
  // fitted to the width (filled out on the right or cut) or written with
  // the width as a field width (blanks on the left, never cut).
  struct Column {
    std::string text;
    uint8_t width;
    bool fitted;
  };
  const Column columns[] = {
      {NumberText(counter), 3, false},      {NumberText(train.Number), 6, false},
      {DestText(train.Dest), 12, true},     {NumberText(train.Dist), 4, true},
      {FormatTime(train.Time), 5, false},   {FormatTime(train.Depart), 6, false},
      {FormatTime(train.Arrive), 6, false}, {NumberText(train.Price), 5, true},
      {NumberText(train.Seat), 3, true},
  };
  std::string row;
  row.reserve(kScreenColumns);
  for (size_t i = 0; i < std::size(columns); ++i) {
    if (i > 0) row += i == 1 ? "| " : " | ";  // the counter has no blank before its bar
    const Column& column = columns[i];
    row +=
        column.fitted ? FitToWidth(column.text, column.width) : PadLeft(column.text, column.width);
  }
  return row;
}

void ViewBase() {
  Pager pager{WritePageHead};
  OpenTrainFile();
  while (!TrainFileAtEnd()) {
    BeginPagedRow(pager);
    TrainRecord train;
    ReadTrain(train);
    WritePagedRow(pager, TrainRow(pager.row, train));
  }
  WriteScreen(kLineEnd);
  CloseTrainFile();
}
