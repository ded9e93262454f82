/*
 * GetFileVersion reads four version numbers from a file into four int references. The built
 * program and its stream library both carry a note that reads back as 2.0.1.0. A text file, a
 * missing path and a system shell carry no note, so the references keep the values the caller put
 * in.
 */
#include <gtest/gtest.h>

#include <QTemporaryFile>

#include "platform/FileVersion.h"

TEST(FileVersion, ReadsTheNoteEmbeddedInOurProgramAndLibrary) {
    for (const char* name : {"/Skalvion_2", "/libStreamReader.so"}) {
        // Each starts at -1, so a number the call leaves unwritten fails its check.
        int a = -1, b = -1, c = -1, d = -1;
        GetFileVersion(QString(SKALVION_PROGRAM_DIR) + name, a, b, c, d);
        EXPECT_EQ(a, 2) << name;
        EXPECT_EQ(b, 0) << name;
        EXPECT_EQ(c, 1) << name;
        EXPECT_EQ(d, 0) << name;
    }
}

TEST(FileVersion, LeavesNumbersUnchangedWithoutANote) {
    QTemporaryFile plain;
    ASSERT_TRUE(plain.open());
    plain.write("not an executable at all, just text");
    plain.flush();
    for (const QString& path : {plain.fileName(), QString("/nonexistent/file.exe"), QString("/bin/sh")}) {
        int a = 7, b = 8, c = 9, d = 10;
        GetFileVersion(path, a, b, c, d);
        // The four numbers are folded into one so that a single message shows them all; 7, 8, 9
        // and 10 give 7000 + 800 + 90 + 10 = 7900.
        EXPECT_EQ(a * 1000 + b * 100 + c * 10 + d, 7000 + 800 + 90 + 10) << path.toStdString();
    }
}
