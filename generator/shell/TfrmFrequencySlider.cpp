/*
 * Shows a slider between two typed limits and leaves the frequency work to m_logic, which reads
 * and sets the controls through the view interface this window implements. Slider moves and
 * finished edits run inside m_host.guarded, and m_logic reaches the main window's frequency field
 * through the forwarding methods at the end. In the other direction the core moves the slider and
 * its upper limit through display(). FormCreate must follow construction once the host knows this
 * window, because the range comes from there.
 */
#include "TfrmFrequencySlider.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>

namespace tovin {

namespace {
// The design platform's frame of a sizable tool window (small caption and sizing border): the
// whole window's 79..105 pixels leave this much less for the client area.
constexpr int ToolFrameHeight = 25;
// Dynamic property that marks the two limit fields for eventFilter.
constexpr const char* BoundProperty = "sliderBound";
} // namespace

// The host is kept as a reference and must outlive this window.
TfrmFrequencySlider::TfrmFrequencySlider(FrequencySliderHost& host, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_host(host), m_logic(*this) {
    setObjectName(QStringLiteral("frmFrequencySlider"));
    setWindowTitle(QStringLiteral("Frequency Control"));
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPixelSize(10);
    setFont(f);
    resize(770, 71);
    // The top-left corner of the screen at the first showing; later showings keep the place.
    move(0, 0);
    // The client height may run from 79 - 25 = 54 to 105 - 25 = 80 pixels; the initial 71 lies
    // between.
    setMinimumHeight(79 - ToolFrameHeight);
    setMaximumHeight(105 - ToolFrameHeight);

    FreqSlider = new QSlider(Qt::Horizontal, this);
    FreqSlider->setObjectName(QStringLiteral("FreqSlider"));
    FreqSlider->setGeometry(4, 1, 765, 23);
    FreqSlider->setTickPosition(QSlider::TicksBelow);
    FreqSlider->setTickInterval(100);
    // A provisional range until FormCreate has the host set the real one.
    FreqSlider->setRange(0, 10);
    FreqSlider->setValue(0);

    QFont editFont = f;
    editFont.setPixelSize(13);
    MinFreqEdit = new QLineEdit(QStringLiteral("20"), this);
    MinFreqEdit->setObjectName(QStringLiteral("MinFreqEdit"));
    MinFreqEdit->setGeometry(9, 27, 56, 24);
    MaxFreqEdit = new QLineEdit(QStringLiteral("11025"), this);
    MaxFreqEdit->setObjectName(QStringLiteral("MaxFreqEdit"));
    MaxFreqEdit->setGeometry(690, 27, 56, 24);
    FreqSlider->setAccessibleName(QStringLiteral("Frequenzregler"));
    MinFreqEdit->setAccessibleName(QStringLiteral("Untere Grenze in Hz"));
    MaxFreqEdit->setAccessibleName(QStringLiteral("Obere Grenze in Hz"));
    for (QLineEdit* e : {MinFreqEdit, MaxFreqEdit}) {
        e->setFont(editFont);
        e->setProperty(BoundProperty, true);
        e->installEventFilter(this);
    }

    // Connected last, so that setting the range and value above does not call the host during
    // construction.
    connect(FreqSlider, &QSlider::valueChanged, this, [this] { FreqSliderChange(); });
}

void TfrmFrequencySlider::FormCreate() {
    m_host.guarded([this] { m_host.FSListChange(); });
}

// Keeps the right-hand parts attached to the window's edge: at the initial width of 770 the slider
// is 765 wide and the upper field starts at 690, as in the constructor.
void TfrmFrequencySlider::FormResize() {
    FreqSlider->resize(width() - 5, FreqSlider->height());
    MaxFreqEdit->move(width() - 80, MaxFreqEdit->y());
}

// Qt emits valueChanged for changes made by code too, so setSliderPosition and a range change that
// shifts the value also arrive here.
void TfrmFrequencySlider::FreqSliderChange() {
    m_host.guarded([this] { m_logic.FreqSliderChange(); });
}

void TfrmFrequencySlider::MinFreqEditExit() {
    m_host.guarded([this] { m_logic.MinFreqEditExit(); });
}

void TfrmFrequencySlider::MaxFreqEditExit() {
    m_host.guarded([this] { m_logic.MaxFreqEditExit(); });
}

// The slider clamps the position to its current range, and an unchanged value triggers no handler.
void TfrmFrequencySlider::setSliderPosition(int position) {
    FreqSlider->setValue(position);
}

// When the text yields no position the slider stays where it is.
void TfrmFrequencySlider::moveToFrequencyText(const std::string& text) {
    int position = 0;
    if (FrequencySliderLogic::positionOfText(text, position))
        setSliderPosition(position);
}

bool TfrmFrequencySlider::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        FormResize();
    return QWidget::event(e);
}

// Watches both limit fields, since a plain QLineEdit offers no handler for being left. Returning
// false lets the field process the event as well.
bool TfrmFrequencySlider::eventFilter(QObject* watched, QEvent* e) {
    if (!watched->property(BoundProperty).toBool())
        return QWidget::eventFilter(watched, e);
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Moving the focus raises FocusOut on the field, and that branch runs the exit handler;
        // calling it here too would run it twice.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // MaxFreqEditKeyPress: Enter leaves the field for the slider, which runs its check.
            FreqSlider->setFocus(Qt::OtherFocusReason);
            return true;
        }
    } else if (e->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // Switching to another window or opening the field's context menu takes the focus only for
        // a while, so a half-typed limit is not checked then.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == MinFreqEdit)
                MinFreqEditExit();
            else
                MaxFreqEditExit();
        }
    }
    return false;
}

