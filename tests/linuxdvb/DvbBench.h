// The Linux DVB back-end on the fake DVB core, and the simulator on the same scenario, for the
// back-end's tests.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "../streamreader/SkyTestSupport.h"
#include "FakeDvbCore.h"
#include "LinuxDvbTuner.h"

namespace dvbtest {

inline Scenario scenario(const skytest::SkyOptions& o = {}) {
    std::istringstream in(skytest::skyText(o));
    std::ostringstream err;
    Scenario sc = parseScenario(in, "test sky", err);
    EXPECT_EQ(err.str(), "");
    return sc;
}

// One device log per test and process: ctest runs the tests of this folder side by side, and a
// test that reads the log back must not see another test's devices.
inline std::string logPath() {
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + "linuxdvb_" + (t ? t->name() : "bench") + "_" + std::to_string(::getpid()) +
           "_StreamReader.log";
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A driver profile of the fake by name (the test fails on an unknown name).
inline FakeDvbCore::FrontendTraits profile(const std::string& name) {
    FakeDvbCore::FrontendTraits traits;
    EXPECT_TRUE(FakeDvbCore::FrontendTraits::profile(name, traits)) << name;
    return traits;
}

// One frontend (adapter 0, frontend 0) on the fake, and the back-end started on it.
struct Bench {
    explicit Bench(const Scenario& sc, FakeDvbCore::FrontendTraits traits = {}) : core(sc), tuner(core.seam()) {
        core.addFrontend(0, 0, traits);
    }
    bool start() { return tuner.checkForDvb(logPath().c_str()) == 1 && tuner.startDevice(0) != 0; }
    bool diseqc(std::initializer_list<uint8_t> bytes) {
        const std::vector<uint8_t> m(bytes);
        return tuner.sendDiseqc(m.data(), int32_t(m.size())) != 0;
    }
    FakeDvbCore core;
    LinuxDvbTuner tuner;
};

// A stream callback's capture; one per side, as callbacks are plain functions.
struct Capture {
    std::mutex mutex;
    std::vector<uint8_t> bytes;
    std::vector<int32_t> chunkSizes;
    std::atomic<int64_t> callbacks{0};
    void add(const uint8_t* data, int32_t size) {
        {
            std::lock_guard lock(mutex);
            if (bytes.size() < 188 * 20000) bytes.insert(bytes.end(), data, data + size);
            chunkSizes.push_back(size);
        }
        ++callbacks;
    }
    // Waits (real time, generously) until at least n callbacks came.
    bool waitFor(int64_t n) {
        for (int i = 0; i < 2000 && callbacks.load() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return callbacks.load() >= n;
    }
    void clear() {
        std::lock_guard lock(mutex);
        bytes.clear();
        chunkSizes.clear();
        callbacks = 0;
    }
};

// PIDs seen in whole packets that all start with the sync byte; empty when one does not.
inline std::vector<int> packetPids(const std::vector<uint8_t>& ts) {
    std::vector<int> pids;
    if (ts.size() % 188 != 0) return {};
    for (size_t at = 0; at < ts.size(); at += 188) {
        if (ts[at] != 0x47) return {};
        pids.push_back((ts[at + 1] & 0x1F) << 8 | ts[at + 2]);
    }
    return pids;
}

}  // namespace dvbtest
