// Satellite transponder tables (Positions/<code>.INI and any table the user opens): the fixed-column
// cutting of a [DVB] line, the rows of the transponder list and what a picked row puts into the tuning
// controls. Pure functions over an IniFile; the window code applies the results.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class IniFile;

// One transponder of a satellite's table: six text fields as cut from the table line.
struct TransponderRow {
    QString Frik, Pol, SR, FES, Modul, SNR;
};

constexpr int kTransponderListRows = 201;  // ComboBox4: header row 0 + rows 1..200
constexpr int kTransponderTableMaxRead = 199;  // a table with more than 200 lines lists 199 of them

// Cuts one [DVB] line into its six fields by character position. The positions shift one to the left
// for each four-digit number met (a C-band frequency "3840," or a symbol rate "7200,"), which is then
// written right-aligned (" 3840").
TransponderRow cutTransponderLine(const QString& line);

// The list text of a row: the first 30 characters of Frik, Pol, SR, FES and Modul separated by blanks
// (padded), then SNR.
QString transponderListText(const TransponderRow& row);

// Everything the table reader takes out of a table file.
struct TransponderTable {
    bool codeIsNumber = true;  // false: the SATTYPE code is no number and nothing below is valid
    QString SatCode, SatName;
    int32_t SatPosition = 0;
    int32_t count = 0;                   // [DVB] 0 as read; 0 when missing, the rows there are when fewer
    QString note;                        // what the status line adds: no count, a table cut short or long
    std::vector<TransponderRow> rows;    // rows[0] empty, rows[i] = line i (at most 199)
    QStringList listRows;                // ComboBox4 rows 0..200
    QString update0, update1, update2;   // [UPDATE] 0..2, kept for the exports
    bool hasFirstRow = false;            // the values below come from row 1
    int32_t firstFreqKhz = 12090000;     // integer of row 1's Frik x 1000
    int firstPolarizationItem = 0;       // ComboBox1 item of row 1 ("V"/"v" -> 1)
};

// Reads a table (ReadIniFile). `currentSatName` and `currentSatCode` are the defaults for missing keys.
TransponderTable readTransponderTable(const IniFile& ini, const QString& currentSatName,
                                      const QString& currentSatCode);

// The captions and texts the reader writes, from the read table and the site edits.
struct TransponderTableTexts {
    QString positionPrefix;     // folder name + "_", e.g. "13°0E_" (SatTag)
    QString spectrumCaption;    // spectrum window's caption line
    QString mainCaption;        // "   Position 13°0E_  <name>"
    QString statusLine;
};
TransponderTableTexts transponderTableTexts(const TransponderTable& table, const QString& latitudeText,
                                            const QString& longitudeText);

// The position file loaded when the code in Edit1 changes (Edit1Change).
struct PositionFile {
    QString satName;            // satellite name for Edit2 (empty when the file names none)
    QString satCode;            // code from the file for Edit1 (the current code when missing)
    int32_t SatPosition = 315;  // integer of the code, 315 when no number
    int32_t count = 0;          // rows listed: [DVB] 0, less when the table ends early, at most 200
    QStringList listRows;       // the new ComboBox4 rows 0..200: "<count>  transponders", the raw [DVB] lines
    QString statusLine;         // name and count, with a note when the table is missing, cut short or long
};
// `fileName` names the file in the status line. A missing file or one without a table, a table without
// a count, or one whose rows end before its count lists what it holds and says so; nothing of the
// previous satellite stays.
PositionFile readPositionFile(const IniFile& ini, const QString& currentCode, const QString& fileName);

// What a click on a list row loads into the tuning controls (ComboBox4Click). Nothing is tuned.
struct TransponderPick {
    int32_t freqMhz = 12073;
    int32_t freqKhz = 12073000;
    int polarizationItem = 0;  // 1 for V/R
    QString polarizationLetter;
    int32_t symbolRateKs = 27500;
    QString statusLine;
};
// Accepts both the reader's list rows ("11034 H 27500 34 ...") and raw table lines as the position
// file puts them into the list ("3840,V,27500,..."), using the same column rule as the reader.
TransponderPick pickTransponderRow(const QString& rowText);
