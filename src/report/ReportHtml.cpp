/*
 * Turns an InstallationReport into one HTML page: the title, the header table, the verdict rule
 * and summary, the carrier table with coloured verdict cells, the beam figures when present, and a
 * heading plus image per picture. PictureSource chooses between two readers of the same text. For
 * the standalone file, the PNGs are inlined as base64 data URIs. For the PDF's text document,
 * images are named through reportPictureName, and each picture starts a page and fits under
 * kPagePictureHeight. Every piece of report text passes through htmlEscaped before it enters the
 * markup.
 */
#include "report/ReportHtml.h"

#include <QBuffer>

#include "report/InstallationReport.h"

namespace {
// Encodes the image as PNG into an in-memory byte array, for the data URI.
QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Any verdict other than Pass or Marginal gets the "fail" class.
QString verdictClass(Verdict v) {
    return v == Verdict::Pass ? QStringLiteral("pass") : v == Verdict::Marginal ? QStringLiteral("marginal") : QStringLiteral("fail");
}

// Gives up to six significant digits with no trailing zeros: 3.0 becomes "3" and 1.25 stays
// "1.25".
QString numberText(double v) { return QString::number(v, 'g', 6); }

// The tallest picture on a landscape A4 page below its title (px of the document's 96 dpi).
constexpr int kPagePictureHeight = 520;
}  // namespace

