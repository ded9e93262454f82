// The installation report's model: the verdict rule, the rows taken from the found-carrier table, the
// automation's lines, the HTML page (well-formed, escaped, self-contained) and the PDF (pages
// rendered by pdftoppm, none blank, the table's header repeated on every page).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <map>

#include "blindscan/FoundTable.h"
#include "config/CodeTables.h"
#include "report/InstallationReport.h"
#include "report/ReportHtml.h"
#include "report/ReportPdf.h"
#include "report/Verdict.h"

namespace {

// linkVerdict gives Pass from passDb up, Marginal from marginalDb up to just below passDb, and
// Fail below that. For example, 3.0 is Pass, 2.99 and 1.0 are Marginal, and 0.99 is Fail. An
// unlocked carrier or a missing margin is Fail whatever the margin, as the 10 dB unlocked case
// shows.
TEST(VerdictRule, MarginsAroundBothThresholdsLockAndMissingMargin) {
    struct Case {
        std::optional<double> margin;
        bool locked;
        Verdict expected;
    };
    const VerdictThresholds t;  // 3 dB and 1 dB
    const Case cases[] = {
        {10.0, true, Verdict::Pass},       {3.0, true, Verdict::Pass},      {2.99, true, Verdict::Marginal},
        {1.0, true, Verdict::Marginal},    {0.99, true, Verdict::Fail},     {0.0, true, Verdict::Fail},
        {-2.0, true, Verdict::Fail},       {10.0, false, Verdict::Fail},    {std::nullopt, true, Verdict::Fail},
        {std::nullopt, false, Verdict::Fail},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linkVerdict(c.margin, c.locked, t), c.expected)
            << "margin " << (c.margin ? *c.margin : -99) << " locked " << c.locked;
}

// With the texts 4.5 and 2, a margin of 4.4 is Marginal, 4.5 is Pass and 1.9 is Fail. A text that
// does not parse, or an empty one, leaves the 3 dB and 1 dB defaults in place.
TEST(VerdictRule, ThresholdsComeFromTheSettingsTextsAndBadTextsKeepTheDefaults) {
    const VerdictThresholds own = verdictThresholds(QStringLiteral("4.5"), QStringLiteral("2"));
    EXPECT_EQ(linkVerdict(4.4, true, own), Verdict::Marginal);
    EXPECT_EQ(linkVerdict(4.5, true, own), Verdict::Pass);
    EXPECT_EQ(linkVerdict(1.9, true, own), Verdict::Fail);
    const VerdictThresholds bad = verdictThresholds(QStringLiteral("abc"), QString());
    EXPECT_DOUBLE_EQ(bad.passDb, 3.0);
    EXPECT_DOUBLE_EQ(bad.marginalDb, 1.0);
    // These upper-case names are the words that end each dump line.
    EXPECT_EQ(verdictName(Verdict::Pass), QStringLiteral("PASS"));
    EXPECT_EQ(verdictName(Verdict::Marginal), QStringLiteral("MARGINAL"));
    EXPECT_EQ(verdictName(Verdict::Fail), QStringLiteral("FAIL"));
}

// A table of carriers as the blind scan leaves it: the margin is the SNR less the MODCOD's required
// Es/N0 (never below 0).
void addCarrier(FoundCarrierTable& table, int32_t freqKhz, int pol, double snr, int modulation, int fec,
                bool locked = true) {
    // Zero-initialised, so every field not set below starts at zero.
    SignalInfoRec r{};
    r.Locked = locked ? 1 : 0;
    r.FreqKhz = freqKhz;
    r.PolCode = pol;
    // Given in symbols per second; the report shows it in ks, so 27500000 appears as 27500.
    r.SymbolRate = 27500000;
    r.Standard = 2;
    r.Modulation = modulation;
    r.Fec = fec;
    r.Snr = snr;
    r.CarrierWidthKhz = 33000;
    // The row later has to carry this same required value, and its margin has to equal C/N minus
    // this value.
    const float required = requiredEsNo(modulation, fec, 2, 0, 0, 0.0f);
    // The key is the frequency divided by 100, so 11034000 kHz is stored under 110340. The margin
    // is clamped at 0, so a carrier below its requirement is stored with a margin of 0.
    table.append(pol, freqKhz / 100, std::max(0.0f, float(snr) - required), QStringLiteral("CCM"), r);
}

// Five carriers give four rows. 11074800 kHz lies 200 kHz from 11075000 kHz on the same
// polarisation, so it is taken as a new measurement of the second carrier. Its frequency and C/N
// then show in the second row's place.
TEST(ReportRows, EveryRowTakesTheTableMarginTheRequiredEsNoAndAVerdictThatAgrees) {
    FoundCarrierTable table;
    const int qpsk = 5, psk8 = 2, fec34 = 3;
    const float required = requiredEsNo(psk8, fec34, 2, 0, 0, 0.0f);
    ASSERT_GT(required, 1.0f);
    // With the default 3 and 1 dB thresholds, margins of 5, 2 and 0.5 land in Pass, Marginal and
    // Fail.
    addCarrier(table, 11034000, 1, required + 5.0, psk8, fec34);   // PASS
    addCarrier(table, 11075000, 0, required + 2.0, psk8, fec34);   // MARGINAL
    addCarrier(table, 11150000, 0, required + 0.5, psk8, fec34);   // FAIL
    addCarrier(table, 11200000, 1, 12.0, qpsk, fec34, false);      // not locked: FAIL
    addCarrier(table, 11074800, 0, required + 2.5, psk8, fec34);   // the second carrier measured again
    // Only vertical carriers get a level. At 11034 MHz the level is -40 - 34/100 = -40.34 dBm.
    // Horizontal carriers give none, so the second row has no level.
    const LevelLookup level = [](double mhz, bool vertical) -> std::optional<double> {
        if (!vertical) return std::nullopt;
        return -40.0 - (mhz - 11000) / 100;
    };
    const FeedMer mer{11034200, true, 13.25};  // 200 kHz off the first carrier: the same carrier
    // reportRows joins the table with the level lookup and the single MER reading, and the
    // thresholds decide each verdict.
    const std::vector<ReportRow> rows = reportRows(table, level, mer, VerdictThresholds{});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].verdict, Verdict::Pass);
    EXPECT_EQ(rows[1].verdict, Verdict::Marginal);
    EXPECT_EQ(rows[2].verdict, Verdict::Fail);
    EXPECT_EQ(rows[3].verdict, Verdict::Fail);
    // The unlocked carrier's row has no margin even though its table entry holds one, so its dump
    // line shows '-' where the margin goes.
    EXPECT_FALSE(rows[3].marginDb.has_value());
    for (const ReportRow& r : rows) {
        // Every verdict must match what linkVerdict gives from the row's own margin and lock, so
        // the rows and the rule cannot drift apart.
        EXPECT_EQ(r.verdict, linkVerdict(r.marginDb, r.locked, VerdictThresholds{}));
        if (r.marginDb && r.modcod == QStringLiteral("8PSK-3/4")) {
            // The tolerance allows for the margin having been stored in the table as a float.
            EXPECT_NEAR(*r.marginDb, r.cnDb - r.requiredEsNoDb, 1e-3);
        }
    }
    EXPECT_DOUBLE_EQ(rows[0].requiredEsNoDb, double(required));
    ASSERT_TRUE(rows[0].merDb.has_value());
    EXPECT_DOUBLE_EQ(*rows[0].merDb, 13.25);
    EXPECT_FALSE(rows[1].merDb.has_value());  // another carrier
    EXPECT_NEAR(rows[1].cnDb, required + 2.5, 1e-3);  // its later measurement, in its first place
    ASSERT_TRUE(rows[0].levelDbm.has_value());
    EXPECT_NEAR(*rows[0].levelDbm, -40.34, 1e-9);
    EXPECT_FALSE(rows[1].levelDbm.has_value());

    // reportDumpLines gives one ROW line per row, then a SUMMARY line. The low-margin row and the
    // unlocked row together make fail=2.
    const QStringList lines = reportDumpLines(rows);
    ASSERT_EQ(lines.size(), 5);
    // The fields are: MHz with one decimal, V or H, symbol rate in ks, MODCOD, level, C/N, margin
    // and verdict. A level of -40.34 prints as -40.3.
    EXPECT_EQ(lines[0], QStringLiteral("ROW 11034.0 V 27500 8PSK-3/4 -40.3 %1 5.0 PASS").arg(QString::number(required + 5.0, 'f', 1)));
    // A horizontal row has no level, and the missing level prints as '-'.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("ROW 11074.8 H 27500 8PSK-3/4 - "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" - FAIL"))) << lines[3].toStdString();
    EXPECT_EQ(lines[4], QStringLiteral("SUMMARY pass=1 marginal=1 fail=2"));
}

