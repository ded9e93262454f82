// The installation report as one self-contained HTML page: pictures embedded as PNG data URIs, no
// script, nothing fetched from outside, every text escaped; void elements closed ("<img ... />"), so
// that the page also reads as XML.
#pragma once

#include <QByteArray>
#include <QString>

struct InstallationReport;

// Text for HTML content and attribute values: & < > " ' as character references.
QString htmlEscaped(const QString& text);

// How the pictures go into the page.
enum class PictureSource {
    DataUri,      // <img src="data:image/png;base64,..."> (the HTML file)
    ResourceName  // <img src="picture0"> .. (a QTextDocument with the images added as resources)
};

// `pictureWidth`: the width the pictures are shown at (px), at most their own.
QString reportHtml(const InstallationReport& report, PictureSource source, int pictureWidth);
// The HTML file's bytes (UTF-8).
QByteArray reportHtmlFile(const InstallationReport& report);
// The resource name of picture `index` in PictureSource::ResourceName.
QString reportPictureName(int index);
