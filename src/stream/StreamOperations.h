// What other areas may ask of the transport-stream area (its controller implements it; the program
// hands it to the windows whose commands need it).
#pragma once

class StreamOperations {
public:
    virtual ~StreamOperations() = default;
    // "Stop Stream": the recording closes, the players and the analysers on the stream end.
    virtual void stopStream() = 0;
    // The relay and its filter end at once as well (before the tuner moves), the stream's labels cleared.
    virtual void stopStreamAndRelay() = 0;
    virtual void recordStream() = 0;       // "Set Filters": TS.ts recorded, the relay started
    virtual bool recording() const = 0;    // TS.ts is being written
    virtual void makeReport() = 0;         // "Get  PSI": the PSI/SI report of TS.ts
    virtual void listProgrammes() = 0;     // "Get  SID": the programme lists from the report
    virtual void showContent() = 0;        // "View Content": the report in the spectrum window
    // The tuner is about to move (Get Lock): the relay's supervision (Timer5) and a preview's wait
    // (Timer6) end.
    virtual void endSupervision() = 0;
};