// C/N cycles through 6 to 12 dB against a required 7.9 dB, so margins run from -1.9 to 4.1 dB.
// Five rows reach only Fail and Marginal. From six rows on, all three verdicts appear, since the
// sixth row's margin of 3.1 dB is a Pass.
InstallationReport sampleReport(int rows, const QString& name) {
    InstallationReport r;
    r.title = QStringLiteral("Installation report: ") + name;
    r.header = {{QStringLiteral("Satellite"), name}, {QStringLiteral("Site"), QStringLiteral("50.5°N : 30.5°E")}};
    r.beamFigures = {QStringLiteral("ThetaT=1.2000"), QStringLiteral("Gm=38.10")};
    for (int i = 0; i < 2; ++i) {
        QImage image(800, 400, QImage::Format_RGB32);
        image.fill(i == 0 ? Qt::darkBlue : Qt::darkGreen);
        // A 300 x 100 yellow block on each picture gives the browser test a colour to count.
        QPainter(&image).fillRect(100, 100, 300, 100, Qt::yellow);
        // The second caption carries & and angle brackets, so the page must escape captions too.
        r.pictures.push_back({i == 0 ? QStringLiteral("Spectrum H/L") : QStringLiteral("Beam & <pattern>"), image});
    }
    for (int i = 0; i < rows; ++i) {
        ReportRow row;
        row.freqMhz = 10700 + 50 * i;
        row.vertical = i % 2 == 1;
        row.symbolRateKs = 27500;
        row.system = QStringLiteral("DVB-S2");
        row.modcod = QStringLiteral("8PSK-3/4");
        row.cnDb = 6 + i % 7;
        row.requiredEsNoDb = 7.9;
        row.locked = true;
        row.marginDb = row.cnDb - row.requiredEsNoDb;
        // Uses the report's own default thresholds, so these rows agree with the rule the page
        // colours by.
        row.verdict = linkVerdict(row.marginDb, row.locked, r.thresholds);
        r.rows.push_back(row);
    }
    return r;
}

