/*
 * Parses the analyser's HTML PSI/SI report line by line. Programme lines are recognised by their
 * anchor prefix, cut into number and name with textBetween, and have their names entity-decoded.
 * rewriteReport copies the report under a fixed head up to the network part and collects the
 * programmes in report order. The entries are also formatted into fixed-width memo lines and box
 * items; programmeTitleOfItem and programmeNumberOfItem read the box widths back. programmePids
 * scans the lines after one programme's anchor for PID items, and reportPath and transponderFolder
 * build the per-transponder file paths.
 */
#include "stream/ProgrammeList.h"

#include <QRegularExpression>

namespace {
// Both markers are matched only at the start of a line, never further in.
const QString kProgrammeMarker = QStringLiteral("<A NAME=\"pmt");
const QString kNetworkMarker = QStringLiteral("<H3>Net");

// The entities an HTML writer puts into a name: &amp; &lt; &gt; &quot; &apos; and &#N; / &#xN;.
QString decodeEntities(const QString& html) {
    // Without any '&' there is nothing to decode, and the input is returned as it is.
    if (!html.contains(QLatin1Char('&'))) return html;
    QString out;
    for (int i = 0; i < html.size();) {
        // A '&' counts as an entity only if a ';' follows within 10 characters; "&amp;" has semi -
        // i = 4.
        const int semi = html[i] == QLatin1Char('&') ? html.indexOf(QLatin1Char(';'), i) : -1;
        if (semi > i && semi - i <= 10) {
            const QString entity = html.mid(i + 1, semi - i - 1);
            QString decoded;
            if (entity == QLatin1String("amp")) decoded = QStringLiteral("&");
            else if (entity == QLatin1String("lt")) decoded = QStringLiteral("<");
            else if (entity == QLatin1String("gt")) decoded = QStringLiteral(">");
            else if (entity == QLatin1String("quot")) decoded = QStringLiteral("\"");
            else if (entity == QLatin1String("apos")) decoded = QStringLiteral("'");
            else if (entity.startsWith(QLatin1Char('#'))) {
                bool ok = false;
                // "#x41" is read in base 16 from position 2, and "#65" in base 10 from position 1;
                // both give 65, 'A'.
                const uint code = entity.startsWith(QLatin1String("#x")) || entity.startsWith(QLatin1String("#X"))
                                      ? entity.mid(2).toUInt(&ok, 16)
                                      : entity.mid(1).toUInt(&ok, 10);
                // Zero, values above U+10FFFF and unparsable numbers leave decoded empty, so the
                // '&' is copied as text.
                if (ok && code > 0 && code <= 0x10FFFF) {
                    const char32_t c = char32_t(code);
                    decoded = QString::fromUcs4(&c, 1);
                }
            }
            if (!decoded.isEmpty()) {
                out += decoded;
                i = semi + 1;
                continue;
            }
        }
        // Undecoded text, including unknown names such as "&nbsp;", is copied one character at a
        // time, and scanning goes on after it.
        out += html[i++];
    }
    return out;
}
}  // namespace

QString textBetween(const QString& a, const QString& s, const QString& b) {
    const int start = s.indexOf(a);
    if (start < 0) return {};
    const int from = start + int(a.size());
    // b is searched only after a, so a b inside a does not count: textBetween("[", "x[ab]c", "]")
    // gives "ab".
    const int end = s.indexOf(b, from);
    if (end < 0) return {};
    return s.mid(from, end - from);
}

bool isProgrammeLine(const QString& line) { return line.startsWith(kProgrammeMarker); }
bool isNetworkLine(const QString& line) { return line.startsWith(kNetworkMarker); }

ProgrammeEntry parseProgrammeLine(const QString& line) {
    // Only the part between the anchor and "PCR PID" is searched further; `<A
    // NAME="pmt_1001"></A>` gives the number "1001".
    const QString t = textBetween(QStringLiteral("<A NAME=\"p"), line, QStringLiteral("PCR PID"));
    ProgrammeEntry e;
    e.number = textBetween(QStringLiteral("mt_"), t, QStringLiteral("\"></A>"));
    // The name is found after the exact number-and-link prefix. It runs to the next '<' and is
    // empty when the number is empty or the prefix is missing.
    e.name = decodeEntities(textBetween(
        QStringLiteral("Number: ") + e.number + QStringLiteral(" <A HREF=\"#sdt_") + e.number + QStringLiteral("\">"),
        t, QStringLiteral("<")));
    return e;
}

