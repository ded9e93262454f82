// Texts built at start-up and by the folder, tag and device-list code.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/PlaceText.h"

// The part of `text` after the first `start`, cut before the first `stop` in that remainder. Without
// `start` in the text the remainder is the whole text; without `stop` in it nothing is cut. An empty
// `start` or `stop` counts as not found.
QString TextBetween(const QString& start, const QString& text, const QString& stop);

// Satellite folder name: the position text ("13°0E").
QString satFolderName(int32_t satPosition);

// Date part of SatDateTag: two-digit year, month, day ("261212").
QString dateTagYymmdd(const QDate& date);

// SatDateTag: folder name + "_" + yymmdd.
QString satDateTag(int32_t satPosition, const QDate& date);

// FreqTag: (kHz + 500) div 1000 followed by "_H" for polarization item 0, "_V" otherwise.
QString freqTag(int32_t transponderFreqKhz, int polarizationItem);

// The device list written by the tuner library: groups of four lines "Device <n>", "Name:<name>", ...
struct DeviceLogResult {
    QStringList rows;                               // ListBox1 rows 0..n+1 (row 0 and rows up to 5 blank)
    std::vector<std::pair<int32_t, QString>> devices;  // device number -> name, in parse order (from the end)
    bool found = false;                             // at least one group was parsed
    int32_t DeviceIndex = 0;                        // number of the group nearest the start of the log
    QString DeviceName;                             // its name (the text after "Name:")
};

// Parses the log lines backwards in groups of four from the last line; stops at the first group whose
// first line has no "Device". `previousIndex`/`previousName` stay when no group is found. The row after
// the log reads "                StreamReader  ver." + versionText. Device list item k becomes
// " " + the name of device k.
DeviceLogResult parseDeviceLog(const QStringList& lines, const QString& versionText,
                               int32_t previousIndex = 0, const QString& previousName = QString());

// The status text when the tuner library lists no device: a real card's back-end says that it found
// none; the simulated library's text stays.
QString noDeviceText(bool tunerIsHardware);

// 24 characters "0"/"1", bit 23 first, bit 0 last.
QString capabilityBitString(int32_t caps);

// The capability table of ListBox1: " Table of Capability " + bit string of `headerCaps`, then one line
// per named bit of `caps`: the name when set; otherwise the name after three blanks (eight for MISSEL,
// PLSSEL, MODSEL and MODINV).
QStringList capabilityTableLines(int32_t caps, int32_t headerCaps);
