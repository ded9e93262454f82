// Transponder tables for three receiver programs (DVBDream, AltDVB, SmartDVB), in the INI grammar of
// the satellite tables, built from the rows of a transponder list.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

enum class ReceiverProgram { DVBDream, AltDVB, SmartDVB };

// Folder name below Positions/ ("DVBDream", "AltDVB", "SmartDVB").
QString receiverFolderName(ReceiverProgram program);

struct ExportContext {
    QString satCode, satName;             // Edit1, Edit2
    QString latitudeText, longitudeText;  // SiteLatitude, SiteLongitude
    QString antennaText;                  // Edit18
    QString versionText;
    QString noiseText;                    // Edit6, noise level in dBm (AltDVB's level column)
    QDateTime now;
};

// Lines 1-10 of a table ("[SATTYPE]", "[DVB]", "0=<count>").
QStringList receiverTableHeader(const ExportContext& ctx, int listCount);

// The tail of a row: the part after "F,P,S,C," for the program.
QString receiverRowTail(ReceiverProgram program, const QString& listRow, const ExportContext& ctx);
// "i=F,P,S,C,tail" for list row i (1-based); false with `error` when a cell is not a number.
bool receiverTableLine(ReceiverProgram program, int i, const QString& listRow, const ExportContext& ctx, QString& line,
                       QString* error);

// The whole table for the rows of a list; false with `error` when a row cannot be read.
bool receiverTable(ReceiverProgram program, const QStringList& listRows, const ExportContext& ctx, QStringList& lines,
                   QString* error);

// Writes Positions/<X>/<SatCode>.ini for every program whose folder exists below `programDir`.
// Returns the files written; false with `error` when one cannot be written.
bool writeReceiverTables(const QString& programDir, const QStringList& listRows, const ExportContext& ctx,
                         QStringList& written, QString* error);