// Quotes are escaped as well as < > &, so the result can also stand in attribute values such as
// the img alt text. For example, a<b & 'c' becomes a&lt;b &amp; &#39;c&#39;.
QString htmlEscaped(const QString& text) {
    QString out;
    // Reserves a little more than the input, since each escaped character grows by three to five
    // characters.
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString reportPictureName(int index) { return QStringLiteral("picture%1").arg(index); }

QString reportHtml(const InstallationReport& report, PictureSource source, int pictureWidth) {
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\" />\n");
    h += QStringLiteral("<title>") + htmlEscaped(report.title) + QStringLiteral("</title>\n");
    h += QStringLiteral(
        "<style>\n"
        "body { font-family: sans-serif; font-size: 10pt; }\n"
        "table.carriers { font-size: 8pt; }\n"
        "table { border-collapse: collapse; }\n"
        "th, td { border: 1px solid #888; padding: 2px 5px; }\n"
        "th { background: #dde; }\n"
        "td.num { text-align: right; }\n"
        "td.pass { background: #bfb; } td.marginal { background: #ffb; } td.fail { background: #fbb; }\n"
        "img { max-width: 100%; height: auto; }\n"
        "</style>\n</head>\n<body>\n");
    h += QStringLiteral("<h1>") + htmlEscaped(report.title) + QStringLiteral("</h1>\n");

    h += QStringLiteral("<table class=\"header\" width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">\n");
    for (const auto& [label, value] : report.header)
        h += QStringLiteral("<tr><th>") + htmlEscaped(label) + QStringLiteral("</th><td>") + htmlEscaped(value) +
             QStringLiteral("</td></tr>\n");
    h += QStringLiteral("</table>\n");

    // The counts come from the rows themselves, so the summary always matches the table below it.
    const ReportSummary s = reportSummary(report.rows);
    h += QStringLiteral("<h2>Carriers</h2>\n<p>Verdict: PASS from ") + htmlEscaped(numberText(report.thresholds.passDb)) +
         QStringLiteral(" dB of link margin, MARGINAL from ") + htmlEscaped(numberText(report.thresholds.marginalDb)) +
         QStringLiteral(" dB, FAIL below it or without lock.</p>\n");
    h += QStringLiteral("<p class=\"summary\"><b>") + htmlEscaped(summaryText(s)) + QStringLiteral("</b></p>\n");
    h += QStringLiteral("<table class=\"carriers\" width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">\n<thead><tr>");
    for (const QString& t : reportColumnTitles()) h += QStringLiteral("<th>") + htmlEscaped(t) + QStringLiteral("</th>");
    h += QStringLiteral("</tr></thead>\n<tbody>\n");
    for (const ReportRow& r : report.rows) {
        const QStringList cells = reportCells(r);
        h += QStringLiteral("<tr>");
        // Cells 1, 3 and 4 stay plain text and the last cell is the verdict. Every other cell is a
        // number, right-aligned and kept on one line.
        for (int i = 0; i < cells.size(); ++i) {
            const bool last = i == cells.size() - 1;
            const bool text = i == 1 || i == 3 || i == 4;
            const QString cls = last ? verdictClass(r.verdict) : text ? QString() : QStringLiteral("num");
            // The verdict colour and the number alignment are given twice: as a class for the
            // style sheet, and as bgcolor and align attributes. Either way of reading the markup
            // therefore shows them.
            const QString bg = last ? (r.verdict == Verdict::Pass ? QStringLiteral(" bgcolor=\"#bbffbb\"")
                                       : r.verdict == Verdict::Marginal ? QStringLiteral(" bgcolor=\"#ffffbb\"")
                                                                        : QStringLiteral(" bgcolor=\"#ffbbbb\""))
                                    : QString();
            h += QStringLiteral("<td") + (cls.isEmpty() ? QString() : QStringLiteral(" class=\"") + cls + QLatin1Char('"')) +
                 (text || last ? QString() : QStringLiteral(" align=\"right\" nowrap=\"nowrap\"")) + bg + QLatin1Char('>') +
                 htmlEscaped(cells[i]) + QStringLiteral("</td>");
        }
        h += QStringLiteral("</tr>\n");
    }
    h += QStringLiteral("</tbody>\n</table>\n");

    if (!report.beamFigures.isEmpty()) {
        h += QStringLiteral("<h2>Beam pattern</h2>\n<table class=\"beam\">\n");
        for (const QString& line : report.beamFigures) {
            // Splits at the first '=' only, so a value that holds '=' keeps it. A line with no '='
            // becomes a label with an empty value, because left(-1) returns the whole string.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            h += QStringLiteral("<tr><th>") + htmlEscaped(line.left(eq)) + QStringLiteral("</th><td>") +
                 htmlEscaped(eq < 0 ? QString() : line.mid(eq + 1)) + QStringLiteral("</td></tr>\n");
        }
        h += QStringLiteral("</table>\n");
    }

    for (int i = 0; i < int(report.pictures.size()); ++i) {
        const ReportPicture& p = report.pictures[size_t(i)];
        // On paper each picture starts a page and fits it whole: at most kPagePictureHeight px high.
        const bool paged = source == PictureSource::ResourceName;
        // The shown width never exceeds pictureWidth or the image's own width.
        int width = std::min(pictureWidth, p.image.width());
        // When paged, the width is also cut so that the height, following the aspect ratio, stays
        // within kPagePictureHeight. For example, a 1200x1200 image at pictureWidth 900 gets
        // min(900, 1200*520/1200) = 520. A zero height skips this step to avoid dividing by zero,
        // and the int64_t product keeps large images from overflowing int.
        if (paged && p.image.height() > 0)
            width = std::min(width, int(int64_t(p.image.width()) * kPagePictureHeight / p.image.height()));
        h += (paged ? QStringLiteral("<h2 style=\"page-break-before: always\">") : QStringLiteral("<h2>")) +
             htmlEscaped(p.title) + QStringLiteral("</h2>\n<p><img alt=\"") + htmlEscaped(p.title) +
             QStringLiteral("\" width=\"") + QString::number(width) + QStringLiteral("\" src=\"");
        // DataUri inlines the PNG bytes. ResourceName writes only the name picture<i>, which
        // reportPdf registers as an image resource under the same index before it sets the HTML.
        if (source == PictureSource::DataUri)
            h += QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngBytes(p.image).toBase64());
        else
            h += reportPictureName(i);
        h += QStringLiteral("\" /></p>\n");
    }
    h += QStringLiteral("</body>\n</html>\n");
    return h;
}

QByteArray reportHtmlFile(const InstallationReport& report) {
    // UTF-8 matches the page's meta charset.
    return reportHtml(report, PictureSource::DataUri, 1000).toUtf8();
}
