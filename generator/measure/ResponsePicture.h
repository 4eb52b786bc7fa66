#pragma once

#include "FrequencyResponse.h"

#include <QImage>
#include <QString>

namespace tovin {

// The picture of a measurement: above, the magnitude in dB against the logarithmic frequency
// axis, smoothed as chosen, with H2 and H3 at the level they reach (where they lie in the band);
// below, the impulse response around its peak against time in ms. Painted on a QImage, so it needs
// no display (a graphical application object for the fonts, on the offscreen platform).
QImage responsePicture(const FrequencyResponse& response, Smoothing smoothing, const QString& title,
                       QSize size = QSize(960, 640));

// What the smoothing is called in the picture and the dialog: "ungeglättet", "1/6 Oktave", ...
QString smoothingName(Smoothing smoothing);

// Writes the picture as PNG in place of `path` (replaceFile); false and `error`, a message naming
// the file, when it cannot be written.
bool writeResponsePng(const FrequencyResponse& response, Smoothing smoothing, const QString& title,
                      const QString& path, QString& error);

} // namespace tovin
