#pragma once

#include "StereoOptions.h"

#include <QGroupBox>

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

    QComboBox* routeList() const { return m_route; }
    QCheckBox* invertBox() const { return m_invert; }
    QDoubleSpinBox* beatBox() const { return m_beat; }

private:
    QComboBox* m_route;
    QCheckBox* m_invert;
    QDoubleSpinBox* m_beat;
};

} // namespace tovin