TEST(ReportHtml, IsWellFormedEscapesEveryTextAndEmbedsItsPictures) {
    const QString name = QStringLiteral("Sat <script>&\"'</script> & Co");
    const QByteArray bytes = reportHtmlFile(sampleReport(5, name));
    // Parsing the page as XML checks that it is well-formed. An unescaped < or & in the name would
    // break the parse or open a script element.
    QXmlStreamReader xml(bytes);
    QStringList cells, titles, images;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const QString tag = xml.name().toString();
        EXPECT_NE(tag, QStringLiteral("script"));  // the page has none: the name's markup stays text
        if (tag == QStringLiteral("img")) images << xml.attributes().value(QStringLiteral("src")).toString();
        else if (tag == QStringLiteral("td")) cells << xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (tag == QStringLiteral("title")) titles << xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    // The name comes back whole only as unescaped cell text, which shows it was written escaped.
    EXPECT_TRUE(cells.contains(name));
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(titles[0], QStringLiteral("Installation report: ") + name);
    ASSERT_EQ(images.size(), 2);
    for (const QString& src : images) {
        ASSERT_TRUE(src.startsWith(QStringLiteral("data:image/png;base64,")));
        // 22 is the length of "data:image/png;base64,", so the rest is the base64 PNG, decoded
        // back to its 800 x 400 size.
        const QImage decoded = QImage::fromData(QByteArray::fromBase64(src.mid(22).toLatin1()), "PNG");
        EXPECT_EQ(decoded.size(), QSize(800, 400));
    }
    // Nothing is fetched from outside the file.
    EXPECT_FALSE(bytes.contains("http:"));
    EXPECT_FALSE(bytes.contains("https:"));
    // An src starting with a slash would point at a local absolute path outside the file.
    EXPECT_FALSE(bytes.contains("src=\"/"));
    // All five characters are escaped, with the apostrophe written as &#39;.
    EXPECT_EQ(htmlEscaped(QStringLiteral("<&\"'>")), QStringLiteral("&lt;&amp;&quot;&#39;&gt;"));
}

