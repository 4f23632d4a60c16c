/*
 * Turns a booking into one checked run of bytes and back, touching no file itself. Encoding fills
 * a fixed head, appends the ticket and then sums everything so far; decoding tests mark, length
 * and sum in that order, and fills in the booking only after all three hold. Both directions share
 * the same offsets and number helpers, so a change to one must be matched in the other.
 */
#include "trains/side_file.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<char, kSideFileMarkBytes> kMark = {'V', 'B', 'K', '1'};
constexpr size_t kIndexAt = 4;
constexpr size_t kOldAt = 12;
constexpr size_t kNewAt = 47;
constexpr size_t kTicketAtAt = 82;
constexpr size_t kTicketLengthAt = 90;
// With 35-byte records, 47 + 35 = 82 and 90 + 4 = 94; a field that moves or grows past these stops
// the build.
static_assert(kNewAt + kTrainRecordSize == kTicketAtAt && kTicketLengthAt + 4 == kSideFileHead);

uint32_t CheckSum(std::string_view bytes) {
  uint32_t sum = 2166136261u;
  // The cast keeps a byte of 0x80 or more from being sign-extended; the product wraps at 32 bits.
  for (char c : bytes) sum = (sum ^ static_cast<uint8_t>(c)) * 16777619u;
  return sum;
}

void PutNumber(std::string& bytes, size_t at, uint64_t value, size_t size) {
  // Shifting makes the order independent of the machine: 300 in four bytes is 2C 01 00 00.
  for (size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

uint64_t GetNumber(std::string_view bytes, size_t at, size_t size) {
  uint64_t value = 0;
  for (size_t i = 0; i < size; ++i)
    value |= uint64_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
  return value;
}

void PutRecord(std::string& bytes, size_t at, const TrainRecordBytes& record) {
  std::copy(record.begin(), record.end(), bytes.begin() + static_cast<ptrdiff_t>(at));
}

TrainRecordBytes GetRecord(std::string_view bytes, size_t at) {
  TrainRecordBytes record;
  std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(at), record.size(), record.begin());
  return record;
}

}  // namespace

std::string EncodeSideFile(const SideFileBooking& booking) {
  std::string bytes(kSideFileHead, '\0');
  std::copy(kMark.begin(), kMark.end(), bytes.begin());
  PutNumber(bytes, kIndexAt, static_cast<uint64_t>(booking.index), 8);
  PutRecord(bytes, kOldAt, booking.old_bytes);
  PutRecord(bytes, kNewAt, booking.new_bytes);
  PutNumber(bytes, kTicketAtAt, static_cast<uint64_t>(booking.ticket_at), 8);
  PutNumber(bytes, kTicketLengthAt, booking.ticket.size(), 4);
  bytes += booking.ticket;
  std::string sum(4, '\0');
  PutNumber(sum, 0, CheckSum(bytes), 4);
  return bytes + sum;
}

SideFileState DecodeSideFile(std::string_view bytes, SideFileBooking& booking) {
  // One to three bytes count as cleared too, whatever they are.
  if (bytes.size() < kSideFileMarkBytes ||
      bytes.substr(0, kSideFileMarkBytes) == std::string_view("\0\0\0\0", kSideFileMarkBytes)) {
    return SideFileState::kCleared;  // empty: made, and never written before a power cut
  }
  if (bytes.size() < kSideFileHead || !std::equal(kMark.begin(), kMark.end(), bytes.begin())) {
    return SideFileState::kTorn;
  }
  uint64_t ticket_length = GetNumber(bytes, kTicketLengthAt, 4);
  // The length is not yet covered by the sum, so it is bounded before it places anything: a
  // 300-byte ticket needs 398 bytes, and more may follow.
  if (ticket_length > kMostTicketBytes || bytes.size() < kSideFileHead + ticket_length + 4) {
    return SideFileState::kTorn;
  }
  size_t sum_at = kSideFileHead + ticket_length;
  if (GetNumber(bytes, sum_at, 4) != CheckSum(bytes.substr(0, sum_at))) return SideFileState::kTorn;
  booking.index = static_cast<TrainIndex>(GetNumber(bytes, kIndexAt, 8));
  booking.old_bytes = GetRecord(bytes, kOldAt);
  booking.new_bytes = GetRecord(bytes, kNewAt);
  booking.ticket_at = static_cast<int64_t>(GetNumber(bytes, kTicketAtAt, 8));
  booking.ticket = std::string(bytes.substr(kSideFileHead, ticket_length));
  return SideFileState::kWhole;
}
