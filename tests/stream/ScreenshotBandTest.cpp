// The spectrum window's screenshot as saved: the caption and site lines stand in a band above the
// captured window; the window itself shows whole below it.
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <QDir>
#include <QImage>
#include <cstdlib>

#include "FastProgram.h"
#include "StreamProgram.h"
#include "stream/ProgrammeList.h"
#include "stream/Screenshot.h"
#include "ui/TForm0.h"

TEST(ScreenshotBand, TheCaptionStandsAboveTheSpectrumWindowNotOverIt) {
    StreamProgram p;
    TForm1& f = p.form();
    StreamController& c = p.stream();
    p.lock();
    const QImage window = f.Form0->grab().toImage().convertToFormat(QImage::Format_RGB32);
    c.Button61Click();
    const QDir folder(transponderFolder(p.state().Paths.ProgramDir, p.state().Site.SatFolder, p.state().Tuning.FreqTag));
    const QStringList shots = folder.entryList({"*.jpg"});
    ASSERT_EQ(shots.size(), 1) << folder.path().toStdString();
    const QImage shot = QImage(folder.filePath(shots[0])).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(window.width() + 3, window.height() + 36));

    // The band (inside the border, above the window) is white but for the caption's lines.
    int white = 0, all = 0;
    for (int y = 3; y < kScreenshotBandRows - 4; ++y)
        for (int x = 4; x < shot.width() - 4; ++x, ++all) {
            const QColor c = shot.pixelColor(x, y);
            white += c.red() > 225 && c.green() > 225 && c.blue() > 225;
        }
    EXPECT_GT(white, all * 7 / 10) << "the band is covered by the window";

    // Below it the window, drawn at (2, 1 + band): the same pixels up to the picture's compression,
    // away from the badge that hangs into the window's first rows and the frame's edges.
    double difference = 0;
    int samples = 0;
    for (int y = 4; y < window.height() - 12; y += 5)
        for (int x = 4; x < window.width() - 20; x += 5) {
            if (x >= 60 && x < 100 && y < 10) continue;
            const QColor a = window.pixelColor(x, y), b = shot.pixelColor(2 + x, 1 + kScreenshotBandRows + y);
            difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            ++samples;
        }
    ASSERT_GT(samples, 1000);
    EXPECT_LT(difference / samples / 3, 12.0) << "the window is not where the band ends";
}
