// The found-carrier table of the blind scan: one row per carrier found, rows numbered 1 .. kRows
// (entry 0 is never a carrier), parallel arrays under their given names, and the counters.
// Rows are only appended by the scan; the list writer marks them and may drop near-duplicates. The
// table also keeps the list built from it by the last save (for the list picture).
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "StreamReaderApi.h"

struct FoundCarrierTable {
private:
    std::array<int32_t, 3> own_{};  // counters of a table that has its own (declared first: bound below)

public:
    static constexpr int kRows = 200;

    // A table with counters of its own (the shared state's table, tests, scratch tables).
    FoundCarrierTable() : TransponderCount(own_[0]), FoundCountV(own_[1]), FoundCountH(own_[2]) {}
    // A table whose counters are variables held elsewhere, so that every user of them sees one count.
    FoundCarrierTable(int32_t& count, int32_t& countV, int32_t& countH)
        : TransponderCount(count), FoundCountV(countV), FoundCountH(countH) {}
    // Copies rows and counter values, never where the counters live.
    FoundCarrierTable& operator=(const FoundCarrierTable& other);
    FoundCarrierTable(const FoundCarrierTable&) = delete;

    std::array<int32_t, kRows + 1> FoundFreq{};      // carrier frequency, 100 kHz units (RF MHz x 10)
    std::array<int16_t, kRows + 1> FoundMark{};      // work mark of the list writer, 0 for a new row
    std::array<float, kRows + 1> FoundMargin{};      // link margin, dB (SNR - required Es/N0, >= 0 from the scan)
    std::array<QString, kRows + 1> FoundMode{};      // "ACM", "CCM" or "VCM", optionally + "c"
    std::array<SignalInfoRec, kRows + 1> FoundInfo{}; // library record; SymbolRate rounded, CarrierWidthKhz
                                                      // the occupied band (kHz), LevelDbm the quality code
    std::array<QString, kRows + 1> FoundLabel{};     // label text drawn at the carrier

    int32_t& TransponderCount;  // rows in use
    int32_t& FoundCountV;       // rows found with vertical polarization
    int32_t& FoundCountH;       // rows found with horizontal polarization

    // The list of the last save
    int32_t ListCount = 0;          // its rows
    std::vector<int32_t> SnrChange; // per row: 987 new, else SNR change in 0.1 dB
    QStringList listLines;          // the list file's lines
    int32_t listMatches = 1;        // rows with a counterpart in the previous list

    bool isFull() const { return TransponderCount >= kRows; }

    // Appends a row and counts it on `paintPol` (1 V, otherwise H). Returns the new row number, or 0
    // when the table is full (nothing is written then).
    int append(int paintPol, int32_t freq100Khz, float margin, const QString& mode, const SignalInfoRec& info);
    // The row of a carrier already in the table: same polarization (`paintPol`, 1 V, otherwise H),
    // counted rows only, closer than half `occupiedKhz` (isSameCarrier). 0 when there is none.
    int rowOfCarrier(int paintPol, int32_t freq100Khz, int32_t occupiedKhz) const;
    // A carrier found again (a second scan of the same polarization) updates its row; a new one is
    // appended. Returns the row number, 0 when the table is full.
    int record(int paintPol, int32_t freq100Khz, float margin, const QString& mode, const SignalInfoRec& info);

    // Empties the table and forgets its list: counters to 0, every row and the list of the last save
    // back to their initial values. Every command that starts the table anew calls it.
    void reset();
    // Lowers the count of the row's own polarization (its record's PolCode, non-zero = V).
    void countOff(int row);

private:
    // Writes a row's values (a new or an updated carrier), unmarked and without label.
    void setRow(int n, int32_t freq100Khz, float margin, const QString& mode, const SignalInfoRec& info);
};

// Two frequencies (100 kHz units) of one polarization belong to one carrier when they lie closer than
// half its occupied band (kHz), at least 100 kHz apart to count as two.
bool isSameCarrier(double freqA100Khz, double freqB100Khz, int32_t occupiedKhz);

// One line per row for automation:
// "FOUND <row> <MHz .1> <H|V> <SR kS/s> <FEC> <modulation> <standard> <SNR .1> <margin .1> <mode> <quality>"
// with the code texts trimmed of blanks and "?" for an unknown code.
QStringList foundTableDump(const FoundCarrierTable& table);
