// The Linux DVB library's back-end: one frontend driver behind the C entry points (StreamReader.cpp).
#include "LinuxDvbTuner.h"

TunerBackend& tunerBackend() {
    static LinuxDvbTuner tuner;
    return tuner;
}
