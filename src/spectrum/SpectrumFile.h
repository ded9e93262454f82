// Keeping a spectrum: the ".rfs" text file (both polarizations, 211 lines), the graphic spectrum (JPG
// of the spectrum window with a heading strip), their names under Satellites/<SatFolder>/Spectrums/,
// and the standard spectrum ("Standard", "Calibr").
#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

#include "spectrum/SpectrumArrays.h"

constexpr int kRfsLines = 211;
constexpr int kRfsHeaderLines = 11;
constexpr int kRfsSampleLines = 200;
constexpr int kRfsValuesPerLine = 25;
// The most of a file a load reads: a file of ours is about 38 KB (211 lines of at most 178 bytes and
// the caption lines); a much larger file is no spectrum and is not taken into memory whole.
constexpr qint64 kRfsMaxBytes = 256 * 1024;

// The texts of the file's head: caption, antenna line and the nine edits of lines 3..11.
struct RfsHeader {
    QString Caption;  // the spectrum window's Edit1
    QString Antenna;  // antenna and LNB description (Edit18)
    // Lines 3..11 (Edit25, Edit13, Edit14, Edit26, Edit9, Edit10, Edit11, Edit6, Edit19): band edges and
    // registration range in MHz, LO1 and LO2 as entered, switch in MHz, noise level in dBm, scale.
    QString BandMinMhz, RegStartMhz, RegStopMhz, BandMaxMhz, Lo1, Lo2, FswapMhz, NoiseDbm, Scale;
};

// One value field: the first 6 characters of the value in fixed notation with 3 decimals and at least
// 7 characters (-52.123 -> "-52.12", 5.5 -> "  5.50", -100.5 -> "-100.5").
QString rfsValueField(float value);
// A sample line: a blank, then each of the 25 values as its field followed by a blank (176 characters).
QString rfsSampleLine(const float* values);
// The 211 lines of a file for the arrays' SpecPol (elements 1..5000).
QStringList rfsLines(const RfsHeader& header, const SpecArray& specPol);
// Writes the file (windows-1251, CR LF) through a temporary file; false and `error` on failure.
bool writeRfsFile(const QString& path, const RfsHeader& header, const SpecArray& specPol, QString* error);

// What a load found. A short or damaged file loads what it can; the rest keeps its old value.
struct RfsLoadReport {
    bool Opened = false;
    QString Error;          // the system's message when the file could not be read
    int LinesRead = 0;
    int ValuesRead = 0;     // of 5000
    int BadFields = 0;      // fields present but not numbers
    bool Cut = false;       // the file went on after the 211 lines (or kRfsMaxBytes): the rest was not read
    bool complete() const { return Opened && LinesRead >= kRfsLines && ValuesRead == 5000 && BadFields == 0; }
};

// Parses the lines of a file: header fields from lines 3..11 (characters 8..15), SpecView[1..5000]
// from the sample lines, SpecView[0] := SpecView[1]. Fields that are missing or not numbers leave the
// value as it was.
RfsLoadReport parseRfsLines(const QStringList& lines, RfsHeader& header, SpecArray& specView);
RfsLoadReport readRfsFile(const QString& path, RfsHeader& header, SpecArray& specView);
// Status text after a load: "Loaded " + caption, with a note when the file was incomplete.
QString rfsLoadStatus(const RfsLoadReport& report, const QString& caption);

// "Load" tail (also on Cancel): SpecPol and SpecAlt := SpecView for every element.
void applyLoadedSpectrum(SpectrumArrays& arrays);
// "Standard": SpecStd := SpecView for every element.
void takeStandard(SpectrumArrays& arrays);
// The standard from the settings file's rows (element 0 copies element 1), and back.
void setStandardFromSettings(SpectrumArrays& arrays, const std::vector<float>& reference);
std::vector<float> standardForSettings(const SpectrumArrays& arrays);
// Start-up: every array at the noise level, then the standard from the settings rows.
void loadStandardAtStart(SpectrumArrays& arrays, float noiseLevelDbm, const std::vector<float>& reference);
// First tick of the start-up timer: the window first shows the standard (SpecView, SpecAlt := SpecStd).
void showStandard(SpectrumArrays& arrays);

// File names.
QString spectrumsFolder(const QString& programDir, const QString& satFolder);   // ends with "/"
QString spectrumBaseName(const QString& satDateTag, const QDateTime& now);     // tag + "hhnn"
QString rfsFileName(const QString& baseName);
QString pictureFileName(const QString& baseName, const QString& startMhz, const QString& stopMhz, bool showV,
                        bool showH);
// The picture is written as the chosen name with its extension replaced by ".jpg" (appended when the
// name has none).
QString withJpgExtension(const QString& chosenPath);

// What the graphic spectrum writes around the window's picture.
struct PictureInfo {
    int32_t ClientWidth = 1462, ClientHeight = 599;  // of the spectrum window
    int32_t WindowWidth = 1462;                      // the window's outer width
    QString InfoText;            // blind-scan terms, or the HR line
    int64_t RegistrationMs = 0;  // "  T= <s> s"
    QString DeviceName, VersionText;
    bool HasCarriers = false;    // the three legends
    int32_t SatPosition = 130;
    QString SatName;             // Edit2
    QString Latitude, Longitude; // Edit3, Edit7
    QString Antenna;             // Edit18
    QImage Badge, SiteBadge;     // the window's two small pictures Image3, Image4 (may be null)
    QDateTime Now;
};

// The heading of the picture: orbital position and, for a window wider than 799 pixels, the name.
QString pictureHeading(int32_t satPosition, const QString& satName, int32_t windowWidth);
// The picture: the window's picture (Image1) cut to the client size (overlay drawn over it when given),
// the info strips, the white margin with date and time, heading, site text, light-blue rules and the two frames.
QImage composeSpectrumPicture(const QImage& window, const QImage* overlay, const PlotState& plot,
                              const PictureInfo& info);