// The page in a real browser: headless Chromium's screenshot shows the verdict cells' colours and the
// embedded pictures (yellow blocks on blue and green), so the table and the data URIs render.
TEST(ReportHtml, RendersInAHeadlessBrowserWithItsTableAndPictures) {
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    // Skipped rather than failed when the browser is not installed.
    if (chromium.isEmpty()) GTEST_SKIP() << "chromium missing";
    QTemporaryDir dir;
    QFile page(dir.path() + "/report.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(reportHtmlFile(sampleReport(6, QStringLiteral("Browser & <Sat>"))));
    page.close();
    const QString shot = dir.path() + "/shot.png";
    QProcess p;
    // A profile of its own in the test's folder; no sandbox (the tests may run as root), no network.
    p.start(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                       QStringLiteral("--hide-scrollbars"), QStringLiteral("--user-data-dir=") + dir.path() + "/profile",
                       QStringLiteral("--window-size=1100,2400"), QStringLiteral("--screenshot=") + shot,
                       QStringLiteral("file://") + page.fileName()});
    // Waits up to 120 seconds; a browser that hangs fails the test here rather than blocking it.
    ASSERT_TRUE(p.waitForFinished(120000));
    const QImage image(shot);
    // When no screenshot appears, the browser's error output explains why.
    ASSERT_FALSE(image.isNull()) << p.readAllStandardError().toStdString();
    std::map<QRgb, int> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++colours[image.pixel(x, y) & 0xFFFFFF];
    // Looks the colour up without inserting it, so a colour that is absent counts as zero.
    const auto count = [&](QRgb rgb) { return colours.count(rgb) ? colours[rgb] : 0; };
    EXPECT_GT(count(0xBBFFBB), 200);  // PASS cells
    EXPECT_GT(count(0xFFFFBB), 200);  // MARGINAL cells
    EXPECT_GT(count(0xFFBBBB), 200);  // FAIL cells
    EXPECT_GT(count(0xFFFF00), 5000);  // the pictures' yellow blocks
    // 0x000080 is the RGB of Qt::darkBlue, the first picture's fill.
    EXPECT_GT(count(0x000080), 5000);  // the first picture's blue
}

// Renders a PDF to one PNG per page with pdftoppm; the pages' pictures.
std::vector<QImage> renderPdf(const QByteArray& pdf, const QString& folder) {
    QFile f(folder + "/report.pdf");
    // Any failure returns no pages, which the caller's page-count check then reports.
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size()) return {};
    f.close();
    QProcess p;
    // At 40 dpi each page is small, which keeps the pixel scans cheap.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"), f.fileName(),
                                         folder + "/page"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    std::vector<QImage> pages;
    // Sorted by name so that the images come back in page order.
    QStringList files = QDir(folder).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (const QString& name : files) pages.push_back(QImage(folder + "/" + name));
    return pages;
}

// A page counts as blank only when every pixel's grey is 200 or more; a single darker pixel makes
// it non-blank.
bool blank(const QImage& page) {
    const QImage img = page.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 200) return false;
    return true;
}

TEST(ReportPdf, RendersA4PagesNoneBlankAndSplitsALongTable) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) missing";
    QTemporaryDir dir;
    const QByteArray pdf = reportPdf(sampleReport(120, QStringLiteral("Test & <Sat>")));
    // A PDF starts with the %PDF header; anything else is not a PDF at all.
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const std::vector<QImage> pages = renderPdf(pdf, dir.path());
    // 120 rows with two pictures do not fit on one A4 page.
    ASSERT_GE(pages.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_FALSE(pages[i].isNull()) << "page " << i;
        EXPECT_FALSE(blank(pages[i])) << "page " << i;
        // A4 landscape: 297 x 210 mm.
        EXPECT_NEAR(double(pages[i].width()) / pages[i].height(), 297.0 / 210.0, 0.02) << "page " << i;
    }
}

TEST(ReportPdf, TheCarrierTableHeaderIsRepeatedOnEveryPageItSpans) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) missing";
    QTemporaryDir dir;
    InstallationReport r = sampleReport(150, QStringLiteral("Sat"));
    // Without pictures, the 150 rows alone must run over at least three pages.
    r.pictures.clear();
    QFile f(dir.path() + "/r.pdf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reportPdf(r));
    f.close();
    QProcess p;
    // The "-" sends the text to standard output, where it is read below.
    p.start(QStringLiteral("pdftotext"), {f.fileName(), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    // pdftotext ends each page with a form feed; SkipEmptyParts drops the empty piece after the
    // last one.
    const QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    for (int i = 0; i < pages.size(); ++i) {
        if (!pages[i].contains(QStringLiteral("27500"))) continue;  // a page without table rows
        // "Verdict" and "MODCOD" are the table's column headings, so a page with rows but without
        // them lost the header.
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Verdict"))) << "page " << i;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("MODCOD"))) << "page " << i;
    }
}

}  // namespace
