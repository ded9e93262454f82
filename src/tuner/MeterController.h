// The meters of the main window (level and RF bars, their tick Timer3) and the SNR board window
// (TForm3, its tick Timer2) with its spoken value.
//
// Controls and their handlers:
//   main window (TForm1)
//     Timer3                           Timer3Timer (the meters' tick, 500 ms)
//     CheckBox50 "Show    "            CheckBox50Click
//     Shape23 (the level bar)          Shape23MouseDown (opens / closes the board)
//     Shape25 (the level maximum)      Shape25MouseDown
//     Shape26 (the RF maximum)         Shape26MouseDown
//     Button36 "SNR"                   Button36Click
//     Timer2                           Timer2Timer (the board's tick, 1 s)
//     Edit6 (noise level, dBm)         Edit6Change
//     Edit19 (RF scale)                Edit19Change
//     CheckBox28 "Eng", CheckBox27 "Rus"  read by the board's voice
//     the "Windows" menu's SNR board   showSnrBoard (opens it with its tick running)
//   SNR board (TForm3)
//     resizing                         layoutBoard (the board's FormResize)
//     closing                          its tick stops
//
// Other areas reach the meters through MeterOperations (tuner/TuningOperations.h).
#pragma once

#include <QObject>
#include <memory>

#include "tuner/Meters.h"
#include "tuner/TuningOperations.h"

class Clock;
class TForm1;
class TForm3;
class TunerDevice;
class VoicePlayer;
struct SharedState;

class MeterController : public QObject, public MeterOperations {
    Q_OBJECT
public:
    // `board` may be null (a window test without it); `voice` null: the system's sound output, made at
    // the first spoken value. Connects the controls.
    MeterController(TForm1& form, TForm3* board, SharedState& state, TunerDevice& tuner, Clock& clock,
                    VoicePlayer* voice = nullptr);
    ~MeterController() override;

    void Timer3Timer();       // the meters' tick
    void CheckBox50Click();   // "Show    "
    void Shape23MouseDown();  // the level bar: the board opens or closes
    void Shape25MouseDown();  // the level maximum: reset
    void Shape26MouseDown();  // the RF maximum: reset
    void Button36Click();     // "SNR": the board opens or closes
    void Timer2Timer();       // the board's tick
    void Edit6Change();       // noise level, dBm
    void Edit19Change();      // RF scale
    void layoutBoard();       // the board's FormResize

    // Named operations for the other areas (MeterOperations) and for the tuning controller.
    Running pauseMeters() override;
    void resumeMeters(const Running& before) override;
    void stopMeters() override;
    void runMeters() override;
    void stopMeterTick() override;
    // "Set Channel": the meters' maxima and texts start again (before the tuning) ...
    void resetForTuning();
    // ... and after it the meters read at once and tick every 500 ms.
    void startAfterTuning();
    // The "Windows" menu: a hidden board opens with its tick running.
    void showSnrBoard();

Q_SIGNALS:
    // A meter tick has read the signal: RF level (dBm, before the meter's cap), SNR (dB), BER.
    void metersRead(double levelDbm, float snrDb, float ber);

private:
    void connectControls();
    void showBoardReading(float snrDb, double averageDbm);
    void speakBoardValue(float snrDb);

    TForm1& form_;
    TForm3* board_;
    SharedState& state_;
    TunerDevice& tuner_;
    Clock& clock_;
    VoicePlayer* voice_;
    std::unique_ptr<VoicePlayer> ownVoice_;  // the system's sound output, made at first use
    RfAverageWindow boardWindow_;            // the board's last 64 RF readings
    bool speaking_ = false;                  // a value is being spoken
};
