"""What a program's ELF file says about how it was hardened.

Reads a 64-bit little-endian ELF program (x86-64, arm64 and the like) with
nothing but the standard library: its header, program headers, dynamic
section, symbols and property notes, and reports each protection that a
distribution's hardened build gives a program and that this one lacks:

- PIE: a position-independent executable (ET_DYN, DF_1_PIE), loaded at a
  random address;
- RELRO: a PT_GNU_RELRO segment, which the dynamic linker makes read-only
  once it has relocated it;
- BIND_NOW: every symbol bound at start (DF_BIND_NOW), so that with RELRO
  no pointer the dynamic linker fills in stays writable;
- stack protector: a call of __stack_chk_fail, which a function with a
  canary makes when it finds its canary overwritten;
- fortify: where the program calls C library functions that have checked
  variants (memcpy, read, snprintf...), at least one checked variant
  (__memcpy_chk...), the mark of a build with _FORTIFY_SOURCE; a program
  that calls none has nothing to fortify;
- no executable stack: a PT_GNU_STACK segment without PF_X;
- on x86-64, SHSTK: the shadow stack's bit in the GNU property note; and
  the IBT bit, if set, only where the program's entry points that are
  reached by an indirect branch (e_entry, DT_INIT, DT_FINI) begin with
  ENDBR64, since a program marked for indirect branch tracking whose
  entry point lacks it is stopped at start where the processor enforces it.

Usage: hardening.py PROGRAM... (exit code 1 if any protection is missing).
hardening_test.py checks it on small programs built with and without each
protection.
"""

import struct
import sys

ET_DYN = 3
EM_X86_64 = 62
PT_LOAD, PT_DYNAMIC, PT_NOTE = 1, 2, 4
PT_GNU_STACK, PT_GNU_RELRO = 0x6474E551, 0x6474E552
PF_X = 1
SHT_SYMTAB, SHT_DYNSYM = 2, 11
DT_NULL, DT_INIT, DT_FINI, DT_BIND_NOW, DT_FLAGS, DT_FLAGS_1 = 0, 12, 13, 24, 30, 0x6FFFFFFB
DF_BIND_NOW = 0x8
DF_1_NOW, DF_1_PIE = 0x1, 0x08000000
NT_GNU_PROPERTY_TYPE_0 = 5
GNU_PROPERTY_X86_FEATURE_1_AND = 0xC0000002
X86_FEATURE_IBT, X86_FEATURE_SHSTK = 0x1, 0x2
ENDBR64 = bytes.fromhex("f30f1efa")

# The C library functions that have a checked variant __NAME_chk, which
# _FORTIFY_SOURCE calls instead where it knows the size of the buffer.
FORTIFIABLE = frozenset("""
    confstr dprintf explicit_bzero fgets fgets_unlocked fgetws fprintf fread
    fread_unlocked fwprintf getcwd getdomainname getgroups gethostname
    getlogin_r getwd mbsnrtowcs mbsrtowcs mbstowcs memcpy memmove mempcpy
    memset poll ppoll pread pread64 printf read readlink readlinkat realpath
    recv recvfrom snprintf sprintf stpcpy stpncpy strcat strcpy strncat
    strncpy swprintf ttyname_r vdprintf vfprintf vfwprintf vprintf vsnprintf
    vsprintf vswprintf wcpcpy wcpncpy wcrtomb wcscat wcscpy wcsncat wcsncpy
    wcsnrtombs wcsrtombs wcstombs wctomb wmemcpy wmemmove wmempcpy wmemset
""".split())


