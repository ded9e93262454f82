/*
 * Converts spectra between the arrays and the fixed-width ".rfs" text form: 11 header lines, then
 * 200 lines of 25 six-character fields. It also builds the folder and file names, moves the
 * standard spectrum between the arrays and the settings rows, and composes the saved picture. A
 * load goes readRfsFile, then parseRfsLines, then rfsLoadStatus, and then applyLoadedSpectrum
 * copies SpecView on to SpecPol and SpecAlt. A save goes rfsLines, then writeRfsFile.
 */
#include "spectrum/SpectrumFile.h"
#include "config/StartupText.h"

#include <QFile>
#include <QFileInfo>
#include <optional>
#include <QFont>
#include <QPainter>
#include <algorithm>

#include "config/Cp1251.h"
#include "common/NumberText.h"
#include "platform/FileHead.h"
#include "platform/FileNames.h"
#include "spectrum/Registration.h"
#include "common/TextDrawing.h"
#include "common/PlaceText.h"

namespace {

// Every label is 7 characters long, so parseRfsLines reads a header value from column 7 on. The
// order of the labels must match headerField's order.
const QString kHeaderLabels[9] = {QStringLiteral("F min  "), QStringLiteral("Fstart "), QStringLiteral("F stop "),
                                  QStringLiteral("F max  "), QStringLiteral("F Lo1  "), QStringLiteral("F Lo2  "),
                                  QStringLiteral("F swap "), QStringLiteral("Noise  "), QStringLiteral("Scale  ")};

// Maps 0..8 to the header fields in the same order as kHeaderLabels. Callers pass only 0..8.
QString* headerField(RfsHeader& h, int i) {
    QString* fields[9] = {&h.BandMinMhz, &h.RegStartMhz, &h.RegStopMhz, &h.BandMaxMhz, &h.Lo1,
                          &h.Lo2,        &h.FswapMhz,    &h.NoiseDbm,   &h.Scale};
    return fields[i];
}

}  // namespace

namespace {

// rfsValueField appended to a line.
void appendRfsValueField(QString& line, float value) {
    // appendFixed pads to at least 7 characters, and the cut keeps 6 of them. A value wider than 7
    // characters is still cut: -1000.5 gives "-1000.500", which becomes "-1000.".
    const qsizetype start = line.size();
    appendFixed(line, double(value), 7, 3);
    line.truncate(start + 6);
}

}  // namespace

QString rfsValueField(float value) {
    QString field;
    appendRfsValueField(field, value);
    return field;
}

// `values` must hold 25 floats. The reserve covers the 176 characters of one leading blank plus 25
// times (6-character field + blank).
QString rfsSampleLine(const float* values) {
    QString line;
    line.reserve(1 + kRfsValuesPerLine * 7);
    line += QLatin1Char(' ');
    for (int k = 0; k < kRfsValuesPerLine; ++k) {
        appendRfsValueField(line, values[k]);
        line += QLatin1Char(' ');
    }
    return line;
}

// The header is copied because headerField takes a non-const header. Sample line n holds elements
// 25(n-1)+1 .. 25n, so the 200 lines cover 1..5000 and element 0 is never written. The line count
// is 2 + 9 + 200 = 211.
QStringList rfsLines(const RfsHeader& header, const SpecArray& specPol) {
    QStringList lines;
    lines.reserve(kRfsLines);
    lines << header.Caption << header.Antenna;
    RfsHeader h = header;
    for (int i = 0; i < 9; ++i) lines << kHeaderLabels[i] + *headerField(h, i);
    for (int n = 1; n <= kRfsSampleLines; ++n)
        lines << rfsSampleLine(&specPol[size_t(kRfsValuesPerLine * (n - 1) + 1)]);
    return lines;
}

bool writeRfsFile(const QString& path, const RfsHeader& header, const SpecArray& specPol, QString* error) {
    return writeCp1251TextFile(path, rfsLines(header, specPol), error, MissingFolder::Fail);
}

