// Version numbers of an executable or library, read from the version note our build embeds
// (section ".note.skalvion.version": major1, major2, minor1, minor2 as 16-bit numbers).
#pragma once

#include <QString>

// Leaves the four numbers unchanged when the file is missing or carries no version note.
void GetFileVersion(const QString& FileName, int& Major1, int& Major2, int& Minor1, int& Minor2);
// The four numbers as "2.0.1.0"; "0.0.0.0" when the file has none.
QString fileVersionText(const QString& fileName);
