#pragma once

#include "StereoOptions.h"

#include <QGroupBox>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

namespace tovin {

// The per-ear part of the sound options dialog: a checkable group box "Stereo" (checked: two
// channels) with the ear that hears the tone, the right channel's polarity and the beat. It only
// shows and returns an options value; whoever holds the dialog applies it.
class StereoOptionsBox : public QGroupBox {
    Q_OBJECT
public:
    explicit StereoOptionsBox(QWidget* parent = nullptr);

    void setOptions(const StereoOptions& options);
    StereoOptions options() const;

    // Says why the right ear of the tone on screen cannot play with the options shown (empty when
    // it can): the beat field is then marked as a frequency field outside the range is, and
    // checked again whenever the options shown change.
    void setRightEarCheck(std::function<QString(const StereoOptions&)> check);

    QComboBox* routeList() const { return m_route; }
    QCheckBox* invertBox() const { return m_invert; }
    QDoubleSpinBox* beatBox() const { return m_beat; }

private:
    void checkRightEar();

    std::function<QString(const StereoOptions&)> m_rightEarCheck;
    QString m_beatDescription; // the beat field's own, while it is marked
    QComboBox* m_route;
    QCheckBox* m_invert;
    QDoubleSpinBox* m_beat;
};

} // namespace tovin