// Opened is true here because the lines are already in hand. Of the first two lines only the
// caption is read back; the antenna line is not parsed.
RfsLoadReport parseRfsLines(const QStringList& lines, RfsHeader& header, SpecArray& specView) {
    RfsLoadReport report;
    report.Opened = true;
    report.LinesRead = int(lines.size());
    if (!lines.isEmpty()) header.Caption = lines[0];
    for (int i = 0; i < 9; ++i) {
        const int lineIndex = 2 + i;
        // mid(7, 8) skips the 7-character label and takes up to 8 characters. A short line yields
        // a shorter or empty text, not an error.
        if (lineIndex < lines.size()) *headerField(header, i) = lines[lineIndex].mid(7, 8);
    }
    for (int n = 1; n <= kRfsSampleLines; ++n) {
        const int lineIndex = kRfsHeaderLines + n - 1;
        if (lineIndex >= lines.size()) break;
        const QString& line = lines[lineIndex];
        for (int k = 1; k <= kRfsValuesPerLine; ++k) {
            // Field k starts at 7k-6 (k = 1 at column 1, after the leading blank; k = 25 at column
            // 169), matching rfsSampleLine's layout.
            const QStringView field = QStringView(line).mid(7 * k - 6, 6);
            if (field.trimmed().isEmpty()) continue;  // the line ends early: nothing here
            const std::optional<double> v = parseDecimal(field);
            if (!v) {
                ++report.BadFields;
                continue;
            }
            specView[size_t(kRfsValuesPerLine * (n - 1) + k)] = float(*v);
            ++report.ValuesRead;
        }
    }
    // Runs even when no value was read, so element 0 always mirrors element 1, as
    // setStandardFromSettings also does.
    specView[0] = specView[1];
    return report;
}

RfsLoadReport readRfsFile(const QString& path, RfsHeader& header, SpecArray& specView) {
    bool cut = false;
    QString error;
    // At most kRfsMaxBytes are read, and `cut` reports that the file went on past them. On failure
    // the report keeps Opened false and carries the system's message.
    const std::optional<QByteArray> bytes = readFileHead(path, kRfsMaxBytes, &cut, &error);
    if (!bytes) {
        RfsLoadReport report;
        report.Error = error;
        return report;
    }
    QStringList lines = splitTextLines(decodeCp1251(*bytes));
    // A file holds 211 lines (5000 values): more is no spectrum of ours, and is not read.
    const bool longer = cut || lines.size() > kRfsLines;
    // Lines past 211 are dropped before parsing, so no sample index can go beyond 5000.
    if (lines.size() > kRfsLines) lines.erase(lines.begin() + kRfsLines, lines.end());
    RfsLoadReport report = parseRfsLines(lines, header, specView);
    report.Cut = longer;
    return report;
}

QString rfsLoadStatus(const RfsLoadReport& report, const QString& caption) {
    QString text = QStringLiteral("Loaded ") + caption;
    // A failed read has Opened false and so gets no note. Example: a file of 100 lines holds 89
    // sample lines, giving "2225 of 5000 values read".
    if (report.Opened && !report.complete())
        text += QStringLiteral("   (incomplete file: %1 of 5000 values read, %2 unreadable)")
                    .arg(report.ValuesRead)
                    .arg(report.BadFields);
    if (report.Cut) text += QStringLiteral("   (the file is longer than a spectrum file: only its first 211 lines read)");
    return text;
}

// Whole-array copies, element 0 included, of both polarizations.
void applyLoadedSpectrum(SpectrumArrays& arrays) {
    arrays.SpecPol = arrays.SpecView;
    arrays.SpecAlt = arrays.SpecView;
}

void takeStandard(SpectrumArrays& arrays) {
    arrays.SpecStd = arrays.SpecView;
}

