// The installation report as a PDF: the HTML page laid out by Qt's own text document on landscape A4
// pages (the carrier table's eleven columns and the spectra's wide pictures fit across),
// pictures scaled to the text width, the carrier table split across pages with its header repeated.
#pragma once

#include <QByteArray>

struct InstallationReport;

// The PDF file's bytes.
QByteArray reportPdf(const InstallationReport& report);
