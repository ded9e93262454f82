// The .rfs spectrum file, the graphic spectrum's composition and the names of both.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "config/Cp1251.h"
#include "spectrum/SpectrumFile.h"
#include "platform/JpegFile.h"

namespace {

// Header fields are kept as the text the file holds, padding included: the load test expects Lo1
// and NoiseDbm back with their leading blanks.
RfsHeader sampleHeader() {
    RfsHeader h;
    h.Caption = QStringLiteral("13°0E  Hot Bird  @  50.5°N : 30.5°E ");
    h.Antenna = QStringLiteral(" 0.84m  Inverto Black Ultra");
    h.BandMinMhz = QStringLiteral("10700");
    h.RegStartMhz = QStringLiteral("10700");
    h.RegStopMhz = QStringLiteral("12750");
    h.BandMaxMhz = QStringLiteral("12750");
    h.Lo1 = QStringLiteral(" 9750000");
    h.Lo2 = QStringLiteral("10600000");
    h.FswapMhz = QStringLiteral("11700");
    h.NoiseDbm = QStringLiteral(" -50.0");
    h.Scale = QStringLiteral(" 1.00");
    return h;
}

// What a value reads back as: fixed 3 decimals, cut to 6 characters.
float afterRoundTrip(float v) {
    // Worked: -52.123 gives "-52.123", already 7 characters, cut to "-52.12"; 5.5 gives "5.500",
    // padded to "  5.500" and cut to "  5.50"; -100.5 gives "-100.500", which rightJustified
    // leaves at 8 characters, so the cut keeps "-100.5".
    return QString::number(double(v), 'f', 3).rightJustified(7, ' ').left(6).toFloat();
}

}  // namespace

TEST(SpectrumFile, ValueFieldsAreSixCharactersOfTheThreeDecimalText) {
    struct Case {
        float value;
        const char* field;
    };
    // Rounding happens only at three decimals and the cut then truncates: 12.3456 becomes "12.346"
    // and then " 12.34", while -9.9996 rounds up to "-10.000" before the cut leaves "-10.00".
    const Case cases[] = {{-52.123f, "-52.12"}, {5.5f, "  5.50"}, {-100.5f, "-100.5"}, {0.0f, "  0.00"},
                          {-5.0f, " -5.00"},   {12.3456f, " 12.34"}, {-9.9996f, "-10.00"}, {-123.456f, "-123.4"}};
    for (const Case& c : cases) EXPECT_EQ(rfsValueField(c.value), QString::fromLatin1(c.field)) << c.value;
}

TEST(SpectrumFile, LinesHaveTheGivenLayout) {
    SpecArray pol{};
    // Values repeat every 50 elements in 0.5 dB steps, so neighbouring fields differ and a field
    // written at the wrong index shows.
    for (int i = 0; i < kSpecSize; ++i) pol[size_t(i)] = -40.0f - float(i % 50) * 0.5f;
    const QStringList lines = rfsLines(sampleHeader(), pol);
    ASSERT_EQ(lines.size(), kRfsLines);
    // Header lines are a label followed by the header's text as it stands, padding included.
    EXPECT_EQ(lines[2], QStringLiteral("F min  10700"));
    EXPECT_EQ(lines[6], QStringLiteral("F Lo1   9750000"));
    EXPECT_EQ(lines[10], QStringLiteral("Scale   1.00"));
    for (int n = 0; n < kRfsSampleLines; ++n) {
        const QString& line = lines[kRfsHeaderLines + n];
        // Each of the 25 values takes a blank and then its 6-character field, 175 characters, and
        // the line has one more character after them.
        ASSERT_EQ(line.size(), 176) << n;
        for (int k = 1; k <= kRfsValuesPerLine; ++k) {
            ASSERT_EQ(line[7 * (k - 1)], QLatin1Char(' ')) << n << " " << k;  // blanks at 1, 8, 15, ...
            // Sample line n holds elements 25·n + 1 to 25·n + 25, so element 0 is never written
            // and a complete file's 5000 values end at element 5000.
            ASSERT_EQ(line.mid(7 * k - 6, 6), rfsValueField(pol[size_t(25 * n + k)])) << n << " " << k;
        }
    }
}

