// Reading a file the program loads (settings, position tables, spectra) with a bound: a file far
// larger than its format can hold is not taken into memory whole.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The first `maxBytes` of the file at `path`, ended at its last whole line (LF) when the file is
// longer; `cut` (when given) tells whether it was. None when the file cannot be opened (`error`,
// when given, then holds the reason).
std::optional<QByteArray> readFileHead(const QString& path, qint64 maxBytes, bool* cut, QString* error = nullptr);