QString programmeMemoLine(int counter, const ProgrammeEntry& entry) {
    // The leading blank keeps counters up to 99 two characters wide.
    const QString count = (counter < 10 ? QStringLiteral(" ") : QString()) + QString::number(counter);
    return count + QStringLiteral("   ") + entry.number + QStringLiteral("   ") + entry.name + QString(26, QLatin1Char(' '));
}

QString programmeBoxItem(const ProgrammeEntry& entry) {
    // The padding followed by left(15) makes the name field exactly 15 characters, so the blank
    // falls at index 15 and the number starts at 16.
    return (entry.name + QString(20, QLatin1Char(' '))).left(15) + QLatin1Char(' ') + entry.number;
}

QString programmeTitleOfItem(const QString& item) { return item.left(15); }

int programmeNumberOfItem(const QString& item) {
    bool ok = false;
    // The 6 characters taken from index 15 include the separating blank and up to five digits of
    // the number.
    const int n = item.mid(15, 6).trimmed().toInt(&ok);
    return ok ? n : 0;
}

QList<int> programmePids(const QStringList& reportLines, int number) {
    // The closing quote in the marker keeps programme 100 from matching the anchor of 1001.
    const QString marker = kProgrammeMarker + QStringLiteral("_") + QString::number(number) + QLatin1Char('"');
    // A PID may be hex with 0x or decimal; toInt with base 0 chooses the base from the prefix.
    static const QRegularExpression pidItem(QStringLiteral("<LI>PID\\s+(0x[0-9A-Fa-f]+|\\d+)"));
    QList<int> pids;
    bool inside = false;
    for (const QString& line : reportLines) {
        // Before the wanted block starts, these lines only decide whether it begins; once inside
        // the block, any such line ends the scan.
        if (isProgrammeLine(line) || isNetworkLine(line)) {
            if (inside) break;
            inside = line.startsWith(marker);
            continue;
        }
        if (!inside) continue;
        // The end of the programme's list also ends the scan.
        if (line.startsWith(QLatin1String("</UL>"))) break;
        // A line may hold several items.
        for (auto it = pidItem.globalMatch(line); it.hasNext();) {
            bool ok = false;
            const int pid = it.next().captured(1).toInt(&ok, 0);
            // Values outside the 13-bit PID range, 0 to 8191, are dropped.
            if (ok && pid >= 0 && pid < 8192) pids << pid;
        }
    }
    return pids;
}

QStringList reportPageHead() {
    return {
        QStringLiteral("<HTML>"),
        QStringLiteral("<head>"),
        QStringLiteral("  <title>SI by Skalvion 2.4.0.4</title>"),
        QStringLiteral("  <style>"),
        QStringLiteral("    body { background-color: rgb(250,250,230); color: rgb(0,30,30); }"),
        QStringLiteral("  </style>"),
        QStringLiteral("</head>"),
    };
}

ReportPage rewriteReport(const QStringList& reportLines) {
    ReportPage page;
    page.lines = reportPageHead();
    for (int i = 0; i < reportLines.size(); ++i) {
        const QString& line = reportLines[i];
        // The network line itself is never copied.
        if (isNetworkLine(line)) break;
        // The first two report lines are replaced by the head, but they are still checked as
        // programme lines.
        if (i >= 2) page.lines << line;
        if (isProgrammeLine(line)) page.programmes.push_back(parseProgrammeLine(line));
    }
    return page;
}

QString transponderFolder(const QString& programDir, const QString& satFolder, const QString& freqTag) {
    return programDir + QStringLiteral("/Satellites/") + satFolder + QStringLiteral("/Transponders/") + freqTag +
           QLatin1Char('/');
}

QString reportPath(const QString& programDir, const QString& satFolder, const QString& satTag,
                   const QString& freqTag) {
    // With satTag "S" and freqTag "11836_H", the file name is "S_11836_H.htm".
    return transponderFolder(programDir, satFolder, freqTag) + satTag + QLatin1Char('_') + freqTag +
           QStringLiteral(".htm");
}
