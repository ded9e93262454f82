// Fuzz harness: a satellite's position file and the transponder table reader ("Open list").
#include <cstddef>
#include <cstdint>

#include <QSet>

#include "config/IniFile.h"
#include "tables/TransponderTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IniFile ini;
    ini.parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const PositionFile p = readPositionFile(ini, QStringLiteral("0130"), QStringLiteral("Positions/0130.INI"));
    // A click on a list row picks it; rows with the same text (the 200 empty rows of a short table)
    // are picked once.
    QSet<QString> picked;
    for (const QString& row : p.listRows)
        if (!picked.contains(row)) {
            picked.insert(row);
            (void)pickTransponderRow(row);
        }
    const TransponderTable t = readTransponderTable(ini, QStringLiteral("Sat"), QStringLiteral("0130"));
    (void)transponderTableTexts(t, QStringLiteral("50.5"), QStringLiteral("30.5"));
    return 0;
}
