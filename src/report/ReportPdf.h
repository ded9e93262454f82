// The installation report as a PDF: the HTML page laid out by Qt's own text document on A4 pages,
// pictures scaled to the text width, the carrier table split across pages with its header repeated.
#pragma once

#include <QByteArray>

struct InstallationReport;

// The PDF file's bytes.
QByteArray reportPdf(const InstallationReport& report);
