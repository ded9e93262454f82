// Window places computed without a window manager: the first start's layout and the free place of a
// window among those already open.
#include <gtest/gtest.h>

#include "platform/WindowPlace.h"

#include <optional>

namespace {

std::string text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// The main window's frame (1420 x 614 page, 1-pixel borders, 26-pixel title bar) under a spectrum
// window of at least 430 pixels, on the usual screens.
TEST(FirstStartPlaces, TheSpectrumWindowSpansTheTopAndTheMainWindowLiesUnderItWithoutOverlap) {
    const QSize mainFrame(1422, 641);
    struct Case {
        QRect area;
        QRect main, spectrum;
    };
    const Case cases[] = {
        {QRect(0, 0, 1920, 1080), QRect(0, 439, 1422, 641), QRect(0, 0, 1920, 439)},
        // Too small for both: the spectrum window keeps its least height, the main window gets the rest
        // (and scrolls), narrower than its page.
        {QRect(0, 0, 1366, 768), QRect(0, 430, 1366, 338), QRect(0, 0, 1366, 430)},
        {QRect(0, 0, 2560, 1440), QRect(0, 799, 1422, 641), QRect(0, 0, 2560, 799)},
        {QRect(100, 30, 1920, 1050), QRect(100, 460, 1422, 620), QRect(100, 30, 1920, 430)},
    };
    for (const Case& c : cases) {
        const FirstStartPlaces p = firstStartPlaces(c.area, mainFrame, 430);
        EXPECT_EQ(p.main, c.main) << text(c.area) << ": " << text(p.main);
        EXPECT_EQ(p.spectrum, c.spectrum) << text(c.area) << ": " << text(p.spectrum);
        EXPECT_FALSE(p.main.intersects(p.spectrum)) << text(c.area);
        EXPECT_TRUE(c.area.contains(p.main) && c.area.contains(p.spectrum)) << text(c.area);
    }
}

// The frame around a client as the platform reports it: a frame with its title bar above the client
// gives its margins; no frame, one that does not enclose the client, or one the window manager is still
// building (larger, but the client at its top left corner, as openbox reported it under load) gives none.
TEST(FrameMarginsAround, AFrameStillBeingBuiltGivesNoMargins) {
    const QRect client(101, 20, 598, 336);
    struct Case {
        const char* what;
        QRect frame;
        std::optional<QMargins> margins;
    };
    const Case cases[] = {
        {"title bar and borders", QRect(100, 0, 600, 361), QMargins(1, 20, 1, 5)},
        {"title bar only", QRect(101, 0, 598, 356), QMargins(0, 20, 0, 0)},
        {"not framed", client, std::nullopt},
        {"still being built", QRect(101, 20, 600, 361), std::nullopt},
        {"not around the client", QRect(300, 0, 600, 361), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QMargins> m = frameMarginsAround(c.frame, client);
        ASSERT_EQ(m.has_value(), c.margins.has_value()) << c.what;
        if (m) {
            EXPECT_EQ(*m, *c.margins) << c.what;
        }
    }
}

TEST(FreePlace, AWindowGoesWhereItCoversLeastOfTheOpenOnes) {
    const QRect area(0, 0, 1920, 1080);
    const TakenFrame spectrum{QRect(0, 0, 1920, 439), 1}, main{QRect(0, 439, 1422, 641), 4};
    struct Case {
        const char* what;
        QSize size;
        QList<TakenFrame> taken;
        QRect place;
    };
    const Case cases[] = {
        {"nothing open: the top left", QSize(500, 300), {}, QRect(0, 0, 500, 300)},
        {"the free corner beside the main window", QSize(482, 296), {spectrum, main}, QRect(1422, 439, 482, 296)},
        // No free room: over the picture, and over as little of the controls as it can.
        {"over the spectrum, least of the main window", QSize(942, 647), {spectrum, main}, QRect(978, 0, 942, 647)},
        {"larger than the screen: fitted", QSize(3000, 2000), {}, QRect(0, 0, 1920, 1080)},
        // The positioner's STOP in the main window's dish column stays reachable: the window goes left of
        // it, over as much of the main window as before.
        {"a STOP kept clear", QSize(942, 647), {spectrum, main, {QRect(1331, 547, 70, 24), kKeepClearWeight}},
         QRect(389, 0, 942, 647)},
        // No place leaves every STOP free: the least of them is covered.
        {"the least of the STOPs covered", QSize(942, 647),
         {spectrum, main, {QRect(1331, 547, 70, 24), kKeepClearWeight}, {QRect(633, 452, 110, 32), kKeepClearWeight}},
         QRect(978, 0, 942, 647)},
    };
    for (const Case& c : cases) {
        const QRect r = freePlace(c.size, area, c.taken);
        EXPECT_EQ(r, c.place) << c.what << ": " << text(r);
    }
    // Never exactly over another window, even where that would cover least: the same window again
    // goes elsewhere.
    const TakenFrame report{QRect(978, 0, 942, 647), 1};
    const QRect again = freePlace(QSize(942, 647), area, {spectrum, main, report});
    EXPECT_NE(again.topLeft(), report.frame.topLeft()) << text(again);
    EXPECT_TRUE(area.contains(again)) << text(again);
}

TEST(FreePlace, APlayerShrinksIntoFreeRoomBeforeItCoversAWindow) {
    const QRect area(0, 0, 1920, 1080);
    const TakenFrame spectrum{QRect(0, 0, 1920, 439), 1}, main{QRect(0, 439, 1422, 641), 4};
    struct Case {
        const char* what;
        QRect area;
        QList<TakenFrame> taken;
        QRect place;
    };
    const Case cases[] = {
        // Above the main window only 439 pixels: three quarters of the size fit there.
        {"three quarters above the main window", area, {main}, QRect(0, 0, 720, 405)},
        // 498 x 641 free beside the main window: 480 x 270 (half) fits there, 600 x 337 does not.
        {"half size beside the main window", area, {spectrum, main}, QRect(1422, 439, 480, 270)},
        // 1366 x 768 with both windows spanning the screen: no free room, so the whole size goes where
        // it covers least, over the picture rather than the controls (never at its very corner).
        {"no room: over the spectrum", QRect(0, 0, 1366, 768),
         {{QRect(0, 0, 1366, 430), 1}, {QRect(0, 430, 1366, 338), 4}}, QRect(406, 0, 960, 540)},
    };
    for (const Case& c : cases) {
        const QRect r = freePlaceShrinking(QSize(960, 540), c.area, c.taken);
        EXPECT_EQ(r, c.place) << c.what << ": " << text(r);
    }
}

}  // namespace
