// File names chosen in save dialogs.
#pragma once

#include <QString>

// The extension of a file name: a short tail of letters and digits (1..4) after its last dot.
// "band1" and "13.0E_2612121405" have none, "band1.rfs" has "rfs". Empty when there is none.
QString fileExtension(const QString& path);
// The chosen path with ".<extension>" appended when its name has no extension of its own (a save
// dialog's filter then still shows the file).
QString withDefaultExtension(const QString& chosenPath, const QString& extension);
// The chosen path with its extension replaced by ".<extension>" (appended when it has none).
QString withExtension(const QString& chosenPath, const QString& extension);
