// The test card: a clip cut into pictures, found by service name, looped by the stream generator
// with running timestamps, and decoded by a real decoder (ffmpeg) across the loop point.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>
#include <set>
#include <string>

#include "TestCard.h"
#include "TestCardClip.h"
#include "TsCaptureCheck.h"
#include "TsGenerator.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes sequenceAndGop(int rateCode = 3) {
    Bytes out;
    testclip::sequenceHeader(out, 352, 288, rateCode);
    testclip::gopHeader(out);
    return out;
}

Bytes pictureOf(int temporalReference, int type, int index) {
    Bytes out;
    testclip::picture(out, temporalReference, type, index, 30);
    return out;
}

std::vector<size_t> startCodes(const Bytes& b, uint8_t code, size_t from = 0, size_t to = SIZE_MAX) {
    std::vector<size_t> at;
    for (size_t i = from; i + 3 < std::min(to, b.size()); ++i)
        if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1 && b[i + 3] == code) at.push_back(i);
    return at;
}

TEST(TestCard, ParseCutsTheClipIntoPicturesAndRejectsWhatCannotLoop) {
    struct Row {
        const char* label;
        Bytes es;
        bool accepted;
        size_t pictures;
        size_t bytes;  // kept bytes
    };
    const Bytes twelve = testclip::clip(12, 4, 50);
    const Bytes three = testclip::clip(3, 3, 20);
    const Row rows[] = {
        {"three GOPs of four pictures", twelve, true, 12, twelve.size()},
        {"sequence end code cut off", join({three, {0x00, 0x00, 0x01, 0xB7}}), true, 3, three.size()},
        {"bytes after the sequence end code ignored", join({three, {0x00, 0x00, 0x01, 0xB7, 0x55, 0x66}}), true, 3,
         three.size()},
        {"a slice before the sequence header", join({{0x00, 0x00, 0x01, 0x01, 0x20}, three}), false, 0, 0},
        {"30 pictures/s", testclip::clip(4, 4, 20, 5), false, 0, 0},
        {"a B picture", join({sequenceAndGop(), pictureOf(0, 1, 0), pictureOf(2, 2, 1), pictureOf(1, 3, 2)}), false, 0, 0},
        {"first picture a P picture", join({sequenceAndGop(), pictureOf(0, 2, 0)}), false, 0, 0},
        {"sequence header without a picture", sequenceAndGop(), false, 0, 0},
        {"sequence header cut short", Bytes{0x00, 0x00, 0x01, 0xB3, 0x16, 0x01}, false, 0, 0},
        {"empty", Bytes{}, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::optional<TestCard> card = TestCard::parse(row.es);
        ASSERT_EQ(card.has_value(), row.accepted);
        if (!card) continue;
        EXPECT_EQ(card->width, 352);
        EXPECT_EQ(card->height, 288);
        ASSERT_EQ(card->units.size(), row.pictures);
        ASSERT_EQ(card->bytes.size(), row.bytes);
        // The pictures tile the clip; each holds one picture, in order, and its slice.
        uint32_t next = 0;
        for (size_t k = 0; k < card->units.size(); ++k) {
            const TestCard::Unit& u = card->units[k];
            EXPECT_EQ(u.offset, next) << "picture " << k;
            next = u.offset + u.size;
            const std::vector<size_t> pictures = startCodes(card->bytes, 0x00, u.offset, next);
            ASSERT_EQ(pictures.size(), 1u) << "picture " << k;
            EXPECT_EQ(card->bytes[next - 1], uint8_t(0x40 + k)) << "picture " << k;
            // A sequence header opens the unit of every GOP's first picture.
            EXPECT_EQ(startCodes(card->bytes, 0xB3, u.offset, next).size(), k % 4 == 0 ? 1u : 0u) << "picture " << k;
            // vbv_delay 0xFFFF: variable
            const size_t p = pictures[0];
            EXPECT_EQ(card->bytes[p + 5] & 0x07, 0x07);
            EXPECT_EQ(card->bytes[p + 6], 0xFF);
            EXPECT_EQ(card->bytes[p + 7] & 0xF8, 0xF8);
        }
        EXPECT_EQ(next, card->bytes.size());
        // Sequence headers: variable bit rate, the largest buffer, the flags after it kept.
        for (size_t s : startCodes(card->bytes, 0xB3)) {
            EXPECT_EQ(card->bytes[s + 8], 0xFF);
            EXPECT_EQ(card->bytes[s + 9], 0xFF);
            EXPECT_EQ(card->bytes[s + 10], 0xFF);
            EXPECT_EQ(card->bytes[s + 11], 0xF8);
            EXPECT_EQ(card->bytes[s + 7], 0x13) << "aspect ratio and picture rate kept";
        }
    }
}

TEST(TestCard, LibraryFindsTheServiceClipElseTheClipForAnyServiceElseNone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + "/cards/";
    ASSERT_TRUE(QDir().mkpath(folder));
    auto write = [](const QString& path, const Bytes& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    };
    write(folder + "news.m1v", testclip::clip(4, 4, 10));
    write(folder + "any.m1v", testclip::clip(8, 4, 10));
    write(folder + "broken.m1v", Bytes{1, 2, 3, 4});
    write(dir.path() + "/outside.m1v", testclip::clip(2, 2, 10));
    write(folder + "index.txt", [] {
        const std::string text = "news.m1v\tNews 24\r\nany.m1v\t*\nbroken.m1v\tBroken\n../outside.m1v\tOutside\n"
                                 "missing.m1v\tMissing\nno tab here\n";
        return Bytes(text.begin(), text.end());
    }());

    TestCardLibrary library(folder.toStdString());
    const std::pair<const char*, size_t> rows[] = {
        {"News 24", 4},  // its own clip
        {"Sport 1", 8},  // not listed: the clip for any service
        {"Broken", 8},   // its clip is no clip
        {"Missing", 8},  // its file is missing
        {"Outside", 8},  // the index names files of its own folder only
        {"news 24", 8},  // names match exactly
    };
    for (const auto& [name, pictures] : rows) {
        SCOPED_TRACE(name);
        const std::shared_ptr<const TestCard> card = library.find(name);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->units.size(), pictures);
    }
    EXPECT_EQ(library.find("News 24"), library.find("News 24")) << "read once, shared";

    TestCardLibrary empty((dir.path() + "/nothing/").toStdString());
    EXPECT_FALSE(empty.find("News 24"));
}

