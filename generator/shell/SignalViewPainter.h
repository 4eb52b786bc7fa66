#pragma once

#include <QImage>
#include <QRect>

class QPainter;

namespace tovin {

class SignalAnalysis;

// Draws the signal view into `area`: the oscilloscope above, the spectrum below it and the level
// meter at the right, one trace and one pair of bars per channel, with German labels. `sounding`
// false: the output is silent, which the view says.
class SignalViewPainter {
public:
    void paint(QPainter& p, const QRect& area, const SignalAnalysis& analysis, bool sounding);

private:
    struct Key {
        QSize size;
        int rate = 0;
        double scopeMs = 0;
        int channels = 0;
        bool operator==(const Key&) const = default;
    };
    Key m_key;
    QImage m_ground; // what does not move
};

} // namespace tovin