TEST(SpectrumFile, SaveThenLoadReproducesBothPolarizationsAsTheFieldsKeepThem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SpecArray pol{};
    for (int i = 0; i < kSpecSize; ++i) pol[size_t(i)] = -30.0f - 80.0f * float(std::fabs(std::sin(i * 0.37)));
    const QString path = dir.filePath(QStringLiteral("13°0E_2612121405.rfs"));
    QString error;
    ASSERT_TRUE(writeRfsFile(path, sampleHeader(), pol, &error)) << error.toStdString();

    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // The caption is written in windows-1251, where the degree sign is a single byte, so the check
    // compares against encodeCp1251 rather than the UTF-8 bytes.
    EXPECT_TRUE(bytes.startsWith(encodeCp1251(QStringLiteral("13°0E  Hot Bird")) ));  // windows-1251
    // Every line, the last one included, ends in CR LF.
    EXPECT_EQ(bytes.count("\r\n"), kRfsLines);

    RfsHeader header;
    SpectrumArrays arrays;
    // The 99 fill makes any element the reader leaves alone fail the comparison below.
    arrays.SpecView.fill(99.0f);
    const RfsLoadReport report = readRfsFile(path, header, arrays.SpecView);
    EXPECT_TRUE(report.complete());
    EXPECT_EQ(header.Caption, sampleHeader().Caption);
    EXPECT_EQ(header.Lo1, QStringLiteral(" 9750000"));
    EXPECT_EQ(header.NoiseDbm, QStringLiteral(" -50.0"));
    // Loaded values equal the originals only as far as the 6-character fields keep them, hence
    // afterRoundTrip.
    for (int i = 1; i < kSpecSize; ++i) ASSERT_FLOAT_EQ(arrays.SpecView[size_t(i)], afterRoundTrip(pol[size_t(i)])) << i;
    // Element 0 is not in the file; the reader gives it element 1's value.
    EXPECT_EQ(arrays.SpecView[0], arrays.SpecView[1]);
    // applyLoadedSpectrum copies the loaded SpecView into SpecPol and SpecAlt.
    applyLoadedSpectrum(arrays);
    EXPECT_EQ(arrays.SpecPol, arrays.SpecView);
    EXPECT_EQ(arrays.SpecAlt, arrays.SpecView);
    EXPECT_EQ(rfsLoadStatus(report, header.Caption), QStringLiteral("Loaded ") + header.Caption);
}

TEST(SpectrumFile, ShortOrDamagedFilesLoadWhatTheyCanAndSaySo) {
    SpecArray pol{};
    pol.fill(-45.0f);
    const QStringList full = rfsLines(sampleHeader(), pol);
    struct Case {
        const char* what;
        QStringList lines;
        int valuesRead, badFields;
    };
    QStringList damaged = full;
    damaged[kRfsHeaderLines + 3].replace(7 * 2 - 6, 6, QStringLiteral("ab.cde"));  // line 4, value 2
    QStringList cutLine = full.mid(0, kRfsHeaderLines + 1);
    // 70 characters are 10 blank-and-field pairs, so exactly 10 values parse.
    cutLine[kRfsHeaderLines] = cutLine[kRfsHeaderLines].left(7 * 10);             // 10 values only
    // Counts follow from 25 values per line: 100 sample lines give 2500, and five lines stop
    // inside the header and give none.
    const Case cases[] = {
        {"complete", full, 5000, 0},
        {"100 sample lines", full.mid(0, kRfsHeaderLines + 100), 2500, 0},
        {"header only", full.mid(0, 5), 0, 0},
        {"empty", QStringList(), 0, 0},
        {"one field not a number", damaged, 4999, 1},
        {"line cut short", cutLine, 10, 0},
    };
    for (const Case& c : cases) {
        SpecArray view{};
        view.fill(7.0f);
        RfsHeader header = sampleHeader();
        header.NoiseDbm = QStringLiteral("kept");
        const RfsLoadReport report = parseRfsLines(c.lines, header, view);
        EXPECT_EQ(report.ValuesRead, c.valuesRead) << c.what;
        EXPECT_EQ(report.BadFields, c.badFields) << c.what;
        EXPECT_EQ(report.complete(), c.valuesRead == 5000 && c.badFields == 0) << c.what;
        // Values not in the file keep their old level.
        if (c.valuesRead + c.badFields < 5000) {
            // Element 5000 is the last one, so any input with fewer than 5000 fields leaves it at
            // the fill value 7.
            EXPECT_EQ(view[5000], 7.0f) << c.what;
        }
        if (c.badFields) {
            EXPECT_EQ(view[25 * 3 + 2], 7.0f) << c.what;
        }
        EXPECT_EQ(header.NoiseDbm, c.lines.size() > 9 ? QStringLiteral(" -50.0") : QStringLiteral("kept")) << c.what;
        const QString status = rfsLoadStatus(report, QStringLiteral("X"));
        EXPECT_TRUE(status.startsWith(QStringLiteral("Loaded X"))) << c.what;
        // In each case the status starts with the caption and adds "incomplete" exactly when the
        // report is not complete.
        EXPECT_EQ(status.contains(QStringLiteral("incomplete")), !report.complete()) << c.what;
    }
    RfsHeader header;
    SpecArray view{};
    const RfsLoadReport missing = readRfsFile(QStringLiteral("/nonexistent/dir/x.rfs"), header, view);
    EXPECT_FALSE(missing.Opened);
    EXPECT_FALSE(missing.Error.isEmpty());
}