TsCarrierInfo cardCarrier(uint32_t bitRate, std::shared_ptr<const TestCard> card) {
    TsCarrierInfo info;
    info.bitRate = bitRate;
    info.tsid = 3;
    info.services = {{"Card", 11, 0x300, 0x301, 0x302, std::move(card)}, {"Grey", 12, 0x310, 0x311, 0x312}};
    return info;
}

TEST(TsGenerator, TestCardPicturesComeOutInLoopOrderWithRunningPtsAndPaddedToTheShare) {
    auto card = std::make_shared<const TestCard>(*TestCard::parse(testclip::clip(12, 12, 1500)));
    const TsCarrierInfo info = cardCarrier(5000000, card);
    TsGenerator generator(info, 3);
    ASSERT_TRUE(generator.playsCard(0));
    EXPECT_FALSE(generator.playsCard(1));

    tscheck::CaptureCheck check({0x00, 0x300, 0x310}, {0x301, 0x311});
    check.esPids = {0x301};
    const double seconds = 6.0;
    const int packets = int(generator.packetsPerSecond() * seconds);
    std::vector<uint8_t> buf(size_t(packets) * 188);
    generator.generate(buf.data(), packets, 0);
    check.feed(buf.data(), buf.size());
    EXPECT_EQ(check.continuityErrors, 0u);

    // Pictures in the clip's order, round and round, PTS one picture apart across every loop point.
    const std::vector<tscheck::PesStart>& pes = check.pes.at(0x301);
    ASSERT_GE(double(pes.size()), (seconds - 1.0) * 25);
    for (size_t k = 1; k < pes.size(); ++k) ASSERT_EQ(pes[k].pts - pes[k - 1].pts, 3600u) << "PES " << k;
    const Bytes& es = check.es.at(0x301);
    const std::vector<size_t> pictures = startCodes(es, 0x00);
    ASSERT_GE(pictures.size(), pes.size() - 1);
    for (size_t k = 0; k + 1 < pictures.size(); ++k) {
        const size_t slice = pictures[k] + 8;
        ASSERT_EQ(startCodes(es, 0x01, slice, slice + 4).size(), 1u) << "picture " << k;
        EXPECT_EQ(es[slice + 4], uint8_t(0x40 + k % 12)) << "picture " << k;
        EXPECT_EQ(es[slice + 4 + 1499], uint8_t(0x40 + k % 12)) << "picture " << k;
        // Then zero stuffing only, up to the start code of the next picture or of the sequence
        // header that opens the clip again.
        size_t at = slice + 4 + 1500;
        while (at < es.size() && es[at] == 0) ++at;
        ASSERT_LT(at + 1, es.size());
        EXPECT_EQ(es[at], 0x01) << "picture " << k;
        EXPECT_EQ(es[at + 1], (k + 1) % 12 == 0 ? 0xB3 : 0x00) << "picture " << k;
    }
    // The zero padding fills the share: far more bytes a picture than the clip's 1 528.
    EXPECT_GT(double(es.size()) / double(pictures.size()), 3.0 * card->averageBytes());

    // PCR on the card's PID keeps the carrier's rate.
    const auto& pcr = check.pcr.at(0x301);
    ASSERT_GE(pcr.size(), 100u);
    const double rate = double(pcr.back().first - pcr.front().first) * 188 * 8 /
                        (double(pcr.back().second - pcr.front().second) / 27e6);
    EXPECT_NEAR(rate, info.bitRate, info.bitRate * 0.001);
}

