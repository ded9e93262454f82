/*
 * Finds a fixed version note in an ELF64 little-endian file by mapping it, walking its section
 * header table to each note section and scanning that section's notes. Every read goes through
 * readAt, which refuses any range outside the mapped bytes, so a short or damaged file ends the
 * search rather than reading past the mapping. fileVersionText formats whatever GetFileVersion
 * leaves in its zeroed outputs.
 */
#include "platform/FileVersion.h"

#include <QFile>
#include <cstdint>
#include <cstring>

namespace {
template <typename T>
bool readAt(const QByteArray& data, qsizetype offset, T& out) {
    // The bounds check comes before the copy, and memcpy also avoids unaligned reads of multi-byte
    // fields.
    if (offset < 0 || offset + qsizetype(sizeof(T)) > data.size()) return false;
    std::memcpy(&out, data.constData() + offset, sizeof(T));
    return true;
}

// Walks the notes of one SHT_NOTE section; true when ours was found.
bool findNote(const QByteArray& data, qsizetype offset, qsizetype size, uint16_t version[4]) {
    const qsizetype end = offset + size;
    while (offset + 12 <= end) {
        uint32_t nameSize = 0, descSize = 0, type = 0;
        readAt(data, offset, nameSize);
        readAt(data, offset + 4, descSize);
        readAt(data, offset + 8, type);
        const qsizetype nameAt = offset + 12;
        // Name and descriptor are each padded to a multiple of 4 bytes: a 9-byte name takes 12, so
        // the 8-byte descriptor starts 24 bytes after the note.
        const qsizetype descAt = nameAt + ((nameSize + 3) & ~3u);
        const qsizetype next = descAt + ((descSize + 3) & ~3u);
        // Stops on a note that runs past its section or that would not move the walk forward.
        if (next > end || next <= offset) return false;
        if (type == 0x5356 && nameSize == 9 && descSize == 8 &&
            std::memcmp(data.constData() + nameAt, "Skalvion", 9) == 0) {
            std::memcpy(version, data.constData() + descAt, 8);
            return true;
        }
        offset = next;
    }
    return false;
}
}  // namespace

void GetFileVersion(const QString& FileName, int& Major1, int& Major2, int& Minor1, int& Minor2) {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) return;
    // Mapped, not read: only the pages of the ELF header, the section table and the notes are touched
    // (the program file is tens of MB, and start-up looks at two files).
    const qint64 size = file.size();
    const uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    if (!mapped) return;
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size));
    // ELF64 little-endian only (the platforms we build for).
    if (data.size() < 64 || std::memcmp(data.constData(), "\x7f" "ELF", 4) != 0 || data[4] != 2 || data[5] != 1)
        return;
    uint64_t sectionTable = 0;
    uint16_t entrySize = 0, entryCount = 0;
    // ELF64 header fields: the section table offset, the entry size and the entry count.
    readAt(data, 0x28, sectionTable);
    readAt(data, 0x3A, entrySize);
    readAt(data, 0x3C, entryCount);
    // 64 bytes is the size of an ELF64 section header; smaller entries do not have that layout.
    if (entrySize < 64) return;
    for (uint16_t i = 0; i < entryCount; ++i) {
        const qsizetype header = qsizetype(sectionTable) + qsizetype(i) * entrySize;
        uint32_t type = 0;
        uint64_t offset = 0, size = 0;
        if (!readAt(data, header + 4, type) || !readAt(data, header + 0x18, offset) ||
            !readAt(data, header + 0x20, size))
            return;
        // Sections of other types, or whose bytes run past the file, are skipped; the first
        // matching note ends the search.
        if (type != 7 /* SHT_NOTE */ || offset + size > uint64_t(data.size())) continue;
        uint16_t version[4];
        if (findNote(data, qsizetype(offset), qsizetype(size), version)) {
            Major1 = version[0];
            Major2 = version[1];
            Minor1 = version[2];
            Minor2 = version[3];
            return;
        }
    }
}

QString fileVersionText(const QString& fileName) {
    int a = 0, b = 0, c = 0, d = 0;
    GetFileVersion(fileName, a, b, c, d);
    return QStringLiteral("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d);
}
