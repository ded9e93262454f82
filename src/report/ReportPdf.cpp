#include "report/ReportPdf.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

#include "report/InstallationReport.h"
#include "report/ReportHtml.h"

namespace {
// Pictures in the PDF at most this wide (px of the document's 96 dpi): within the text width of a
// landscape A4 page (267 mm between 15 mm margins), with room for the picture's title line below.
constexpr int kPdfPictureWidth = 900;
}  // namespace

QByteArray reportPdf(const InstallationReport& report) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(15, 15, 15, 15),
                                         QPageLayout::Millimeter));
        writer.setResolution(300);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("Skalvion 2"));
        QTextDocument doc;
        for (int i = 0; i < int(report.pictures.size()); ++i)
            doc.addResource(QTextDocument::ImageResource, QUrl(reportPictureName(i)), report.pictures[size_t(i)].image);
        doc.setHtml(reportHtml(report, PictureSource::ResourceName, kPdfPictureWidth));
        doc.print(&writer);
    }
    return bytes;
}
