// "Get  PSI" and "Get  SID" on a recording of the simulated sky: a failed analysis leaves no report
// that "Get  SID" could take for this recording, and the page shows each programme on a line of
// its own.
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

#include "StreamProgram.h"
#include "ui/TForm0.h"

namespace {

// An analyser of the test's own: a shell script in the program directory.
QString script(const QString& dir, const QString& name, const QByteArray& body) {
    const QString path = dir + "/" + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

}  // namespace

TEST(PsiReport, AFailedAnalysisSaysWhyAndLeavesNoReportForGetSid) {
    StreamProgram p;
    TForm1& f = p.form();
    StreamController& stream = p.stream();
    p.record();
    const QString dir = p.dir.path();
    QString& tool = f.settings.ToolPaths[int(ParserTool::TSR)];
    const QString analyser = tool;
    struct Case {
        const char* name;
        QString tool;          // empty: our analyser
        bool recordingIsADir;  // TS.ts replaced by a folder
        QString reason;        // in the status line
    };
    const Case cases[] = {
        {"the recording cannot be read", QString(), true,
         "the analyser ended with exit code 1 (tsreport: read error in " + p.state().Paths.TsFileName + ")"},
        {"exit code 3", script(dir, "exit3", "echo 'no PAT' >&2\nexit 3\n"), false,
         "the analyser ended with exit code 3 (no PAT)"},
        {"a crash", script(dir, "crash", "kill -SEGV $$\n"), false, "the analyser crashed"},
        {"half a report, then exit code 1", script(dir, "half", "echo '<HTML>' > \"$4\"\nexit 1\n"), false,
         "the analyser ended with exit code 1"},
        {"no report", script(dir, "silent", "exit 0\n"), false, "the analyser wrote no report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good report of this recording first, its programmes listed.
        tool = analyser;
        stream.Button56Click();
        ASSERT_TRUE(QFile::exists(stream.reportPath())) << f.Edit17->text().toStdString();
        stream.Button59Click();
        ASSERT_EQ(stream.programmeCount(), 3);

        const QString ts = p.state().Paths.TsFileName;
        if (c.recordingIsADir) {
            ASSERT_TRUE(QFile::rename(ts, ts + ".kept"));
            ASSERT_TRUE(QDir().mkdir(ts));
        }
        if (!c.tool.isEmpty()) tool = c.tool;
        stream.Button56Click();
        EXPECT_EQ(f.Edit17->text(), " Table PSI not created: " + c.reason + " ");
        EXPECT_FALSE(QFile::exists(stream.reportPath()));
        EXPECT_FALSE(f.Button59->isVisibleTo(&f));
        // "Get  SID" finds no report to list.
        stream.Button59Click();
        EXPECT_EQ(f.Edit17->text(), " Error  parser ");
        EXPECT_EQ(f.Shape18->brushColor(), QColor(Qt::red));
        if (c.recordingIsADir) {
            ASSERT_TRUE(QDir().rmdir(ts));
            ASSERT_TRUE(QFile::rename(ts + ".kept", ts));
        }
    }
}

TEST(PsiReport, GetSidRefusesAReportOlderThanTheRecording) {
    StreamProgram p;
    TForm1& f = p.form();
    StreamController& c = p.stream();
    p.record();
    c.Button56Click();
    ASSERT_TRUE(QFile::exists(c.reportPath())) << f.Edit17->text().toStdString();
    // The recording is newer than the report: as after a new "Set Filters" without "Get  PSI".
    QFile report(c.reportPath());
    ASSERT_TRUE(report.open(QIODevice::ReadWrite));
    ASSERT_TRUE(report.setFileTime(QFileInfo(p.state().Paths.TsFileName).lastModified().addSecs(-5),
                                   QFileDevice::FileModificationTime));
    report.close();
    c.Button59Click();
    EXPECT_EQ(f.Edit17->text(), " The report is older than TS.ts: press \"Get  PSI\" ");
    EXPECT_EQ(f.Shape18->brushColor(), QColor(Qt::red));
    EXPECT_EQ(f.ComboBox6->count(), 0);
    // "Get  PSI" analyses the new recording; then the programmes are listed.
    c.Button56Click();
    c.Button59Click();
    EXPECT_EQ(f.Edit17->text(), "  Table of the programs and SID ready to use  ");
    EXPECT_EQ(f.ComboBox6->count(), 3);
}

TEST(PsiReport, ThePageShowsEveryProgrammeAndServiceOnALineOfItsOwn) {
    StreamProgram p;
    StreamController& c = p.stream();
    p.record();
    c.Button56Click();
    c.Button59Click();
    ASSERT_EQ(c.programmeCount(), 3);
    // The lines of the page as the spectrum window's browser lays it out.
    const QTextDocument* page = p.program->form0.WebBrowser1->document();
    QStringList programmeLines, serviceLines;
    for (QTextBlock b = page->begin(); b.isValid(); b = b.next()) {
        for (const QString& line : b.text().split(QChar::LineSeparator)) {
            SCOPED_TRACE(line.toStdString());
            if (line.contains("Number: ")) {
                EXPECT_TRUE(line.startsWith("Number: "));
                EXPECT_EQ(line.count("Number: "), 1);
                programmeLines << line;
            }
            if (line.contains(QRegularExpression("Service \\d+:"))) {
                EXPECT_TRUE(line.startsWith("Service "));
                EXPECT_EQ(line.count(QRegularExpression("Service \\d+:")), 1);
                serviceLines << line;
            }
            EXPECT_FALSE(line.contains("PID 0x") && line.contains("Number: ") && !line.startsWith("Number: "));
        }
    }
    EXPECT_EQ(programmeLines.size(), 3) << page->toPlainText().toStdString();
    EXPECT_EQ(serviceLines.size(), 3) << page->toPlainText().toStdString();
}
