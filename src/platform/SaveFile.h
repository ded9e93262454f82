// Whole-file saves of the program (settings, lists, receiver exports, spectra, report pages, pictures).
// The content goes to a temporary file "<name>.XXXXXX" in the target's folder, is flushed and checked,
// and only then renamed over the target: the file is always the old one or the complete new one.
// QSaveFile alone is not enough: its commit() reports success when the final flush of a short
// write (one that still sits in its 16 KiB buffer) fails, e.g. on a full disk, and then renames the
// truncated temporary over the old file. Every writer goes through saveFileAtomically.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>

// A missing folder on the way to the file is created, or the save fails.
enum class MissingFolder { Create, Fail };

// Writes what `write` puts into the device (it returns false, and may set `writeError`, when it
// could not write) to `path`. False with `error` (when given: "Cannot create file "<path>". <reason>"
// or "Cannot write file "<path>". <reason>") on any failure; the old file then stays untouched and
// no temporary is left behind.
bool saveFileAtomically(const QString& path, const std::function<bool(QIODevice& device, QString& writeError)>& write,
                        QString* error, MissingFolder missingFolder = MissingFolder::Create);
// The same for bytes in memory.
bool saveFileAtomically(const QString& path, const QByteArray& bytes, QString* error,
                        MissingFolder missingFolder = MissingFolder::Create);

// The name of the file whose save left the temporary `fileName` ("a.trs" for "a.trs.Xy12Z9"), or ""
// when `fileName` is not named like one.
QString savedFileOfTemporary(const QString& fileName);

// Deletes the temporaries that saves into `folder` or its subfolders left behind when the program was killed between
// writing and renaming: "<name>.XXXXXX" (six letters or digits) beside a file "<name>" whose name
// ends in one of `extensions` (e.g. "trs", "INI"; compared without regard to case) and that is older
// than a minute (no save takes that long). Call it at start. Returns the number of files removed.
int removeStaleSaveTemporaries(const QString& folder, const QStringList& extensions);
