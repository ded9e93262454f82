// What an installation report costs: 40 carriers with four pictures (two 1462 x 599 spectra, the
// 480 x 734 beam pattern and the 940 x 587 feed report) written as the HTML page (PNG data URIs) and
// the PDF, against the baseline of writing the same four pictures as JPEG files the way the windows
// save them. The counter "cpu_s" is the CPU seconds of one report (target: under 2 s); the ratio to
// the baseline is the line's time over BM_FourPicturesAsJpeg's.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <ctime>

#include "BenchSetup.h"
#include "platform/JpegFile.h"
#include "platform/SaveFile.h"
#include "report/InstallationReport.h"
#include "report/ReportHtml.h"
#include "report/ReportPdf.h"

namespace {
double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// A picture with the detail of a real one: grid, curve and text, so that the encoders have work.
QImage busyPicture(int w, int h, int seed) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QColor(200, 200, 200));
    for (int x = 40; x < w; x += 25) p.drawLine(x, 30, x, h - 37);
    for (int y = 30; y < h; y += 25) p.drawLine(40, y, w - 45, y);
    p.setPen(QPen(Qt::blue, 1));
    QPolygon curve;
    uint32_t r = uint32_t(seed) * 2654435761u;
    for (int x = 40; x < w - 45; ++x) {
        r = r * 1664525u + 1013904223u;
        curve << QPoint(x, h / 2 + int((r >> 24) % 40) - 20 + int(60 * std::sin(x / 37.0)));
    }
    p.drawPolyline(curve);
    p.setPen(Qt::black);
    for (int y = 40; y < h; y += 60) p.drawText(50, y, QStringLiteral("11034.0 V 27500 8PSK 3/4 +4.5dB"));
    return image;
}

InstallationReport benchReport() {
    InstallationReport r;
    r.title = QStringLiteral("Installation report: Bench");
    r.header = {{QStringLiteral("Satellite"), QStringLiteral("Bench")}};
    r.pictures = {{QStringLiteral("Spectrum H/L"), busyPicture(1462, 599, 1)},
                  {QStringLiteral("Spectrum V/R"), busyPicture(1462, 599, 2)},
                  {QStringLiteral("Beam pattern"), busyPicture(480, 734, 3)},
                  {QStringLiteral("Feed report"), busyPicture(940, 587, 4)}};
    for (int i = 0; i < 40; ++i) {
        ReportRow row;
        row.freqMhz = 10700 + 50 * i;
        row.vertical = i % 2 == 1;
        row.symbolRateKs = 27500;
        row.system = QStringLiteral("DVB-S2");
        row.modcod = QStringLiteral("8PSK-3/4");
        row.levelDbm = -40 - i % 9;
        row.cnDb = 6 + i % 7;
        row.requiredEsNoDb = 7.9;
        row.locked = true;
        row.marginDb = row.cnDb - row.requiredEsNoDb;
        row.verdict = linkVerdict(row.marginDb, true, r.thresholds);
        r.rows.push_back(row);
    }
    return r;
}

void BM_FourPicturesAsJpeg(benchmark::State& state) {
    const InstallationReport r = benchReport();
    QTemporaryDir dir;
    for (auto _ : state)
        for (int i = 0; i < int(r.pictures.size()); ++i)
            saveJpeg(r.pictures[size_t(i)].image, dir.path() + QStringLiteral("/p%1.jpg").arg(i), nullptr);
}
BENCHMARK(BM_FourPicturesAsJpeg)->Unit(benchmark::kMillisecond);

void BM_ReportHtmlAndPdf(benchmark::State& state) {
    const InstallationReport r = benchReport();
    QTemporaryDir dir;
    double cpu = 0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        saveFileAtomically(dir.path() + QStringLiteral("/r.html"), reportHtmlFile(r), nullptr);
        saveFileAtomically(dir.path() + QStringLiteral("/r.pdf"), reportPdf(r), nullptr);
        cpu += cpuSeconds() - start;
    }
    state.counters["cpu_s"] = cpu / double(state.iterations());
}
BENCHMARK(BM_ReportHtmlAndPdf)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }
