// The style's pictures as the windows take them: the same pixels as the style's own loading, and
// no image-format plug-in loaded to read them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QToolButton>

#include "FakeTunerDevice.h"
#include "app/SharedState.h"
#include "ui/StylePictures.h"
#include "ui/TForm1.h"

namespace {

const QString kGroupBoxFrame = QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");

// Whether an image-format plug-in is mapped into this process.
bool imagePluginLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

QImage cachedPicture(const QString& key) {
    QPixmap pixmap;
    return QPixmapCache::find(key, &pixmap) ? pixmap.toImage() : QImage();
}

TEST(StylePictures, TheCacheKeyIsTheOneThePixmapLoadingOfAFileUses) {
    QPixmapCache::clear();
    const QPixmap loaded(kGroupBoxFrame);
    ASSERT_FALSE(loaded.isNull());
    const QImage cached = cachedPicture(ui::pixmapFileCacheKey(kGroupBoxFrame));
    ASSERT_FALSE(cached.isNull()) << "QPixmap::load caches the file under another key";
    EXPECT_EQ(cached, loaded.toImage());
}

TEST(StylePictures, ThePreloadedGroupBoxFrameHasThePixelsOfTheStylesOwnLoading) {
    QPixmapCache::clear();
    ui::preloadGroupBoxFrame();
    const QImage preloaded = cachedPicture(ui::pixmapFileCacheKey(kGroupBoxFrame));
    ASSERT_FALSE(preloaded.isNull());
    QPixmapCache::clear();
    EXPECT_EQ(preloaded, QPixmap(kGroupBoxFrame).toImage());
}

TEST(StylePictures, TheCloseSignHasThePixelsOfTheStylesStandardIcon) {
    const QStyle& style = *QApplication::style();
    const QIcon ours = ui::closeSignIcon(style);
    const QIcon styles = style.standardIcon(QStyle::SP_DialogCloseButton);
    for (int size : {16, 24, 32, 128})
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
            const QImage a = ours.pixmap(size, mode).toImage();
            ASSERT_FALSE(a.isNull()) << size;
            EXPECT_EQ(a, styles.pixmap(size, mode).toImage()) << "size " << size << " mode " << int(mode);
        }
}

// Under CTest each test runs in a process of its own; run with the others in one process, a test
// before it may have loaded the plug-ins for its own files.
TEST(StylePictures, PaintingTheMainWindowLoadsNoImageFormatPlugin) {
    if (imagePluginLoaded()) GTEST_SKIP() << "an earlier test of this process loaded the image-format plug-ins";
    SharedState state;
    FakeTunerDevice tuner;
    TForm1 form1(state, tuner);
    form1.resize(1420, 640);
    const QPixmap shot = form1.grab();
    ASSERT_FALSE(shot.isNull());
    ASSERT_FALSE(form1.findChildren<QGroupBox*>().isEmpty());
    EXPECT_FALSE(imagePluginLoaded());
}

}  // namespace
