// Where the windows go: the first start's layout (the main window under the spectrum window, the
// auxiliary windows where they cover least of them), and the "Windows" menu that reopens or brings
// forward each auxiliary window. Stored places are kept as they are.
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <algorithm>

#include "app/SharedState.h"
#include "config/IniFile.h"
#include "platform/WindowPlace.h"
#include "ui/FormBase.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"
#include "ui/TForm4.h"
#include "ui/TForm6.h"

namespace {

using ui::availableArea;

// Brought forward on the user's request from the menu.
void bringForward(QWidget* w) {
    if (!w) return;
    w->show();
    w->raise();
    w->activateWindow();
}

// The first start's width of the SNR board: its text reads well at 480 pixels and it fits beside the
// main window on a 1920-pixel screen.
constexpr int kFirstBoardWidth = 480;

}  // namespace

void TForm1::readStoredPlaces(const IniFile& ini) {
    const auto any = [&ini](std::initializer_list<const char*> keys) {
        for (const char* k : keys)
            if (ini.valueExists(QStringLiteral("FORM"), QString::fromLatin1(k))) return true;
        return false;
    };
    placesStored_.main = any({"Top", "Left"});
    placesStored_.spectrum = any({"TopSpectr", "LeftSpectr", "HeightSpectr", "WidthSpectr"});
    placesStored_.feedReport = any({"TopFeedReport", "LeftFeedReport"});
    placesStored_.transponders = any({"TopTransponder", "LeftTransponder", "HeightTransponder"});
    placesStored_.board = any({"TopTablo", "LeftTablo", "WidthTablo"});
}

void TForm1::placeMainWindow(int32_t left, int32_t top) {
    const QRect area = availableArea(this);
    const QMargins m = ui::frameMarginsOrTypical(this);
    const QSize frame = Page->size().grownBy(m);
    QRect place;
    if (placesStored_.main) {
        // The stored place keeps its top left: the window takes the room below and right of it (at
        // least 100 x 100 pixels), so that the next start finds the same place.
        const int64_t roomW = int64_t(area.left()) + area.width() - left, roomH = int64_t(area.top()) + area.height() - top;
        const int64_t w = std::clamp<int64_t>(roomW, std::min(frame.width(), 100), frame.width());
        const int64_t h = std::clamp<int64_t>(roomH, std::min(frame.height(), 100), frame.height());
        place = fitFrameToArea(left, top, w, h, area);
    } else {
        const int spectrumMin = Form0 ? Form0->minimumHeight() + m.top() + m.bottom() : 0;
        place = firstStartPlaces(area, frame, spectrumMin).main;
    }
    // The client is the page, or what of it the screen holds; the frame goes to the place, inside the
    // screen, and keeps its size once the window manager has framed the window.
    resize(place.size().shrunkBy(m).boundedTo(Page->size()).expandedTo(QSize(1, 1)));
    move(place.topLeft());
    ui::keepFrameSizeOnceFramed(this, place);
}

void TForm1::placeWindowsAtStart() {
    SharedState& s = state_;
    const QRect area = availableArea(this);
    const QMargins m = ui::frameMarginsOrTypical(this);
    const QRect mainFrame = ui::storedFrame(this).isValid() && isVisible() ? ui::storedFrame(this)
                                                                           : QRect(pos(), size().grownBy(m));
    if (Form0) {
        if (!placesStored_.spectrum) {
            // Above the main window, over the whole width: the two do not overlap.
            const int spectrumMin = Form0->minimumHeight() + m.top() + m.bottom();
            const FirstStartPlaces p = firstStartPlaces(area, mainFrame.size(), spectrumMin);
            s.Places.LeftSpectr = p.spectrum.x();
            s.Places.TopSpectr = p.spectrum.y();
            s.Places.WidthSpectr = p.spectrum.width();
            s.Places.HeightSpectr = std::max(spectrumMin, mainFrame.top() - area.top());
        }
        ui::placeFrame(Form0, s.Places.LeftSpectr, s.Places.TopSpectr, s.Places.WidthSpectr > 0 ? s.Places.WidthSpectr : primaryScreenWidth(),
                       s.Places.HeightSpectr, this);
    }
    // The auxiliary windows' first places: each where it covers least of the main window (its controls
    // count four times) and of the windows placed before it. Each is stored from then on.
    // The main window's STOP buttons stay reachable.
    QList<TakenFrame> taken{{mainFrame, 4}};
    taken << ui::keepClearFrames(stopsOfLongMeasurements(), this, mainFrame);
    if (Form0) taken << TakenFrame{QRect(s.Places.LeftSpectr, s.Places.TopSpectr, s.Places.WidthSpectr, s.Places.HeightSpectr), 1};
    const auto place = [&](const QSize& client) {
        const QRect r = freePlace(client.grownBy(m), area, taken);
        taken << TakenFrame{r, 1};
        return r;
    };
    if (TForm3* board = Form3; board && !placesStored_.board) {
        const QRect r = place(QSize(kFirstBoardWidth, board->height()));
        s.Places.LeftTablo = r.x();
        s.Places.TopTablo = r.y();
        s.Places.WidthTablo = r.width();
    }
    if (Form2 && !placesStored_.feedReport) {
        const QRect r = place(Form2->size());
        s.Places.LeftFeedReport = r.x();
        s.Places.TopFeedReport = r.y();
    }
    if (Form6) {
        // No stored place: the first start's place each start.
        const QRect r = place(Form6->size());
        Form6->move(r.topLeft());
    }
    if (Form4 && !placesStored_.transponders) {
        const QRect r = place(QSize(Form4->width(), std::min(s.Places.HeightTransponder, area.height())));
        s.Places.LeftTransponder = r.x();
        s.Places.TopTransponder = r.y();
        s.Places.HeightTransponder = r.height();
    }
}

QList<const QWidget*> TForm1::stopsOfLongMeasurements() const { return {Button8, Button66}; }

void TForm1::showSpectrumWindow() {
    // Shown when it was closed; an open window stays where it is in the stack.
    if (Form0 && !Form0->isVisible()) Form0->show();
}

void TForm1::connectWindowsMenu() {
    connect(ShowSpectrumWindow, &QAction::triggered, this, [this] { bringForward(Form0); });
    connect(ShowSnrBoard, &QAction::triggered, this, [this] {
        Q_EMIT snrBoardAsked();  // a hidden board opens with its meter running
        bringForward(Form3);
    });
    connect(ShowFeedReportWindow, &QAction::triggered, this, [this] {
        if (Form2 && !Form2->isVisible()) Form2->move(state_.Places.LeftFeedReport, state_.Places.TopFeedReport);
        bringForward(Form2);
    });
    connect(ShowBeamPatternWindow, &QAction::triggered, this, [this] { bringForward(Form6); });
    connect(ShowTranspondersWindow, &QAction::triggered, this, [this] {
        if (Form4 && !Form4->isVisible())
            ui::placeFrame(Form4, state_.Places.LeftTransponder, state_.Places.TopTransponder, ui::storedFrame(Form4).width(),
                           state_.Places.HeightTransponder, Form0);
        bringForward(Form4);
    });
}
