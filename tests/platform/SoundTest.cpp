/*
 * resolveSoundFile maps a sound name onto a file under a base folder. The folder and file parts
 * match regardless of case, and a backslash separates like a slash. A missing .ogg falls back to
 * the .wav of the same stem beside it. A name that resolves to nothing gives an empty string, and
 * playing it is a no-op.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Sound.h"

TEST(Sound, FileNamesResolveWithoutCaseAndFallBackToTheWavBesideThem) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("ENG");
    for (const char* name : {"ENG/camera-click-1.wav", "ENG/100.wav"}) {
        QFile f(dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString eng = dir.path() + "/ENG/";
    EXPECT_EQ(resolveSoundFile(dir.path(), "Eng/camera-click-1.ogg"), eng + "camera-click-1.wav");
    EXPECT_EQ(resolveSoundFile(dir.path(), "Eng\\100.wav"), eng + "100.wav");
    // The file exists only under ENG, so another language folder does not fall back to it.
    EXPECT_EQ(resolveSoundFile(dir.path(), "RUS/100.wav"), QString());
    EXPECT_EQ(resolveSoundFile(dir.path(), "ENG/missing.ogg"), QString());
    playSoundAsync(dir.path(), "ENG/missing.ogg");   // nothing to play: no error, no crash
}

TEST(Sound, TheBuildShipsTheClick) {
    // Uses the build's program folder rather than a temporary one, so the test fails if the click
    // sound is not installed there.
    EXPECT_FALSE(resolveSoundFile(SKALVION_PROGRAM_DIR, "Eng/camera-click-1.ogg").isEmpty());
}
