#include "platform/Sound.h"

#include <QDir>
#include <QFileInfo>

#include "platform/SoundOutput.h"

namespace {
// One path component looked up without regard to case.
QString findEntry(const QDir& dir, const QString& name) {
    if (dir.exists(name)) return dir.filePath(name);
    for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return QString();
}
}  // namespace

QString resolveSoundFile(const QString& programDir, const QString& relativePath) {
    // A backslash separates folders as well as "/" ("Eng\\x.ogg" is "Eng/x.ogg"); each part is then
    // found without regard to case.
    const QStringList parts = QString(relativePath).replace('\\', '/').split('/', Qt::SkipEmptyParts);
    if (parts.isEmpty()) return QString();
    QString path = programDir;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        path = findEntry(QDir(path), parts[i]);
        if (path.isEmpty()) return QString();
    }
    const QString name = parts.last();
    QString file = findEntry(QDir(path), name);
    if (file.isEmpty()) file = findEntry(QDir(path), QFileInfo(name).completeBaseName() + ".wav");
    return file;
}

void playSoundAsync(const QString& programDir, const QString& relativePath) {
    const QString file = resolveSoundFile(programDir, relativePath);
    if (file.isEmpty()) return;
    // One output for the process; a new sound replaces the last.
    if (SoundOutput* output = soundOutput()) output->play(file, 0);
}
