// The stream filter end to end through the C interface: the locked carrier's transport stream
// with the scenario's services, the selected input stream of a multistream carrier, no
// callback after DelFilter.
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SkyTestSupport.h"
#include "TsCaptureCheck.h"

using namespace skytest;

namespace {

// The capture buffer is filled by the filter callback while the test sleeps and polls, so gCapture
// is touched only under gCaptureMutex; gCallbacks is atomic because it is read after DelFilter
// without the lock.
std::mutex gCaptureMutex;
std::vector<uint8_t> gCapture;
std::atomic<int64_t> gCallbacks{0};

void onStream(const uint8_t* data, int32_t size) {
    {
        std::lock_guard lock(gCaptureMutex);
        // The capture stops growing at 60000 packets, but every callback is still counted, which
        // the check after DelFilter relies on.
        if (gCapture.size() < 188 * 60000) gCapture.insert(gCapture.end(), data, data + size);
    }
    ++gCallbacks;
}

// Service names of the SDT (actual) sections found in a capture.
std::set<std::string> sdtServiceNames(const std::vector<uint8_t>& ts) {
    std::set<std::string> names;
    std::vector<uint8_t> section;
    bool collecting = false;
    for (size_t off = 0; off + 188 <= ts.size(); off += 188) {
        const uint8_t* p = &ts[off];
        if (((p[1] & 0x1F) << 8 | p[2]) != 0x11) continue;
        size_t start = 4;
        // Adaptation field present: skip its length byte and the field it counts.
        if (p[3] & 0x20) start += 1 + p[4];
        if (start >= 188) continue;
        // A payload unit start begins a new section after the pointer field; any partly collected
        // section is dropped.
        if (p[1] & 0x40) {
            start += 1 + p[start];  // pointer field
            section.clear();
            collecting = true;
        }
        if (!collecting || start >= 188) continue;
        section.insert(section.end(), p + start, p + 188);
        if (section.size() < 3) continue;
        // Three header bytes plus the 12-bit section_length; e.g. section_length 0x0F0 means 243
        // bytes, gathered across packets until complete.
        const size_t length = 3 + ((section[1] & 0x0F) << 8 | section[2]);
        if (section.size() < length) continue;
        collecting = false;
        if (section[0] != 0x42) continue;
        // Services start after the 11-byte SDT header and end before the 4-byte CRC; each entry
        // has 5 fixed bytes, the last 12 bits giving its descriptor loop length.
        for (size_t i = 11; i + 5 <= length - 4;) {  // service loop
            const size_t loop = (section[i + 3] & 0x0F) << 8 | section[i + 4];
            for (size_t d = i + 5; d + 2 <= i + 5 + loop;) {
                const uint8_t tag = section[d], len = section[d + 1];
                // Service descriptor: service type, provider name length and bytes, then the
                // service name length and bytes, so the name starts at d + 5 + provider.
                if (tag == 0x48) {
                    const size_t provider = section[d + 3];
                    const size_t nameLength = section[d + 4 + provider];
                    names.insert(std::string(section.begin() + long(d + 5 + provider),
                                             section.begin() + long(d + 5 + provider + nameLength)));
                }
                d += 2 + len;
            }
            i += 5 + loop;
        }
    }
    return names;
}

std::vector<uint8_t> captureFromLockedCarrier(int32_t seenKhz, int32_t pol, size_t packets) {
    {
        std::lock_guard lock(gCaptureMutex);
        gCapture.clear();
    }
    SignalInfoRec r{};
    EXPECT_NE(BLScan(seenKhz, 5000, pol, kLo1, kLo2, kSwitch, 1000000, &r), 0);
    EXPECT_NE(r.Locked, 0);
    int32_t handle = 0;
    EXPECT_NE(SetFilter(8192, &onStream, 2, 1, &handle), 0);
    // Polls at most 2000 x 5 ms = 10 s; on timeout it returns whatever arrived and the caller's
    // size assertion fails.
    for (int i = 0; i < 2000; ++i) {
        {
            std::lock_guard lock(gCaptureMutex);
            if (gCapture.size() >= packets * 188) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(DelFilter(handle), 0);
    // A count unchanged over 50 ms after DelFilter shows no callback is still delivered; a second
    // DelFilter on the same handle must fail.
    const int64_t after = gCallbacks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(gCallbacks.load(), after) << "callback after DelFilter";
    EXPECT_EQ(DelFilter(handle), 0);  // gone
    std::lock_guard lock(gCaptureMutex);
    return gCapture;
}

TEST(StreamFilter, LockedCarrierDeliversAValidStreamWithTheScenarioServices) {
    loadSky();
    // 10969200 kHz is T2 (10971000) less kLo1ErrorKhz (1800), on probe 1.
    const std::vector<uint8_t> ts = captureFromLockedCarrier(10969200, 1, 40000);
    ASSERT_GE(ts.size(), 40000u * 188);
    tscheck::CaptureCheck check({0x00, 0x11}, {});
    check.feed(ts.data(), ts.size());
    EXPECT_EQ(check.syncErrors, 0u);
    EXPECT_EQ(check.continuityErrors, 0u);
    EXPECT_EQ(check.crcErrors, 0u);
    EXPECT_EQ(sdtServiceNames(ts), (std::set<std::string>{"News 24", "Sport 1", "Music"}));
}

TEST(StreamFilter, MultistreamCarrierCarriesTheSelectedInputStream) {
    loadSky();
    // T3, seen at 11425200 kHz, has PLS=gold:8 and input streams 1, 2 and 5; for streams 2 and 5
    // every service name must carry the stream number in parentheses.
    ASSERT_NE(PLSSel(1, 8), 0);
    for (uint8_t stream : {2, 5}) {
        ASSERT_NE(MISSel(-1, stream, 255), 0);
        const std::set<std::string> names = sdtServiceNames(captureFromLockedCarrier(11425200, 0, 40000));
        ASSERT_FALSE(names.empty());
        for (const std::string& n : names)
            EXPECT_NE(n.find("(" + std::to_string(stream) + ")"), std::string::npos) << n;
    }
}

TEST(StreamFilter, NoFilterWithoutLockOrForASinglePid) {
    loadSky();
    int32_t handle = 0;
    ASSERT_NE(SetChannelExEx(11600000, 27500000, 0, 0, kLo1, kLo2, kSwitch, 0, 0, 0, 0), 0);  // empty band
    // Without a lock SetFilter fails; after locking T2 it still fails for the single PID 0x11 and
    // for a null callback.
    EXPECT_EQ(SetFilter(8192, &onStream, 2, 1, &handle), 0);
    SignalInfoRec r{};
    ASSERT_NE(BLScan(10969200, 5000, 1, kLo1, kLo2, kSwitch, 1000000, &r), 0);
    ASSERT_NE(r.Locked, 0);
    EXPECT_EQ(SetFilter(0x11, &onStream, 2, 1, &handle), 0);
    EXPECT_EQ(SetFilter(8192, nullptr, 2, 1, &handle), 0);
}

}  // namespace
