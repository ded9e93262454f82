// The 8-bit code page of the program's text files (settings, position tables, lists): windows-1251.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/SaveFile.h"

// Bytes in windows-1251 to text. Every byte maps to one character (0x98, unassigned, maps to U+0098).
QString decodeCp1251(const QByteArray& bytes);

// Text to windows-1251 bytes. A character the code page cannot hold becomes "?".
QByteArray encodeCp1251(const QString& text);

// The lines as the program's text files hold them: windows-1251, each line ended by CR LF.
QByteArray encodeCp1251Lines(const QStringList& lines);

// Writes `lines` (encodeCp1251Lines) to `path` with saveFileAtomically: the file is always either the
// old or the new one. A missing folder is created, or with MissingFolder::Fail the save fails. False
// with `error` (when given: "Cannot create file ..." or "Cannot write file ..." and the reason) on failure.
bool writeCp1251TextFile(const QString& path, const QStringList& lines, QString* error,
                         MissingFolder missingFolder = MissingFolder::Create);
// The lines of a windows-1251 text file (splitTextLines); false when it cannot be read.
bool readCp1251TextFile(const QString& path, QStringList& lines);

// Splits a text into lines at LF; a CR right before the LF belongs to the line end. A last line without
// a line end counts; an empty text has no lines.
QStringList splitTextLines(const QString& text);
