// The transport-stream area as windows tests without a stream see it: nothing runs, nothing records.
#pragma once

#include "stream/StreamOperations.h"

struct NoStream final : StreamOperations {
    void stopStream() override {}
    void stopStreamAndRelay() override {}
    void recordStream() override {}
    bool recording() const override { return false; }
    void makeReport() override {}
    void listProgrammes() override {}
    void showContent() override {}
    void endSupervision() override {}
};