TEST(TsGenerator, TestCardTooLargeForTheShareLeavesTheServiceGrey) {
    struct Row {
        const char* label;
        uint32_t bitRate;
        int sliceBytes;
        bool plays;
    };
    const Row rows[] = {
        {"small clip, 5 Mbit/s", 5000000, 1500, true},
        {"small clip, 0.6 Mbit/s", 600000, 300, true},
        {"clip above the share, 0.6 Mbit/s", 600000, 3000, false},
        {"zero bit rate", 0, 10, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto card = std::make_shared<const TestCard>(*TestCard::parse(testclip::clip(12, 12, row.sliceBytes)));
        TsGenerator generator(cardCarrier(row.bitRate, card), 1);
        EXPECT_EQ(generator.playsCard(0), row.plays);
        // Either way the video PID carries 25 pictures a second without a continuity error.
        tscheck::CaptureCheck check({}, {0x301});
        const int packets = int(generator.packetsPerSecond() * 3);
        std::vector<uint8_t> buf(size_t(packets) * 188);
        generator.generate(buf.data(), packets, 0);
        check.feed(buf.data(), buf.size());
        EXPECT_EQ(check.continuityErrors, 0u);
        if (row.bitRate > 0) {
            EXPECT_GE(check.pes[0x301].size(), 50u);
        }
    }
}

// Runs a program to its end; standard output, or nothing when it failed.
struct ToolRun {
    bool ok = false;
    QString out, err;
};
ToolRun run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    ToolRun r;
    r.ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(TestCard, FfmpegDecodesTheBuiltClipLoopedByTheGenerator) {
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    const QString folder = QStringLiteral(SKALVION_PROGRAM_DIR) + "/TestCard/";
    if (ffmpeg.isEmpty() || !QFileInfo::exists(folder + "index.txt")) GTEST_SKIP() << "no ffmpeg, no test card clips";
    TestCardLibrary library(folder.toStdString());
    const std::shared_ptr<const TestCard> card = library.find("A service of no name in the sky");
    ASSERT_TRUE(card);
    const size_t loop = card->units.size();
    EXPECT_EQ(loop, 100u) << "4 s at 25 pictures/s";

    // 10 s of a 6 Mbit/s carrier: the clip plays two and a half times.
    TsCarrierInfo info = cardCarrier(6000000, card);
    TsGenerator generator(info, 5);
    ASSERT_TRUE(generator.playsCard(0));
    QTemporaryDir dir;
    QFile file(dir.path() + "/card.ts");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const int packets = int(generator.packetsPerSecond() * 10);
    std::vector<uint8_t> buf(size_t(packets) * 188);
    generator.generate(buf.data(), packets, 0);
    file.write(reinterpret_cast<const char*>(buf.data()), qint64(buf.size()));
    file.close();

    // One checksum per decoded picture of the card's service.
    const ToolRun r = run(ffmpeg, {"-nostdin", "-v", "error", "-i", file.fileName(), "-map", "0:p:11:v", "-f", "framemd5", "-"});
    ASSERT_TRUE(r.ok) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << "decoder errors: " << r.err.toStdString();
    std::vector<QString> md5;
    for (const QString& line : r.out.split('\n')) {
        const QStringList f = line.split(',');
        if (line.startsWith('#') || f.size() < 6) continue;
        md5.push_back(f[5].trimmed());
    }
    ASSERT_GE(md5.size(), 9 * 25u);
    // A moving picture: every picture of the clip differs from the one before.
    const std::set<QString> distinct(md5.begin(), md5.begin() + long(loop));
    EXPECT_EQ(distinct.size(), loop);
    // Looped: a picture and the one a clip length later are the same, past both loop points.
    for (size_t k = 0; k + loop < md5.size(); ++k) ASSERT_EQ(md5[k], md5[k + loop]) << "picture " << k;
}

}  // namespace
