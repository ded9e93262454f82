// The hourglass while a command runs: set on construction, restored when the command returns (or
// earlier, by release(), when the command goes on waiting for the user).
#pragma once

#include <QCursor>
#include <QGuiApplication>

class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { release(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    void release() {
        if (held_) QGuiApplication::restoreOverrideCursor();
        held_ = false;
    }

private:
    bool held_ = true;
};
