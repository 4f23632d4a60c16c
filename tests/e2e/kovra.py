"""The bytes of the program's two files, kovra.dat and kovra.txt."""

import struct

RULE = "-" * 36


def train_record(number, dest, dist, time, depart, arrive, price, seat):
    """One train of kovra.dat: numbers little-endian, the destination as a
    length byte and 20 bytes of code page 866 with zeros behind it, and each
    time, given as (hour, minute), stored minute first."""
    name = dest.encode("cp866")
    return struct.pack("<HB20sH6BHH", number, len(name), name, dist,
                       time[1], time[0], depart[1], depart[0], arrive[1], arrive[0],
                       price, seat)


def ticket(name, passport, number, dest, depart, seat):
    """One ticket of kovra.txt: 7 lines in code page 866, each ended by CR LF."""
    lines = [f"Name: {name}", f"Passport number: {passport}", f"Train number: {number}",
             f"Destination: {dest}", f"Departure: {depart}", f"Seat: {seat}", RULE]
    return "".join(line + "\r\n" for line in lines).encode("cp866")


# Two trains for the tests that start from a base, one with a Cyrillic
# destination.
MOSCOW_TRAIN = train_record(101, "Москва", 1850, (5, 50), (22, 30), (4, 20), 120, 45)
MOSCOW_TRAIN_BOOKED = train_record(101, "Москва", 1850, (5, 50), (22, 30), (4, 20), 120, 44)
TVER_TRAIN = train_record(7, "Tver", 167, (2, 30), (23, 45), (2, 15), 15, 300)


def _fnv1a(data):
    total = 2166136261
    for byte in data:
        total = ((total ^ byte) * 16777619) & 0xFFFFFFFF
    return total


def side_file(index, old_record, new_record, ticket_at, ticket_bytes):
    """kovra.dat-journal as a booking writes it before it changes anything:
    the mark, the record's index, its old and new bytes, where the ticket
    begins in the log, its length and bytes, and the FNV-1a sum of all that,
    numbers little-endian."""
    data = (b"VBK1" + struct.pack("<Q", index) + old_record + new_record
            + struct.pack("<QI", ticket_at, len(ticket_bytes)) + ticket_bytes)
    return data + struct.pack("<I", _fnv1a(data))
