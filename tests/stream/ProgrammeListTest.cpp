// Programme lines of the PSI/SI report, the programme memos and box, and the page kept on disk.
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <QStringList>

#include "stream/ProgrammeList.h"

namespace {
QString programmeLine(const QString& number, const QString& name) {
    return QStringLiteral("<A NAME=\"pmt_") + number + QStringLiteral("\"></A>Number: ") + number +
           QStringLiteral(" <A HREF=\"#sdt_") + number + QStringLiteral("\">") + name +
           QStringLiteral("</A> PMT PID 0x0100 (256), PCR PID 0x0101 (257)<BR>");
}
}  // namespace

TEST(ProgrammeLine, NumberAndNameBetweenTheMarkers) {
    struct Case {
        QString line;
        bool programme;
        QString number, name;
    };
    const Case cases[] = {
        {programmeLine("3401", "Skalvion One"), true, "3401", "Skalvion One"},
        {programmeLine("7", "A very long programme name"), true, "7", "A very long programme name"},
        {programmeLine("12", "Tom &amp; Jerry &lt;HD&gt; &#233;t&#xE9;"), true, "12", QStringLiteral("Tom & Jerry <HD> été")},
        {programmeLine("5", ""), true, "5", ""},
        // Marker without the PCR PID text: no number, no name, but still a programme line.
        {"<A NAME=\"pmt_9\"></A>Number: 9 <A HREF=\"#sdt_9\">Nine</A>", true, "", ""},
        {"<A NAME=\"sdt_9\"></A>Service 9: <B>Nine</B>", false, "", ""},
        {" <A NAME=\"pmt_9\"></A>", false, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isProgrammeLine(c.line), c.programme) << c.line.toStdString();
        if (!c.programme) continue;
        const ProgrammeEntry e = parseProgrammeLine(c.line);
        EXPECT_EQ(e.number, c.number) << c.line.toStdString();
        EXPECT_EQ(e.name, c.name) << c.line.toStdString();
    }
}

TEST(ProgrammeList, MemoLineBoxItemAndTheNumberReadBack) {
    struct Case {
        int counter;
        ProgrammeEntry entry;
        QString memo, item, title;
        int number;
    };
    const QString blanks26(26, ' ');
    const Case cases[] = {
        {1, {"3401", "Skalvion One"}, " 1   3401   Skalvion One" + blanks26, "Skalvion One    3401", "Skalvion One   ", 3401},
        {10, {"12", "News"}, "10   12   News" + blanks26, "News            12", "News           ", 12},
        // Longer than 15 characters: cut in the box and in the title.
        {3, {"99999", "A very long programme name"}, " 3   99999   A very long programme name" + blanks26,
         "A very long pro 99999", "A very long pro", 99999},
        // The largest programme number (16 bits) still fits the five characters read back.
        {4, {"65535", "Last"}, " 4   65535   Last" + blanks26, "Last            65535", "Last           ", 65535},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(programmeMemoLine(c.counter, c.entry), c.memo);
        const QString item = programmeBoxItem(c.entry);
        EXPECT_EQ(item, c.item);
        EXPECT_EQ(item.indexOf(c.entry.number), 16);
        EXPECT_EQ(programmeTitleOfItem(item), c.title);
        EXPECT_EQ(programmeNumberOfItem(item), c.number);
    }
    EXPECT_EQ(programmeNumberOfItem("  -  "), 0);
    EXPECT_EQ(programmeNumberOfItem("Name only"), 0);
}

TEST(ReportPage, HeadThenTheReportFromItsThirdLineUpToTheNetworkPart) {
    const QStringList report = {
        "<HTML>",
        "<HEAD><TITLE>x</TITLE></HEAD>",
        "<BODY>",
        programmeLine("101", "First"),
        "<UL><LI>PID 0x0101</LI></UL>",
        programmeLine("102", "Second &amp; more"),
        "<H3>Network (NIT)</H3>",
        programmeLine("103", "After the network line"),
        "</HTML>",
    };
    const ReportPage page = rewriteReport(report);
    QStringList expected = reportPageHead();
    expected << report[2] << report[3] << report[4] << report[5];
    EXPECT_EQ(page.lines, expected);
    ASSERT_EQ(page.programmes.size(), 2u);
    EXPECT_EQ(page.programmes[0].number, "101");
    EXPECT_EQ(page.programmes[1].name, "Second & more");
    EXPECT_EQ(page.lines[2], "  <title>SI by Skalvion 2.4.0.4</title>");

    // Without a network line the report is copied to its end; rewriting the page again keeps it
    // (its head's first two lines are dropped, the rest is read as before).
    const QStringList noNetwork = {"<HTML>", "<HEAD>", programmeLine("7", "Seven"), "</HTML>"};
    const ReportPage whole = rewriteReport(noNetwork);
    EXPECT_EQ(whole.lines.mid(7), QStringList({programmeLine("7", "Seven"), "</HTML>"}));
    ASSERT_EQ(whole.programmes.size(), 1u);
    const ReportPage again = rewriteReport(whole.lines);
    ASSERT_EQ(again.programmes.size(), 1u);
    EXPECT_EQ(again.programmes[0].name, "Seven");
}

TEST(ReportPage, PathInTheTransponderFolder) {
    EXPECT_EQ(reportPath("/opt/sk", QStringLiteral("13°0E"), "13E_2612", "11034_H"),
              QStringLiteral("/opt/sk/Satellites/13°0E/Transponders/11034_H/13E_2612_11034_H.htm"));
}