class Elf:
    """The parts of one ELF program that the checks read."""

    def __init__(self, data):
        if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
            raise ValueError("not a 64-bit little-endian ELF file")
        self.data = data
        (self.type, self.machine, _, self.entry, phoff, shoff, _, _, phentsize, phnum,
         shentsize, shnum, _) = struct.unpack_from("<HHIQQQIHHHHHH", data, 16)
        self.segments = [struct.unpack_from("<IIQQQQQQ", data, phoff + i * phentsize)
                         for i in range(phnum)]
        self.sections = [struct.unpack_from("<IIQQQQIIQQ", data, shoff + i * shentsize)
                         for i in range(shnum)]
        self.dynamic = self._dynamic()

    def segments_of(self, kind):
        return [segment for segment in self.segments if segment[0] == kind]

    def _dynamic(self):
        """The dynamic section's entries, each tag with its value (the last
        of a tag that occurs more than once)."""
        entries = {}
        for _, _, offset, _, _, size, _, _ in self.segments_of(PT_DYNAMIC):
            for at in range(offset, offset + size, 16):
                tag, value = struct.unpack_from("<qQ", self.data, at)
                if tag == DT_NULL:
                    break
                entries[tag] = value
        return entries

    def symbols(self, kind, undefined):
        """The names in the symbol tables of a section kind (SHT_DYNSYM or
        SHT_SYMTAB), of the undefined symbols or of the defined ones."""
        names = set()
        for _, section_type, _, _, offset, size, link, _, _, entry_size in self.sections:
            if section_type != kind:
                continue
            strings = self.sections[link][4]
            for at in range(offset + entry_size, offset + size, entry_size):
                name, _, _, section = struct.unpack_from("<IBBH", self.data, at)
                if (section == 0) == undefined:
                    end = self.data.index(b"\0", strings + name)
                    names.add(self.data[strings + name:end].decode())
        return names

    def bytes_at(self, address, count):
        """COUNT bytes of the loaded program at ADDRESS, or b"" where the
        file holds none there."""
        for _, _, offset, vaddr, _, file_size, _, _ in self.segments_of(PT_LOAD):
            if vaddr <= address and address + count <= vaddr + file_size:
                start = offset + address - vaddr
                return self.data[start:start + count]
        return b""

    def x86_features(self):
        """The bits of the x86 feature property in the GNU property note."""
        features = 0
        for _, _, offset, _, _, size, _, align in self.segments_of(PT_NOTE):
            align = max(align, 4)
            at = offset
            while at + 12 <= offset + size:
                name_size, desc_size, note_type = struct.unpack_from("<III", self.data, at)
                name_at = at + 12
                desc_at = at + padded(12 + name_size, align)
                name = self.data[name_at:name_at + name_size]
                if note_type == NT_GNU_PROPERTY_TYPE_0 and name == b"GNU\0":
                    features |= property_features(self.data[desc_at:desc_at + desc_size])
                at = desc_at + padded(desc_size, align)
        return features


def padded(size, align):
    return (size + align - 1) // align * align


def property_features(desc):
    """The x86 feature bits among the properties of one GNU property note."""
    at = 0
    while at + 8 <= len(desc):
        kind, size = struct.unpack_from("<II", desc, at)
        if kind == GNU_PROPERTY_X86_FEATURE_1_AND and size >= 4:
            return struct.unpack_from("<I", desc, at + 8)[0]
        at += 8 + padded(size, 8)
    return 0


def missing_protections(path):
    """Each protection the program at PATH lacks, as (name, what was found)."""
    with open(path, "rb") as file:
        elf = Elf(file.read())
    found = []
    flags, flags_1 = elf.dynamic.get(DT_FLAGS, 0), elf.dynamic.get(DT_FLAGS_1, 0)
    if elf.type != ET_DYN or not flags_1 & DF_1_PIE:
        found.append(("PIE", "not a position-independent executable"))
    if not elf.segments_of(PT_GNU_RELRO):
        found.append(("RELRO", "no PT_GNU_RELRO segment"))
    if not (flags & DF_BIND_NOW or flags_1 & DF_1_NOW or DT_BIND_NOW in elf.dynamic):
        found.append(("BIND_NOW", "symbols are bound at their first call"))
    imported = elf.symbols(SHT_DYNSYM, undefined=True)
    defined = elf.symbols(SHT_DYNSYM, undefined=False) | elf.symbols(SHT_SYMTAB, undefined=False)
    if "__stack_chk_fail" not in imported | defined:
        found.append(("stack protector", "no call of __stack_chk_fail"))
    plain = sorted(imported & FORTIFIABLE)
    checked = [name for name in imported if name.startswith("__") and name.endswith("_chk")]
    if plain and not checked:
        found.append(("fortify", f"calls {', '.join(plain)}, and no checked variant"))
    stacks = elf.segments_of(PT_GNU_STACK)
    if not stacks or stacks[0][1] & PF_X:
        found.append(("executable stack", "the stack may be executed"))
    if elf.machine == EM_X86_64:
        found += missing_cet(elf)
    return found


def missing_cet(elf):
    """What the x86 control-flow protection's marks lack or promise wrongly."""
    found = []
    features = elf.x86_features()
    if not features & X86_FEATURE_SHSTK:
        found.append(("SHSTK", "not marked for the shadow stack"))
    if features & X86_FEATURE_IBT:
        entries = {"the entry point": elf.entry, "DT_INIT": elf.dynamic.get(DT_INIT),
                   "DT_FINI": elf.dynamic.get(DT_FINI)}
        bare = [name for name, address in entries.items()
                if address is not None and elf.bytes_at(address, 4) != ENDBR64]
        if bare:
            found.append(("IBT", f"marked, but {', '.join(bare)} begin with no ENDBR64"))
    return found


def main(paths):
    status = 0
    for path in paths:
        found = missing_protections(path)
        for name, what in found:
            print(f"{path}: {name}: {what}")
        if not found:
            print(f"{path}: PIE, full RELRO, stack protector, fortified calls, "
                  "no executable stack, CET marks as its code allows")
        status |= bool(found)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
