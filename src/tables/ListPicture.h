// The picture of a transponder list: the rows in a fixed 8-pixel column grid, new transponders on a
// green band, SNR changes against the previous list as red (rise) or blue (fall) marks with
// triangles, polarization boxes and the quality of each row as a shade of grey.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

constexpr int kListPictureWidth = 936;
constexpr int kListRowHeight = 14;   // pixels per list row
constexpr int kListCharWidth = 8;    // pixels per list column: column k starts at x = 2 + 8 k

inline int listPictureHeight(int rows) { return kListRowHeight * rows + 115; }
inline int listRowTop(int n) { return kListRowHeight * n + 48; }  // row n = 1 .. N
inline int listColumnX(int column) { return 2 + kListCharWidth * column; }

struct ListPictureInputs {
    int32_t satPosition = 0;
    QString satName;                      // Edit2
    QString antennaText;                  // Edit18
    QString latitudeText, longitudeText;
    int32_t lo1Khz = 0, lo2Khz = 0;
    QColor colorBack = Qt::black, colorNet = Qt::gray, colorGridMinor = Qt::darkGray;
    QImage picture1, picture2, picture3;  // small logos; drawn when present
};

// Draws the picture of the list file `lines` (N + 10 lines) with the SNR changes of its N rows.
QImage paintListPicture(const QStringList& lines, const std::vector<int32_t>& snrChange, int32_t matches,
                        const ListPictureInputs& in);

// Path of the picture: <programDir>/Satellites/<SatFolder>/Transponders/<baseName>.jpg.
QString listPicturePath(const QString& programDir, const QString& satFolder, const QString& baseName);