void setStandardFromSettings(SpectrumArrays& arrays, const std::vector<float>& reference) {
    // Index 0 of the settings rows is skipped. Rows past the end of `reference` become 0, so an
    // empty reference gives a standard of zeros in 1..kSpecSize-1.
    for (size_t i = 1; i < size_t(kSpecSize); ++i) arrays.SpecStd[i] = i < reference.size() ? reference[i] : 0.0f;
    arrays.SpecStd[0] = arrays.SpecStd[1];
}

// Returns every element, element 0 included, so index i of the rows maps back to index i of
// SpecStd when reloaded.
std::vector<float> standardForSettings(const SpectrumArrays& arrays) {
    return std::vector<float>(arrays.SpecStd.begin(), arrays.SpecStd.end());
}

void loadStandardAtStart(SpectrumArrays& arrays, float noiseLevelDbm, const std::vector<float>& reference) {
    // fillAll comes first so that every array other than the standard starts at the noise level.
    arrays.fillAll(noiseLevelDbm);
    setStandardFromSettings(arrays, reference);
}

void showStandard(SpectrumArrays& arrays) {
    arrays.SpecView = arrays.SpecStd;
    arrays.SpecAlt = arrays.SpecStd;
}

QString spectrumsFolder(const QString& programDir, const QString& satFolder) {
    return programDir + QStringLiteral("/Satellites/") + satFolder + QStringLiteral("/Spectrums/");
}

QString spectrumBaseName(const QString& satDateTag, const QDateTime& now) {
    // Qt's "hhmm" is the hour and minutes with leading zeros: 14:05 appends "1405".
    return satDateTag + now.toString(QStringLiteral("hhmm"));
}

QString rfsFileName(const QString& baseName) {
    return baseName + QStringLiteral(".rfs");
}

QString pictureFileName(const QString& baseName, const QString& startMhz, const QString& stopMhz, bool showV,
                        bool showH) {
    // V comes before H, each wrapped in blanks. With base "X", range 10700..12750 and both shown,
    // the name is "X_10700-12750 V  H ".
    QString name = baseName + QStringLiteral("_") + startMhz + QStringLiteral("-") + stopMhz;
    if (showV) name += QStringLiteral(" V ");
    if (showH) name += QStringLiteral(" H ");
    return name;
}

QString withJpgExtension(const QString& chosenPath) {
    // Only a short alphanumeric tail is an extension: the name "13.0E_2612121405_10700-12750 H " has none.
    return withExtension(chosenPath, QStringLiteral("jpg"));
}

QString pictureHeading(int32_t satPosition, const QString& satName, int32_t windowWidth) {
    QString text = titlePositionText(satPosition);
    // Seven blanks separate the position from the satellite's name.
    if (windowWidth > 799) text += QString(7, QLatin1Char(' ')) + satName;
    return text;
}

namespace {

// Text written twice, silver and one pixel lower right in black, as the heading strip has it.
void embossed(QPainter& p, int x, int y, const QString& text) {
    p.setPen(QColor(192, 192, 192));
    drawTextAt(p, x, y, text);
    p.setPen(Qt::black);
    drawTextAt(p, x + 1, y + 1, text);
}

}  // namespace

