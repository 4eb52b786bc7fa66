/*
 * Edits the per-ear sound options as a checkable group and converts them to a StereoOptions value
 * and back. setOptions() fills the controls and options() reads them again; the controls
 * themselves hold the values. Toggling the group, choosing an ear or changing the beat runs the
 * check given by the dialog's holder, and checkRightEar() shows its answer on the beat field.
 */
#include "StereoOptionsBox.h"

#include "FieldMark.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>

#include <cmath>

namespace tovin {

StereoOptionsBox::StereoOptionsBox(QWidget* parent)
    : QGroupBox(QStringLiteral("Stereo (&zwei Kanäle)"), parent), m_route(new QComboBox(this)),
      m_invert(new QCheckBox(QStringLiteral("Rechten Kanal &umpolen"), this)),
      m_beat(new QDoubleSpinBox(this)) {
    setObjectName(QStringLiteral("StereoOptionsBox"));
    // Unchecking the group disables the controls inside it but keeps their values, so options()
    // still returns the route and the beat, with `on` false.
    setCheckable(true);
    setChecked(false);
    setAccessibleName(QStringLiteral("Stereo"));
    setAccessibleDescription(QStringLiteral("Spielt zwei Kanäle, links und rechts, statt einem"));

    // In the order of StereoRoute.
    m_route->addItems(
        {QStringLiteral("Beide Ohren"), QStringLiteral("Nur links"), QStringLiteral("Nur rechts")});
    m_route->setObjectName(QStringLiteral("StereoRoute"));
    m_route->setAccessibleName(QStringLiteral("Ohr"));
    m_route->setAccessibleDescription(QStringLiteral("Welches Ohr den Ton hört; das andere bleibt still"));

    m_invert->setObjectName(QStringLiteral("StereoInvertRight"));
    m_invert->setAccessibleName(QStringLiteral("Rechten Kanal umpolen"));
    m_invert->setAccessibleDescription(
        QStringLiteral("Der rechte Kanal spielt den linken mit umgekehrtem Vorzeichen"));

    m_beat->setObjectName(QStringLiteral("StereoBeat"));
    m_beat->setLocale(QLocale(QLocale::German, QLocale::Germany));
    // The options count the beat in hundredths of a hertz: 25 is shown as 0,25 Hz. With two
    // decimals and steps of 0.01, one step changes the stored value by one.
    m_beat->setRange(-StereoOptions::kMaxBeatCentiHz / 100.0, StereoOptions::kMaxBeatCentiHz / 100.0);
    m_beat->setDecimals(2);
    m_beat->setSingleStep(0.01);
    m_beat->setSuffix(QStringLiteral(" Hz"));
    m_beat->setAccessibleName(QStringLiteral("Schwebung"));
    m_beat->setAccessibleDescription(
        QStringLiteral("Das rechte Ohr hört die Frequenz plus diesen Wert, von -100 bis 100 Hz"));

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("&Ohr:"), m_route);
    form->addRow(QString(), m_invert);
    form->addRow(QStringLiteral("&Schwebung rechts:"), m_beat);

    connect(this, &QGroupBox::toggled, this, [this] { checkRightEar(); });
    connect(m_route, &QComboBox::currentIndexChanged, this, [this] { checkRightEar(); });
    connect(m_beat, &QDoubleSpinBox::valueChanged, this, [this] { checkRightEar(); });
}

void StereoOptionsBox::setRightEarCheck(std::function<QString(const StereoOptions&)> check) {
    m_rightEarCheck = std::move(check);
    checkRightEar();
}

void StereoOptionsBox::checkRightEar() {
    const QString reason = m_rightEarCheck ? m_rightEarCheck(options()) : QString();
    auto* field = m_beat->findChild<QLineEdit*>();
    if (!field)
        return;
    // Read before setFieldMarked() changes it: the field's own description is saved only on the
    // way from unmarked to marked. Saving again at a second reason in a row would keep the first
    // reason as the text to restore.
    const bool wasMarked = fieldMarked(field);
    setFieldMarked(field, !reason.isEmpty(), reason);
    // A screen reader reads the spin box, not the line inside it.
    if (!reason.isEmpty()) {
        if (!wasMarked)
            m_beatDescription = m_beat->accessibleDescription();
        m_beat->setAccessibleDescription(reason);
    } else if (wasMarked) {
        m_beat->setAccessibleDescription(m_beatDescription);
    }
}

void StereoOptionsBox::setOptions(const StereoOptions& options) {
    setChecked(options.on);
    m_route->setCurrentIndex(static_cast<int>(options.route));
    m_invert->setChecked(options.invertRight);
    m_beat->setValue(options.beatCentiHz / 100.0);
}

StereoOptions StereoOptionsBox::options() const {
    StereoOptions options;
    options.on = isChecked();
    const int route = m_route->currentIndex();
    // With no entry chosen the index is -1, which becomes Both instead of an invalid route.
    options.route = route >= 0 && route <= 2 ? static_cast<StereoRoute>(route) : StereoRoute::Both;
    options.invertRight = m_invert->isChecked();
    // Rounded, not cut: 0.29 * 100.0 is 28.999999999999996 in a double, and a plain cast would
    // give 28.
    options.beatCentiHz = static_cast<int>(std::lround(m_beat->value() * 100.0));
    return options;
}

} // namespace tovin
