#include "fuzz/ticket_log_check.h"

#include <algorithm>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/reference_time.h"
#include "trains/time_of_day.h"

namespace {

constexpr size_t kEndMarkWindow = 128;
constexpr char kEndMark = '\x1a';
constexpr size_t kDestRoom = 20;
// How far back from the end the program looks for the last whole ticket.
constexpr size_t kTailWindow = 4096;
const std::string kRuleLine = "\n" + std::string(36, '-') + "\r\n";
constexpr std::string_view kLabels[] = {
    "Name: ", "Passport number: ", "Train number: ", "Destination: ", "Departure: ", "Seat: "};

// Whether `tail` could be what is left of a ticket cut short: its zeros
// dropped, it is a prefix of some ticket with the lines' labels in order.
bool LooksLikeTornTicket(std::string_view tail) {
  if (tail.empty()) return false;
  while (!tail.empty() && tail.back() == '\0') tail.remove_suffix(1);
  std::string form;  // the ticket's fixed text up to where `tail` has answers
  size_t at = 0;
  for (std::string_view label : kLabels) {
    if (tail.size() - at <= label.size())
      return label.substr(0, tail.size() - at) == tail.substr(at);
    if (tail.substr(at, label.size()) != label) return false;
    at = tail.find("\r\n", at);
    if (at == std::string_view::npos) return true;  // in the middle of an answer
    at += 2;
  }
  std::string rule = std::string(36, '-') + "\r";
  return tail.size() - at <= rule.size() && rule.substr(0, tail.size() - at) == tail.substr(at);
}

// The text that a booking appends after: cut before the first end-of-file
// mark among the last 128 bytes, then a torn ticket after the last whole
// one cut off.
std::string_view TextBeforeMark(std::string_view log) {
  size_t mark = log.find(kEndMark, log.size() - std::min(log.size(), kEndMarkWindow));
  std::string_view text = mark == std::string_view::npos ? log : log.substr(0, mark);
  size_t window = log.size() - std::min(log.size(), kTailWindow);
  size_t rule = text.rfind(kRuleLine);
  if (rule != std::string_view::npos && rule < window) rule = std::string_view::npos;
  if (rule == std::string_view::npos && window > 0) return text;
  size_t after = rule == std::string_view::npos ? 0 : rule + kRuleLine.size();
  return LooksLikeTornTicket(text.substr(after)) ? text.substr(0, after) : text;
}

// Reads one ticket from the log; every step fails for text that a ticket
// cannot hold there.
struct TicketReader {
  std::string_view log;
  size_t at = 0;

  bool Literal(std::string_view text) {
    if (log.substr(at, text.size()) != text) return false;
    at += text.size();
    return true;
  }

  // A typed answer: one or more characters of code 32 and above, then CR LF.
  bool Answer() {
    size_t start = at;
    while (at < log.size() && static_cast<unsigned char>(log[at]) >= ' ') ++at;
    return at > start && Literal("\r\n");
  }

  // An unsigned 16-bit number without leading zeros, then CR LF.
  bool Number(uint16_t& number) {
    size_t start = at;
    unsigned value = 0;
    while (at < log.size() && log[at] >= '0' && log[at] <= '9' && at - start < 5) {
      value = value * 10 + static_cast<unsigned>(log[at++] - '0');
    }
    bool plain = at > start && (log[start] != '0' || at - start == 1) && value <= 0xFFFF;
    number = static_cast<uint16_t>(value);
    return plain && Literal("\r\n");
  }
};

// A control byte of a foreign destination is logged as a blank.
std::string DestinationLine(std::string_view record) {
  size_t length = std::min<size_t>(static_cast<unsigned char>(record[2]), kDestRoom);
  std::string destination(record.substr(3, length));
  std::replace_if(
      destination.begin(), destination.end(),
      [](char c) { return static_cast<unsigned char>(c) < ' '; }, ' ');
  return "Destination: " + destination + "\r\n";
}

std::string DepartureLine(std::string_view record) {
  TimeOfDay depart{static_cast<uint8_t>(record[27]), static_cast<uint8_t>(record[28])};
  return "Departure: " + ReferenceTimeText(depart) + "\r\n";
}

}  // namespace

std::map<uint16_t, int> CheckTicketLog(std::string_view before, std::string_view after,
                                       const FirstTrains& trains) {
  std::map<uint16_t, int> tickets;
  std::string_view text = before;  // the log as it stood after the last whole ticket
  for (;;) {
    std::string_view appended_to = TextBeforeMark(text);
    if (after == text || after == appended_to) return tickets;  // no booking, or one that stopped
    Require(after.substr(0, appended_to.size()) == appended_to,
            "the ticket log lost text that was there before");
    TicketReader reader{after, appended_to.size()};
    uint16_t number = 0;
    Require(reader.Literal("Name: ") && reader.Answer(), "a ticket without its name line");
    Require(reader.Literal("Passport number: ") && reader.Answer(),
            "a ticket without its passport line");
    Require(reader.Literal("Train number: ") && reader.Number(number),
            "a ticket without its train number line");
    auto train = trains.find(number);
    Require(train != trains.end(), "a ticket for a train that is not in the base");
    ++tickets[number];
    Require(reader.Literal(DestinationLine(train->second)),
            "a ticket's destination is not the train's");
    Require(reader.Literal(DepartureLine(train->second)),
            "a ticket's departure is not the train's");
    Require(reader.Literal("Seat: ") && reader.Answer(), "a ticket without its seat line");
    Require(reader.Literal(std::string(36, '-') + "\r\n"), "a ticket without its rule");
    text = after.substr(0, reader.at);
  }
}