QImage composeSpectrumPicture(const QImage& window, const QImage* overlay, const PlotState& plot,
                              const PictureInfo& info) {
    // The window's image is cut to the client size, clamped to at least 1 pixel and at most the
    // image. Conversion to RGB32 gives QPainter a fixed format whatever the source format is.
    const int w = std::clamp(info.ClientWidth, 1, window.width());
    const int h = std::clamp(info.ClientHeight, 1, window.height());
    QImage shot = window.copy(0, 0, w, h).convertToFormat(QImage::Format_RGB32);
    {
        QPainter p(&shot);
        if (overlay && !overlay->isNull()) p.drawImage(0, 0, *overlay);
        p.setFont(tahomaFont(7));
        p.setPen(QColor(128, 128, 128));
        // RegistrationMs / 1000 is an integer division, so 12 999 ms prints "T= 12 s".
        DrawVertText(p, 0, plot.PlotBottom + 10,
                     info.InfoText + QStringLiteral("  T= ") + QString::number(info.RegistrationMs / 1000) +
                         QStringLiteral(" s"));
        DrawVertText(p, w - 11, plot.PlotBottom + 10,
                     info.DeviceName + QStringLiteral("   Skalvion ") + info.VersionText);
        if (info.HasCarriers) {
            DrawVertText(p, plot.PlotLeft + 1, plot.PlotBottom - 13, QStringLiteral("    Freq  Pol   SR  FEC  Mod "));
            DrawVertText(p, plot.PlotLeft + 1, plot.PlotTop + 80, QStringLiteral(" SNR,dB    Level,%"));
            DrawVertText(p, plot.PlotLeft + 1, (plot.PlotTop + plot.PlotBottom) / 2 + 20,
                         QStringLiteral(" Linc Margin,dB "));
        }
        // A white right column and top row are drawn over the shot before it is framed.
        p.fillRect(QRect(w - 1, 0, 1, h), Qt::white);
        p.fillRect(QRect(0, 0, w, 1), Qt::white);
    }

    // The margins are 2 pixels left, 3 right, 9 top and 2 bottom around the shot drawn at (2, 9).
    // The top margin holds the date and time.
    QImage picture(w + 5, h + 11, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const int pw = picture.width(), ph = picture.height();
    QPainter p(&picture);
    p.drawImage(2, 9, shot);
    p.setFont(tahomaFont(6));
    p.setPen(QColor(128, 128, 128));
    const QDateTime now = info.Now.isValid() ? info.Now : QDateTime::currentDateTime();
    // The short date of the program's home locale, dd.mm.yyyy (the form SatDateTag is cut from).
    drawTextAt(p, pw - 40, 2, now.date().toString(QStringLiteral("dd.MM.yyyy")));
    drawTextAt(p, 3, 2, now.time().toString(QStringLiteral("H:mm:ss")));

    p.setFont(tahomaFont(11, true));
    p.setBackgroundMode(Qt::TransparentMode);
    embossed(p, 40, 10, pictureHeading(info.SatPosition, info.SatName, info.WindowWidth));
    if (!info.Badge.isNull()) p.drawImage(103, 3, info.Badge);

    // The site text is pushed left by 9 pixels per antenna character. Example: pw 1467 with a
    // 10-character antenna gives x = 1151, and the site badge sits at x + 137 = 1288.
    const int x = pw - 9 * int(info.Antenna.size()) - 226;
    if (!info.SiteBadge.isNull()) p.drawImage(x + 137, 5, info.SiteBadge);
    embossed(p, x, 10,
             info.WindowWidth < 600 ? QString(32, QLatin1Char(' ')) + info.Antenna
                                    : pictureSiteLine(info.Latitude, info.Longitude, info.Antenna));

    const QColor lightBlue(160, 200, 255);
    // Every rule is drawn on row 37. The lambda skips a piece whose end lies left of its start, as
    // happens in a narrow picture.
    auto rule = [&](int x0, int x1) {
        if (x1 >= x0) p.fillRect(QRect(x0, 37, x1 - x0 + 1, 1), lightBlue);
    };
    // The gaps at 111..121 and x+141..x+178 leave room for the two badges.
    rule(42, 110);
    rule(122, x + 140);
    rule(x + 179, pw - 42);
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::black);
    // The outer frame is black, and a silver frame sits 2 pixels inside it.
    p.drawRoundedRect(QRectF(0, 0, pw - 1, ph - 1), 2.5, 2.5);
    p.setPen(QColor(192, 192, 192));
    p.drawRoundedRect(QRectF(2, 2, pw - 5, ph - 5), 1.5, 1.5);
    return picture;
}

