// A player for real on the relay, on an X11 display (Xvfb, started by CTest through xvfb-run) with
// openbox managing the windows: the program in virtual time, locked on 10971 H with "Set Filters"
// pressed, its relay sending to a free port of the test's own (2103 is every program's on this
// machine) that the player takes.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <functional>
#include <memory>

#include "StreamProgram.h"
#include "platform/WindowSteering.h"
#include "stream/StreamRelay.h"

namespace {

// Each test file names its suite after its player (using VlcOnTheRelay = PlayerOnTheRelay).
struct PlayerOnTheRelay : ::testing::Test {
    QProcess windowManager;
    std::unique_ptr<StreamProgram> fast;

    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ASSERT_TRUE(WindowSteering::instance().available());
        windowManager.start("openbox", {});
        ASSERT_TRUE(windowManager.waitForStarted());
        fast = std::make_unique<StreamProgram>();
    }
    void TearDown() override {
        fast.reset();  // the stream stopped and its supervision's last tick run
        windowManager.terminate();
        windowManager.waitForFinished(3000);
    }
    Program& program() { return *fast->program; }
    TForm1& form() { return fast->form(); }
    StreamController& stream() { return fast->stream(); }

    // Get Lock on 10971 H, then "Set Filters" with the relay on a port nobody holds.
    void lockAndRelay() {
        fast->lock();
        stream().setRelayPort(freeRelayPort());
        form().Button55->click();
    }
    // Clicks a player's start button, which returns once the stream stops. Meanwhile `watch` looks at
    // the player every 100 ms with the time since the click; "Stop Stream" is pressed when it returns
    // true, or after a minute. A tick does not start while `watch` runs (it may process events).
    void playUntil(QAbstractButton* start, const std::function<bool(qint64 elapsedMs)>& watch) {
        QElapsedTimer running;
        running.start();
        QTimer watcher;
        bool watching = false;
        QObject::connect(&watcher, &QTimer::timeout, &form(), [&] {
            if (watching) return;
            watching = true;
            const bool done = watch(running.elapsed());
            watching = false;
            if (done || running.elapsed() > 60000) {
                watcher.stop();
                form().Button12->click();  // "Stop Stream"
            }
        });
        watcher.start(100);
        start->click();
    }
};

}  // namespace
