/*
 * Converts between windows-1251 bytes and text and reads and writes the program's CR LF text
 * files. Decoding maps each byte on its own: ASCII stays as it is, 0xC0..0xFF follow by a fixed
 * offset, and 0x80..0xBF come from a 64-entry table. Encoding uses a reverse hash built from the
 * same mapping on first use. File writes go through saveFileAtomically, and reads split the
 * decoded text with splitTextLines.
 */
#include "config/Cp1251.h"

#include <QFile>
#include <QHash>

namespace {

// Unicode of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr char16_t kUpper[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// The three ranges cover every byte value, so decoding never fails.
char16_t unicodeOf(unsigned char b) {
    if (b < 0x80) return b;
    if (b >= 0xC0) return char16_t(0x0410 + (b - 0xC0));
    return kUpper[b - 0x80];
}

const QHash<char16_t, char>& reverseTable() {
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        // Only 0x80..0xFF go into the hash; encodeCp1251 handles characters below 0x80 before
        // looking anything up.
        for (int b = 0x80; b < 0x100; ++b) t.insert(unicodeOf(static_cast<unsigned char>(b)), char(b));
        return t;
    }();
    return table;
}

}  // namespace

QString decodeCp1251(const QByteArray& bytes) {
    // One character per byte, so the text has exactly the byte count's length.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    const char* in = bytes.constData();
    for (qsizetype i = 0; i < bytes.size(); ++i) out[i] = QChar(unicodeOf(static_cast<unsigned char>(in[i])));
    return text;
}

QByteArray encodeCp1251(const QString& text) {
    const auto& reverse = reverseTable();
    const QChar* in = text.constData();
    const qsizetype n = text.size();
    // Each UTF-16 unit yields at most one byte, so n bytes are enough; a surrogate pair yields one
    // byte for two units, hence the truncate below.
    QByteArray bytes(n, Qt::Uninitialized);
    char* out = bytes.data();
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = in[i].unicode();
        if (u < 0x80) {
            out[k++] = char(u);
        } else {
            // A surrogate pair is one character that the code page cannot hold: one "?" for both halves.
            if (QChar::isHighSurrogate(u) && i + 1 < n && in[i + 1].isLowSurrogate()) ++i;
            // Characters missing from the hash, including a high surrogate, become '?'.
            out[k++] = reverse.value(u, '?');
        }
    }
    bytes.truncate(k);
    return bytes;
}

// Examples: "a\r\nb" gives ["a", "b"], "a\n" gives ["a"] with no empty last line, "\n" gives [""],
// and a CR that is not right before an LF stays in the line.
QStringList splitTextLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype lf = text.indexOf(QChar('\n'), start);
        qsizetype end = lf < 0 ? text.size() : lf;
        qsizetype lineEnd = end;
        if (lineEnd > start && text[lineEnd - 1] == QChar('\r')) --lineEnd;
        lines.append(text.mid(start, lineEnd - start));
        if (lf < 0) break;
        start = lf + 1;
    }
    return lines;
}

QByteArray encodeCp1251Lines(const QStringList& lines) {
    qsizetype length = 0;
    // Reserving each line's length plus two for CR LF avoids regrowing the buffer.
    for (const QString& line : lines) length += line.size() + 2;
    QString text;
    text.reserve(length);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return encodeCp1251(text);
}

bool writeCp1251TextFile(const QString& path, const QStringList& lines, QString* error, MissingFolder missingFolder) {
    return saveFileAtomically(path, encodeCp1251Lines(lines), error, missingFolder);
}

bool readCp1251TextFile(const QString& path, QStringList& lines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    lines = splitTextLines(decodeCp1251(file.readAll()));
    return true;
}
