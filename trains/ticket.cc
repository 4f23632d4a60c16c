#include "trains/ticket.h"

#include "console/helpers.h"
#include "trains/time_of_day.h"

namespace {

constexpr std::string_view kLineEndText = kLineEnd;

// Typed answers hold no control bytes, but a destination read from a damaged
// or foreign base may: in the log a CR or LF would break the ticket's lines
// and a Ctrl-Z would let the next booking cut this ticket off. They are
// logged as blanks.
std::string LogLineText(std::string text) {
  for (char& c : text) {
    if (static_cast<uint8_t>(c) < ' ') c = ' ';
  }
  return text;
}

// The three lines of the train, each with its line end.
std::string TrainLines(const TrainRecord& train) {
  std::string lines(kTrainNumberLabel);
  lines += NumberText(train.Number);
  lines += kLineEndText;
  lines += kDestinationLabel;
  lines += LogLineText(DestText(train.Dest));
  lines += kLineEndText;
  lines += kDepartureLabel;
  lines += FormatTime(train.Depart);
  lines += kLineEndText;
  return lines;
}

// Takes the next line of `rest` into `line`, without its line end; false
// when no line end is left.
bool NextLine(std::string_view& rest, std::string_view& line) {
  size_t end = rest.find(kLineEndText);
  if (end == std::string_view::npos) return false;
  line = rest.substr(0, end);
  rest.remove_prefix(end + kLineEndText.size());
  return true;
}

std::string RuleLine() { return "\n" + std::string(kTicketRule) + std::string(kLineEndText); }

}  // namespace

std::string TicketText(std::string_view name, std::string_view passport, const TrainRecord& train,
                       std::string_view seat) {
  std::string text(name);
  text += kLineEndText;
  text += passport;
  text += kLineEndText;
  text += TrainLines(train);
  text += seat;
  text += kLineEndText;
  text += kTicketRule;
  text += kLineEndText;
  return text;
}

bool IsTicketOf(std::string_view text, const TrainRecord& train) {
  std::string_view line;
  if (!NextLine(text, line) || !line.starts_with(kNameLabel)) return false;
  if (!NextLine(text, line) || !line.starts_with(kPassportLabel)) return false;
  std::string train_lines = TrainLines(train);
  if (!text.starts_with(train_lines)) return false;
  text.remove_prefix(train_lines.size());
  if (!NextLine(text, line) || !line.starts_with(kSeatLabel)) return false;
  return NextLine(text, line) && line == kTicketRule && text.empty();
}

bool IsTornTicket(std::string_view rest) {
  if (rest.empty()) return false;
  rest = rest.substr(0, rest.find_last_not_of('\0') + 1);
  for (std::string_view label : kTicketLabels) {
    std::string_view line;
    if (!NextLine(rest, line)) return rest.starts_with(label) || label.starts_with(rest);
    if (!line.starts_with(label)) return false;
  }
  // The rule, cut before its line end was through.
  return (std::string(kTicketRule) + '\r').starts_with(rest);
}

size_t AfterLastRule(std::string_view text) {
  std::string rule_line = RuleLine();
  size_t rule = text.rfind(rule_line);
  return rule == std::string_view::npos ? rule : rule + rule_line.size();
}
