#pragma once

#include <QFont>
#include <QImage>
#include <QPolygon>
#include <QRect>
#include <QRegion>
#include <QStaticText>
#include <QString>

#include <map>
#include <vector>

class QPainter;

namespace tovin {

class SignalAnalysis;

// Draws the signal view: the oscilloscope above, the spectrum below it and the level meter at the
// right, both channels in the same panels (left green, right orange, one pair of bars each), with
// German labels (SignalViewLayout places them).
//
// What does not move (panels, grids, labels) is drawn once into a picture of its own, the ground.
// Each new picture is taken in whole pixels and compared with the one on the screen; only the
// parts that moved are drawn again, and of those only the strips the old and the new traces pass
// through are given their ground back before the new traces go on: the screen holds the rest.
class SignalViewPainter {
public:
    // The picture of `analysis` now in `area`. `sounding` false: the output is silent, which the
    // view says. Returns the rectangle to draw again (empty when nothing moved by a pixel, the
    // whole area when the ground changed).
    QRect take(const QRect& area, const SignalAnalysis& analysis, bool sounding);
    // Draws the picture last taken. `dirty` exactly the rectangle take() asked for: only what moved
    // is drawn; anything else (the window exposed, resized): all of it within `dirty`.
    void paint(QPainter& p, const QRegion& dirty);
    // The size of the picture last taken.
    QSize size() const { return m_key.size; }

private:
    struct Key {
        QSize size;
        int rate = 0;
        double scopeMs = 0;
        int channels = 0;
        bool operator==(const Key&) const = default;
    };
    struct Bar {
        QRect rms;      // empty: below the meter's floor
        int peakY = -1; // -1: below the meter's floor
        bool over = false;
        QString peakText, rmsText;
        bool operator==(const Bar&) const = default;
    };
    struct Picture {
        bool sounding = false;
        bool triggered = false;
        std::vector<QPolygon> scope, spectrum;
        std::vector<Bar> bars;
    };
    enum Part { Scope = 1, Spectrum = 2, Meter = 4 };

    void drawGround(const SignalAnalysis& analysis);
    void drawGrids(QPainter& p) const;
    // Where each part of the picture is drawn; everything else is ground.
    QRect scopePart() const;
    QRect spectrumPart() const;
    QRect meterPart() const;
    // Gives the ground back along the traces of the picture on the screen and of the next one.
    void restoreAlong(QPainter& p, const QRect& part, const std::vector<QPolygon>& shown,
                      const std::vector<QPolygon>& next) const;
    void drawScope(QPainter& p);
    void drawSpectrum(QPainter& p);
    void drawMeter(QPainter& p);
    void write(QPainter& p, const QRect& box, int flags, const QString& text);
    const QStaticText& staticText(const QString& text);

    Key m_key;
    QImage m_ground;
    QFont m_font;
    QRect m_scopePanel, m_spectrumPanel, m_meterPanel;
    QRect m_triggerBox;                // "(getriggert)" beside the scope's title
    std::vector<int> m_frequencyMarks; // where the spectrum's grid has its frequencies
    Picture m_shown;                   // on the screen
    bool m_shownValid = false;         // false: the screen holds no picture of this ground
    Picture m_next;                    // taken, to be drawn
    int m_changed = 0;                 // the parts of m_next that differ from m_shown
    QRect m_asked;                     // the rectangle take() asked to be drawn
    std::map<QString, QStaticText> m_texts;
};

} // namespace tovin
