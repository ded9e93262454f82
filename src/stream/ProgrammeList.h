// The programme list of a PSI/SI report: the programme lines of the analyser's HTML report, the
// lines of the programme memos, the items of the programme box and the page the program keeps in
// the transponder folder (the report's lines up to its network part under our own head).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct ProgrammeEntry {
    QString number;  // programme (service) number as the report writes it
    QString name;    // service name, HTML entities decoded
};

// between(a, s, b): the part of s after the first a and before the next b; empty when either is
// missing.
QString textBetween(const QString& a, const QString& s, const QString& b);

// A line that begins with <A NAME="pmt describes one programme. Other lines: nothing.
bool isProgrammeLine(const QString& line);
ProgrammeEntry parseProgrammeLine(const QString& line);
// A line that begins with <H3>Net starts the network part, where the page ends.
bool isNetworkLine(const QString& line);

// Memo line: counter (a blank in front below 10) + "   " + number + "   " + name + 26 blanks.
QString programmeMemoLine(int counter, const ProgrammeEntry& entry);
// Programme box item: the first 15 characters of (name + 20 blanks) + " " + number.
QString programmeBoxItem(const ProgrammeEntry& entry);
// The programme title of a box text (its first 15 characters, the name part).
QString programmeTitleOfItem(const QString& item);
// The number of a box text: its characters 16..21 read as an integer; 0 when there is none.
int programmeNumberOfItem(const QString& item);

// The elementary PIDs of programme `number` in a report or page: the "<LI>PID 0x0101 (257): ..." lines
// that follow its programme line, up to the next programme line or the end of its list.
QList<int> programmePids(const QStringList& reportLines, int number);

// The seven head lines of the page that replaces the analyser's report.
QStringList reportPageHead();

struct ReportPage {
    QStringList lines;                       // the whole page, head first
    std::vector<ProgrammeEntry> programmes;  // in report order
};
// Reads the analyser's report lines: every line from the third on up to (not including) the first
// network line goes into the page, and every programme line into the list.
ReportPage rewriteReport(const QStringList& reportLines);

// <program dir>/Satellites/<SatFolder>/Transponders/<FreqTag>/<SatTag>_<FreqTag>.htm
QString reportPath(const QString& programDir, const QString& satFolder, const QString& satTag,
                   const QString& freqTag);
// The transponder folder of the report and of the screenshots, with a trailing "/".
QString transponderFolder(const QString& programDir, const QString& satFolder, const QString& freqTag);
