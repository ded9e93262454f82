// The real program on the simulated sky of the program directory, in virtual time, for the tests
// of capture, relay, PSI/SI report and the commands that chain them.
#pragma once

#include <QString>
#include <set>

#include "FastProgram.h"
#include "stream/StreamController.h"
#include "LoopbackReceiver.h"

namespace {

// The services of 10971 H on 4.9° E in the default sky (data/Sky.ini).
const std::set<QString> kScenarioServices = {"News 24", "Sport 1", "Music"};

// A free UDP port on 127.0.0.1 for a test's relay: the program's own port (2103) is shared with
// every other program on this machine, whose relays and players would mix with the test's.
inline uint16_t freeRelayPort() {
    LoopbackReceiver probe;
    return probe.port;
}

// The program with the stream stopped before it closes. Its relay sends to a port of the test's
// own, held by a receiver that nobody reads (a test that reads the relay sets its own port).
struct StreamProgram : FastProgram {
    explicit StreamProgram(TunerDevice* device = nullptr) : FastProgram(device) {
        program->stream->setRelayPort(sink.port);
    }
    LoopbackReceiver sink{1 << 16, 1000};
    ~StreamProgram() {
        StreamController& c = stream();
        c.Button12Click();
        c.Timer5Timer();
    }
    TForm1& form() { return program->form1; }
    StreamController& stream() { return *program->stream; }
    SharedState& state() { return program->state; }

    // Get Lock on 10971 H (DVB-S QPSK 5/6, 29.7 MS/s) on the dish's start position 4.9° E.
    void lock() {
        TForm1& f = form();
        f.ComboBox9->setCurrentIndex(3);
        f.Edit24->setText("10971000");
        f.ComboBox8->setCurrentIndex(0);
        f.Button62->click();
        f.Edit23->setText("10971000");
        f.ComboBox1->setCurrentIndex(0);
    }
    // Lock, "Set Filters" until TS.ts is recorded, then "Stop Stream" and its next tick.
    void record() {
        TForm1& f = form();
        lock();
        f.Button55->click();
        f.Button12->click();
        stream().Timer5Timer();
    }
};

}  // namespace