void TfrmFrequencySlider::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    FormResize();
}

void TfrmFrequencySlider::closeEvent(QCloseEvent* e) {
    // FormClose: hidden, not destroyed; the menu item loses its check mark.
    e->accept();
    // Reported on closing and not on hiding, so a plain hide() by code does not reach the host
    // this way.
    m_host.frequencySliderClosed();
}

int TfrmFrequencySlider::position() const {
    return FreqSlider->value();
}
int TfrmFrequencySlider::lowest() const {
    return FreqSlider->minimum();
}
int TfrmFrequencySlider::highest() const {
    return FreqSlider->maximum();
}
// Qt keeps the range valid: a minimum above the maximum raises the maximum with it, and a value
// left outside is moved in, which runs FreqSliderChange.
void TfrmFrequencySlider::setLowest(int position) {
    FreqSlider->setMinimum(position);
}
void TfrmFrequencySlider::setHighest(int position) {
    FreqSlider->setMaximum(position);
}
// Hands over the text as typed; it may be empty or not a number.
std::string TfrmFrequencySlider::minFreqText() const {
    return MinFreqEdit->text().toStdString();
}
std::string TfrmFrequencySlider::maxFreqText() const {
    return MaxFreqEdit->text().toStdString();
}
// Setting the text by code causes no focus change, so the exit handler does not run again.
void TfrmFrequencySlider::setMinFreqText(const std::string& text) {
    MinFreqEdit->setText(QString::fromStdString(text));
}
void TfrmFrequencySlider::setMaxFreqText(const std::string& text) {
    MaxFreqEdit->setText(QString::fromStdString(text));
}
// True also while one of the limit fields has the focus, as it asks about the window and not the
// slider.
bool TfrmFrequencySlider::sliderWindowActive() const {
    return QApplication::activeWindow() == this;
}
// From here on the view's questions and orders pass straight to the host, so m_logic needs to know
// just one interface.
std::string TfrmFrequencySlider::frequencyText() const {
    return m_host.frequencyText();
}
void TfrmFrequencySlider::setFrequencyText(const std::string& text) {
    m_host.setFrequencyText(text);
}
void TfrmFrequencySlider::selectConstantPage() {
    m_host.selectConstantPage();
}
std::int32_t TfrmFrequencySlider::sampleRate() const {
    return m_host.sampleRate();
}

} // namespace tovin
