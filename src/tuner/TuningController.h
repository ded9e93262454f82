// The tuning area of the main window: the transponder frequency and "Set Channel", the Get Lock group
// with its PLS / MIS choices, the LO correction (the LO labels of the frequency plan group) and the
// device row.
//
// Controls and their handlers:
//   main window (TForm1)
//     Edit23 (transponder frequency, kHz)   Edit23Change (text written by the program), Edit23Exit (Enter / leaving)
//     SpinEdit9 (symbol rate, kS/s)         SpinEdit9Change
//     Button13 "Set Channel"                Button13Click
//     Edit24 (Get Lock frequency, kHz)      Edit24Change, Edit24Exit
//     Edit27 (search band, kHz)             Edit27Change
//     ComboBox8 (H/L, V/R)                  ComboBox8Change
//     ComboBox9 (Root, Gold, Combo, None)   ComboBox9Change
//     ComboBox10 (modulation)               ComboBox10Change
//     ComboBox13 (input stream)             ComboBox13Click
//     CheckBox29 "TBS-6983"                 CheckBox29Click
//     CheckBox49 "DVB-S2X"                  CheckBox49Click
//     CheckBox54 "Expand RX band "          CheckBox54Click
//     Button62 "Get Lock"                   Button62Click
//     Button63 "Stop Search"                Button63Click
//     Label10 " LO1 ", Label29 "LO2 "       Label10Click (the LO correction)
//     ComboBox5 (device list)               ComboBox5Change
//     SpinEdit8 (device number)             SpinEdit8Change
//     Button37 "Start"                      Button37Click
//   read by the handlers: SpinEdit22, SpinEdit23, CheckBox33, CheckBox42, CheckBox43, CheckBox44 (Get
//   Lock), SpinEdit10, CheckBox31 (LO search rate), ComboBox1 (polarization).
//
// "Get Lock" is the core session runGetLock (tuner/GetLockSession.h); this controller is its host.
// Other areas reach it through TuningOperations (tuner/TuningOperations.h).
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

#include "tuner/TuningOperations.h"

class Clock;
class MeterController;
class StreamOperations;
class TForm1;
class TunerDevice;
struct GetLockRequest;
struct GetLockResult;
struct SharedState;

class TuningController : public QObject, public TuningOperations {
    Q_OBJECT
public:
    // What this area asks of others. The frequency plan's two steps are the main window's handlers until
    // that area has its controller; unset ones do nothing.
    struct Links {
        std::function<void()> applyPolarization;  // the polarization list's handler: ComboBox8 follows ComboBox1
        std::function<void()> rebuildFreqTag;     // the frequency tag and the H/V boxes after a new frequency
        StreamOperations* stream = nullptr;        // Get Lock ends the relay's supervision and a preview's wait
    };
    // Connects the controls.
    TuningController(TForm1& form, MeterController& meters, SharedState& state, TunerDevice& tuner, Clock& clock,
                     Links links);
    ~TuningController() override;

    void Button13Click();     // "Set Channel"
    void Button62Click();     // "Get Lock"
    void Button63Click();     // "Stop Search"
    void Edit23Change();      // transponder frequency written
    void Edit23Exit();        // Enter or leaving the field: the typed transponder frequency checked once
    void Edit24Change();      // Get Lock frequency written: its level read
    void Edit24Exit();        // Enter or leaving the field: the typed Get Lock frequency checked once
    void Edit27Change();      // search band
    void ComboBox8Change();   // H/L, V/R of Get Lock
    void ComboBox9Change();   // PLS mode
    void ComboBox10Change();  // modulation
    void ComboBox13Click();   // input stream
    void SpinEdit9Change();   // symbol rate
    void CheckBox29Click();   // "TBS-6983"
    void CheckBox49Click();   // "DVB-S2X"
    void CheckBox54Click();   // "Expand RX band "
    void Label10Click();      // " LO1 " / "LO2 ": the LO correction
    void ComboBox5Change();   // device list
    void SpinEdit8Change();   // device number
    void Button37Click();     // "Start"

    // Named operations for the other areas (TuningOperations).
    void getLock() override { Button62Click(); }
    void stopSearch() override { Button63Click(); }
    void startDevice() override { Button37Click(); }

private:
    class LockHost;

    void connectControls();
    void connectDeviceControls();
    void showCarrierLevel(double levelDbm);
    // Get Lock's request from the controls (their state written as the search reads it).
    GetLockRequest getLockRequest();
    void showNoLock(const GetLockRequest& rq, const GetLockResult& r);
    void showLock();  // the lock report: labels, indicator, status line, streams
    void showStreams(bool enabled, const QStringList& items, const QString& text);

    TForm1& form_;
    MeterController& meters_;
    SharedState& state_;
    TunerDevice& tuner_;
    Clock& clock_;
    Links links_;
    int32_t lastEdit24Khz_ = 11034000, lastEdit27Khz_ = 9999;  // the last numbers the edits held
};
