// The 8-bit code page of the program's text files (settings, position tables, lists): windows-1251.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Bytes in windows-1251 to text. Every byte maps to one character (0x98, unassigned, maps to U+0098).
QString decodeCp1251(const QByteArray& bytes);

// Text to windows-1251 bytes. A character the code page cannot hold becomes "?".
QByteArray encodeCp1251(const QString& text);

// Splits a text into lines at LF; a CR right before the LF belongs to the line end. A last line without
// a line end counts; an empty text has no lines.
QStringList splitTextLines(const QString& text);
