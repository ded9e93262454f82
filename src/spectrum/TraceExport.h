// "Save trace": the visible curve and the hold traces as a CSV text a spreadsheet reads: a first line
// naming the satellite, the polarization, the LNB and the time, a line of column names, then one line
// per registered MHz point: "MHz,dBm,max dBm,min dBm,avg dBm" (a hold trace without a value there
// leaves its cell empty). Numbers with ".".
#pragma once

#include <QDateTime>
#include <QString>
#include <utility>
#include <vector>

#include "spectrum/Markers.h"

struct TraceCsvHeader {
    QString Satellite;    // position and name
    int Polarization = 0; // 0 = H/L, 1 = V/R
    QString Lnb;          // oscillators, e.g. "LO 9750/10600 MHz, switch 11700 MHz"
    QDateTime Time;
};

// `holds`: column name and trace over the same points as `curve` (NaN: no value).
QString traceCsvText(const TraceCsvHeader& header, const Trace& curve, const std::vector<std::pair<QString, Trace>>& holds);