// A file far longer than a spectrum file can be is read up to what the format holds (211 lines, 5000
// values) and said so; the spectrum in its first lines loads (before: the whole file was taken into
// memory, 2.36 GB for a 190 MB file).
TEST(SpectrumFile, AnOversizedFileLoadsItsFirst211LinesAndSaysSo) {
    QTemporaryDir dir;
    SpecArray pol{};
    for (int i = 0; i < kSpecSize; ++i) pol[size_t(i)] = -40.0f - float(i % 37);
    const QString path = dir.filePath(QStringLiteral("big.rfs"));
    QString error;
    ASSERT_TRUE(writeRfsFile(path, sampleHeader(), pol, &error)) << error.toStdString();
    struct Case {
        const char* name;
        QByteArray tail;  // appended to a whole file
    };
    // A sample line is 176 characters plus CR LF, so 6000 copies come to 1,068,000 bytes, about 1
    // MB.
    const QByteArray line = rfsSampleLine(pol.data() + 1).toLatin1() + "\r\n";
    const Case cases[] = {
        {"more sample lines (1 MB)", line.repeated(6000)},
        {"one endless line (1 MB)", QByteArray(1 << 20, '7')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString big = dir.filePath(QStringLiteral("case.rfs"));
        // QFile::copy does not overwrite an existing file, so the previous case's file is removed
        // first.
        QFile::remove(big);
        ASSERT_TRUE(QFile::copy(path, big));
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(c.tail);
        f.close();
        RfsHeader header;
        SpecArray view{};
        const RfsLoadReport report = readRfsFile(big, header, view);
        // In both cases the first 211 lines are the whole file written above, so all 5000 values
        // load and only the appended tail is dropped.
        EXPECT_TRUE(report.Cut);
        EXPECT_EQ(report.LinesRead, kRfsLines);
        EXPECT_EQ(report.ValuesRead, 5000);
        EXPECT_EQ(view[5000], afterRoundTrip(pol[5000]));
        EXPECT_TRUE(rfsLoadStatus(report, header.Caption)
                        .endsWith("(the file is longer than a spectrum file: only its first 211 lines read)"));
    }
    RfsHeader header;
    SpecArray view{};
    // The unappended file, exactly kRfsLines lines long, is not reported as cut.
    EXPECT_FALSE(readRfsFile(path, header, view).Cut) << "a file of ours is read whole";
}

TEST(SpectrumFile, NamesUnderTheSatelliteFolder) {
    const QDateTime at(QDate(2026, 12, 12), QTime(14, 5));
    // The base name is the given prefix plus the time as hour and minute, 14:05 giving 1405.
    const QString base = spectrumBaseName(QStringLiteral("13°0E_261212"), at);
    EXPECT_EQ(base, QStringLiteral("13°0E_2612121405"));
    EXPECT_EQ(spectrumsFolder(QStringLiteral("/opt/sk"), QStringLiteral("13°0E")),
              QStringLiteral("/opt/sk/Satellites/13°0E/Spectrums/"));
    EXPECT_EQ(rfsFileName(base), QStringLiteral("13°0E_2612121405.rfs"));
    EXPECT_EQ(pictureFileName(base, QStringLiteral("10700"), QStringLiteral("12750"), false, true),
              QStringLiteral("13°0E_2612121405_10700-12750 H "));
    struct Case {
        const char* chosen;
        const char* written;
    };
    // A name without .jpg gains it and a .bmp is replaced, while a dot in a folder name, as in
    // /a.b/, is not taken for an extension; a name ending in a blank after its polarization letter
    // just gets .jpg appended.
    const Case cases[] = {
        {"/a/13°0E_2612121405_10700-12750 H ", "/a/13°0E_2612121405_10700-12750 H .jpg"},
        {"/a/pic.jpg", "/a/pic.jpg"},
        {"/a/pic.bmp", "/a/pic.jpg"},
        {"/a.b/5.0W_x V ", "/a.b/5.0W_x V .jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withJpgExtension(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.written)) << c.chosen;
}

// Positions are in tenths of a degree; for the west positions here, 3600 minus the position gives
// the tenths shown, so 1920 shows as 168°0W and 3550 as 5°0W, padded as 50 is.
TEST(SpectrumFile, PictureHeadingPadsSmallAndLargePositions) {
    struct Case {
        int32_t position;
        int32_t windowWidth;
        const char* heading;
    };
    const Case cases[] = {
        {130, 1462, "  13°0E        Hot Bird"},   // below 1000: two blanks in front
        {50, 700, "    5°0E "},                   // below 100: four; narrow window: no name
        {1920, 1462, "168°0W        Hot Bird"},
        {3550, 800, "    5°0W        Hot Bird"},  // west 5.0: above 3500
    };
    for (const Case& c : cases)
        EXPECT_EQ(pictureHeading(c.position, QStringLiteral("Hot Bird"), c.windowWidth), QString::fromUtf8(c.heading))
            << c.position;
}

TEST(SpectrumFile, PictureFramesTheWindowWithAHeadingStrip) {
    QImage window(1920, 1080, QImage::Format_RGB32);
    window.fill(qRgb(10, 200, 30));
    PlotState plot;
    PictureInfo info;
    info.ClientWidth = 1000;
    info.ClientHeight = 500;
    info.WindowWidth = 1016;
    info.Antenna = QStringLiteral(" 0.84m  Inverto Black Ultra");
    info.Now = QDateTime(QDate(2026, 12, 12), QTime(14, 5));
    const QImage picture = composeSpectrumPicture(window, nullptr, plot, info);
    // The 1000 × 500 client area grows by 5 in width and 11 in height for the frames and the
    // heading strip.
    ASSERT_EQ(picture.size(), QSize(1005, 511));
    EXPECT_EQ(picture.pixel(2 + 500, 9 + 300), qRgb(10, 200, 30));  // the window's picture at (2, 9)
    EXPECT_EQ(picture.pixel(2 + 999, 9 + 300), qRgb(255, 255, 255));  // white line along its right edge
    EXPECT_EQ(picture.pixel(60, 37), qRgb(160, 200, 255));           // light-blue rule
    EXPECT_EQ(picture.pixel(0, 250), qRgb(0, 0, 0));                 // black outer frame
    EXPECT_EQ(picture.pixel(2, 250), qRgb(192, 192, 192));           // silver inner frame

    QTemporaryDir dir;
    QString error;
    const QString path = dir.filePath(QStringLiteral("s.jpg"));
    ASSERT_TRUE(saveJpeg(picture, path, &error)) << error.toStdString();
    EXPECT_EQ(QImage(path).size(), picture.size());
}

TEST(SpectrumFile, StandardFromTheSettingsRowsCopiesElementOne) {
    SpectrumArrays arrays;
    std::vector<float> reference(kSpecSize, 0.0f);
    // Element i holds −i/100, so element 1 is −0.01 and element 5000 is −50, while element 0 gets
    // a value that must not be copied.
    for (int i = 1; i < kSpecSize; ++i) reference[size_t(i)] = -float(i) / 100.0f;
    reference[0] = 5.0f;
    setStandardFromSettings(arrays, reference);
    // Element 0 is taken from element 1, not from the row's own 5.0.
    EXPECT_EQ(arrays.SpecStd[0], -0.01f);
    EXPECT_EQ(arrays.SpecStd[5000], -50.0f);
    EXPECT_EQ(standardForSettings(arrays).size(), size_t(kSpecSize));
    arrays.SpecView.fill(-42.0f);
    // takeStandard copies SpecView into SpecStd.
    takeStandard(arrays);
    EXPECT_EQ(arrays.SpecStd[1234], -42.0f);

    // Start-up: everything at the noise level, the standard from the rows (a missing row reads 0 dBm).
    SpectrumArrays start;
    std::vector<float> rows(kSpecSize, 0.0f);
    rows[7] = -48.0f;
    // Start-up fills SpecPol with the given noise level and takes SpecStd from the rows as they
    // are, zeros included.
    loadStandardAtStart(start, -50.0f, rows);
    EXPECT_EQ(start.SpecPol[7], -50.0f);
    EXPECT_EQ(start.SpecStd[7], -48.0f);
    EXPECT_EQ(start.SpecStd[8], 0.0f);
    // showStandard copies SpecStd into both SpecView and SpecAlt.
    showStandard(start);
    EXPECT_EQ(start.SpecView, start.SpecStd);
    EXPECT_EQ(start.SpecAlt, start.SpecStd);
}
