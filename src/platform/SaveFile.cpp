#include "platform/SaveFile.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>

namespace {

QString failure(const char* what, const QString& path, const QString& reason) {
    return QStringLiteral("%1 \"%2\". %3").arg(QLatin1String(what), QDir::toNativeSeparators(path), reason);
}

}  // namespace

bool saveFileAtomically(const QString& path, const std::function<bool(QIODevice&, QString&)>& write, QString* error,
                        MissingFolder missingFolder) {
    if (missingFolder == MissingFolder::Create) QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = failure("Cannot create file", path, file.errorString());
        return false;
    }
    QString writeError;
    errno = 0;
    const bool written = write(file, writeError);
    // The explicit flush empties QSaveFile's buffer while its result can still be seen: a failing
    // flush inside commit() is not reported for a short file (see the header).
    const bool flushed = written && file.flush() && file.error() == QFileDevice::NoError;
    if (!flushed) {
        // The system's reason (e.g. "No space left on device"): a failed flush leaves Qt's own text at
        // "Unknown error".
        const int reason = errno;
        const QString unknown = QStringLiteral("Unknown error");
        if (writeError.isEmpty() || writeError == unknown) writeError = file.errorString();
        if ((writeError.isEmpty() || writeError == unknown) && reason != 0) writeError = qt_error_string(reason);
        file.cancelWriting();
        if (error) *error = failure("Cannot write file", path, writeError);
        return false;
    }
    if (!file.commit()) {
        if (error) *error = failure("Cannot write file", path, file.errorString());
        return false;
    }
    return true;
}

bool saveFileAtomically(const QString& path, const QByteArray& bytes, QString* error, MissingFolder missingFolder) {
    return saveFileAtomically(
        path, [&bytes](QIODevice& device, QString&) { return device.write(bytes) == bytes.size(); }, error,
        missingFolder);
}

QString savedFileOfTemporary(const QString& fileName) {
    // A save's temporary is the target's name with "." and six random letters or digits appended.
    static const QRegularExpression temporary(QStringLiteral("^(.+)\\.[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch m = temporary.match(fileName);
    return m.hasMatch() ? m.captured(1) : QString();
}

int removeStaleSaveTemporaries(const QString& folder, const QStringList& extensions) {
    int removed = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString saved = savedFileOfTemporary(it.fileName());
        const qsizetype dot = saved.lastIndexOf(QLatin1Char('.'));
        if (dot <= 0 || !extensions.contains(saved.mid(dot + 1), Qt::CaseInsensitive)) continue;
        // A save takes far less than a minute: a younger temporary may belong to a save that is still
        // running (another program folder may share these folders through a link).
        if (it.fileInfo().lastModified().secsTo(QDateTime::currentDateTime()) < 60) continue;
        if (QFile::remove(file)) ++removed;
    }
    return removed;
}
