// The program's pictures (spectra, lists, reports, beam patterns, screenshots) are JPEG files.
#pragma once

#include <QImage>
#include <QString>

// Saves `image` as JPEG at the writer's default quality through a temporary file renamed into place
// (saveFileAtomically), creating missing folders. False with `error` (when given: "Cannot write
// file ..." and the reason) on failure; the old picture then stays.
bool saveJpeg(const QImage& image, const QString& path, QString* error);
