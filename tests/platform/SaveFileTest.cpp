// Whole-file saves on a disk that refuses to grow a file: the old file stays, no temporary is left,
// and the error names the reason. The refusal is made without root: the save runs in a forked child
// whose file size limit (RLIMIT_FSIZE) is low and which ignores SIGXFSZ, so a write past the limit
// fails with EFBIG ("File too large") just as a full disk fails with ENOSPC.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/Cp1251.h"
#include "config/IniFile.h"
#include "platform/JpegFile.h"
#include "platform/SaveFile.h"

namespace {

// Runs `save` in a forked child whose files may not grow beyond `limitBytes`; returns what it returns
// ("" for success, else the error text), or "child died" when the child did not end normally.
QString inChildWithFileSizeLimit(rlim_t limitBytes, const std::function<QString()>& save) {
    int fds[2];
    if (pipe(fds) != 0) return QStringLiteral("no pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{limitBytes, limitBytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        const QByteArray text = save().toUtf8();
        const ssize_t written = write(fds[1], text.constData(), size_t(text.size()));
        _exit(written == text.size() ? 0 : 1);
    }
    close(fds[1]);
    QByteArray text;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return QStringLiteral("child died");
    return QString::fromUtf8(text);
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A square of noise: it compresses badly, so the JPEG's size follows the area.
QImage noisePicture(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) image.setPixel(x, y, random.generate() | 0xFF000000u);
    return image;
}

struct Writer {
    const char* name;
    // Saves about `bytes` bytes to `path`; "" or the error.
    std::function<QString(const QString& path, int bytes)> save;
};

const Writer kWriters[] = {
    {"bytes",
     [](const QString& path, int bytes) {
         QString error;
         return saveFileAtomically(path, QByteArray(bytes, 'x'), &error) ? QString() : error;
     }},
    {"text lines (lists, exports, spectra)",
     [](const QString& path, int bytes) {
         QString error;  // one line and its CR LF
         return writeCp1251TextFile(path, {QString(bytes - 2, QLatin1Char('y'))}, &error) ? QString() : error;
     }},
    {"settings",
     [](const QString& path, int bytes) {
         IniFile ini;  // "[S]\r\nK=" and the value with its CR LF
         ini.parse("[S]\r\nK=" + QByteArray(bytes - 9, 'z') + "\r\n");
         QString error;
         return ini.save(path, &error) ? QString() : error;
     }},
    {"JPEG picture",
     [](const QString& path, int bytes) {
         // From a file well under 16 KiB (8 x 8 pixels) to several times that (120 x 120).
         const int side = bytes < 1000 ? 8 : bytes < 16384 ? 60 : bytes < 20000 ? 75 : 120;
         QString error;
         return saveJpeg(noisePicture(side), path, &error) ? QString() : error;
     }},
};

// Short writes sit in the file's 16 KiB buffer until the final flush; longer ones are written at once.
const int kSizes[] = {100, 16 * 1024 - 1, 16 * 1024 + 1, 40000};

TEST(SaveFile, AFileTheDiskCannotHoldLeavesTheOldFileAndNamesTheError) {
    QImageWriter::supportedImageFormats();  // the picture plugins load here, not in the child
    for (const Writer& w : kWriters) {
        for (int bytes : kSizes) {
            SCOPED_TRACE(std::string(w.name) + ", " + std::to_string(bytes) + " bytes");
            QTemporaryDir dir;
            const QString path = dir.filePath("saved.ext");
            {
                QFile old(path);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("old content\r\n");
            }
            const QString error = inChildWithFileSizeLimit(64, [&] { return w.save(path, bytes); });
            EXPECT_TRUE(error.startsWith("Cannot write file \"" + path + "\".")) << error.toStdString();
            EXPECT_TRUE(error.contains("File too large")) << error.toStdString();
            EXPECT_EQ(contentOf(path), QByteArray("old content\r\n"));
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"saved.ext"})
                << "no temporary is left behind";

            // Without the limit the same save replaces the file.
            EXPECT_EQ(inChildWithFileSizeLimit(RLIM_INFINITY, [&] { return w.save(path, bytes); }), QString());
            EXPECT_NE(contentOf(path), QByteArray("old content\r\n"));
            EXPECT_GT(contentOf(path).size(), 64);
        }
    }
}

TEST(SaveFile, StaleTemporariesOfSavesAreRemovedAndOtherFilesKept) {
    QTemporaryDir dir;
    const QStringList names = {
        "a/13.0E.trs.Ab12Cd",       // removed: a list's temporary
        "a/b/0130.ini.x9Y8z7",      // removed: an export's, one folder deeper
        "a/s.rfs.ZZZZZZ",           // removed: a spectrum's
        "a/p.JPG.abcdef",           // removed: a picture's, extension in capitals
        "a/13.0E.trs",              // kept: the list itself
        "a/notes.txt.Ab12Cd",       // kept: not a file the program saves
        "a/13.0E.trs.Ab12C",        // kept: five characters
        "a/13.0E.trs.Ab12Cde",      // kept: seven characters
        "a/13.0E.trs.Ab-2Cd",       // kept: not letters and digits
        "a/trs.Ab12Cd",             // kept: no name before the extension
    };
    for (const QString& name : names) {
        QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.setFileTime(QDateTime::currentDateTime().addSecs(-61), QFileDevice::FileModificationTime);
    }
    // A temporary of a save that may still be running (younger than a minute) is kept.
    QFile young(dir.filePath("a/running.trs.Qw12Er"));
    ASSERT_TRUE(young.open(QIODevice::WriteOnly));
    young.close();
    EXPECT_EQ(removeStaleSaveTemporaries(dir.path(), {"trs", "ini", "rfs", "jpg"}), 4);
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(QFile::exists(dir.filePath(names[i])), i >= 4) << names[i].toStdString();
    EXPECT_TRUE(young.exists());
}

}  // namespace
