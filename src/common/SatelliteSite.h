// The satellite in use and its files: one group of the shared state.
#pragma once

#include <QString>
#include <cstdint>

// Written by the tables area (the position file and the transponder list it loads) and the settings
// at start-up; the spectrum window's satellite list picks one too.
struct SatelliteSite {
    int32_t SatPosition = 0;        // tenths of a degree; above 1800 west (3600 - value)
    QString SatCode, SatName;
    QString SatFolder;              // e.g. "13°0E"
    QString SatTag, SatDateTag;     // file-name prefixes
    QString SatIniPath, TransponderListPath;
    int32_t PositionFileCount = 0;  // transponders the satellite's position file lists

    // The values automation's `print STATE.NAME` shows, by their names: visit(name, value) for each.
    template <class Visit>
    void visitStateFields(Visit&& visit) const {
        visit("SatPosition", SatPosition), visit("SatCode", SatCode), visit("SatName", SatName);
        visit("SatFolder", SatFolder), visit("SatTag", SatTag), visit("SatDateTag", SatDateTag);
        visit("SatIniPath", SatIniPath), visit("TransponderListPath", TransponderListPath);
        visit("PositionFileCount", PositionFileCount);
    }
};
