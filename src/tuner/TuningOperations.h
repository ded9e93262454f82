// What other areas may ask of the tuning and meters area: its two controllers (TuningController,
// MeterController) implement these, and the program hands them to the areas that need them.
#pragma once

// The main window's meters (their tick, Timer3) and the SNR board (its tick, Timer2).
class MeterOperations {
public:
    virtual ~MeterOperations() = default;
    // Which of the two ticks ran when they were paused.
    struct Running {
        bool meters = false, board = false;
    };
    // Both ticks stop; returns which ran.
    virtual Running pauseMeters() = 0;
    // After a measurement: what ran before runs again, the meters also when "Show" is ticked and the
    // board's tick when the board is shown (the measurement may have stopped them itself: Get Lock does).
    virtual void resumeMeters(const Running& before) = 0;
    // Both ticks stop and stay stopped (a capture that holds the tuner).
    virtual void stopMeters() = 0;
    // The meters' tick runs (started when it does not).
    virtual void runMeters() = 0;
    // Only the meters' tick stops; the board's runs on (a registration reads the tuner between the
    // board's readings, and the meters run again at the next "Set Channel" or "Show").
    virtual void stopMeterTick() = 0;
};

// For the length of a measurement that has the tuner to itself (feed report, beam pattern, fine
// tune): the meters and the board pause, and run again afterwards as MeterOperations::resumeMeters says.
class MetersPause {
public:
    explicit MetersPause(MeterOperations& meters) : meters_(meters), before_(meters.pauseMeters()) {}
    ~MetersPause() { meters_.resumeMeters(before_); }
    MetersPause(const MetersPause&) = delete;
    MetersPause& operator=(const MetersPause&) = delete;

private:
    MeterOperations& meters_;
    MeterOperations::Running before_;
};

// Tuning, lock and the device.
class TuningOperations {
public:
    virtual ~TuningOperations() = default;
    // "Get Lock": the search at the frequency of its box; the lock indicator Shape16 turns green on a lock.
    virtual void getLock() = 0;
    // "Stop Search": a running PLS search stops, the lock's labels and indicators are cleared.
    virtual void stopSearch() = 0;
    // "Start": the device chosen in the device row is (re)started.
    virtual void startDevice() = 0;
};
