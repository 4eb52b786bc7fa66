// The main window's events, each bound to its handler inside an error boundary.
#include "GeneratorCore.h"
#include "TfrmGenerator.h"
#include "WaveFormList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace tovin {

namespace {
constexpr const char* LeaveHandlerProperty = "leaveHandler";
enum LeaveHandler { LeaveRecompute = 1, LeaveAmplitude = 2 };
} // namespace

void TfrmGenerator::bindEvents() {
    ToneLogic& logic = m_core->logic;
    OutputController& output = m_core->output;

    // Text changes: typing and text set by code alike.
    const struct {
        QLineEdit* edit;
        ToneText field;
    } texts[] = {{fEdit, ToneText::fEdit},
                 {fInit, ToneText::fInit},
                 {fFinal, ToneText::fFinal},
                 {Amplitude, ToneText::Amplitude}};
    for (const auto& t : texts) {
        const ToneText field = t.field;
        connect(t.edit, &QLineEdit::textChanged, this,
                [this, &logic, field] { guarded([&logic, field] { logic.textChanged(field); }); });
    }
    // Clicks: a mark changed by the user or by code.
    const struct {
        QCheckBox* box;
        ToneCheck check;
    } checks[] = {{PulsedOn, ToneCheck::PulsedOn},
                  {chkLoop, ToneCheck::chkLoop},
                  {chkPositiveOffset, ToneCheck::chkPositiveOffset}};
    for (const auto& c : checks) {
        const ToneCheck check = c.check;
        connect(c.box, &QCheckBox::toggled, this,
                [this, &logic, check] { guarded([&logic, check] { logic.clicked(check); }); });
    }
    bindLeaveEvents();

    // A user's choice in a list; choices made by code run nothing.
    const auto recompute = [this, &logic] { guarded([&logic] { logic.fEditExit(); }); };
    connect(WaveForm, &QComboBox::activated, this, recompute);
    connect(WaveDevice, &QComboBox::activated, this, recompute);
    connect(FSList, &QComboBox::activated, this,
            [this, &output] { guarded([&output] { output.FSListChange(); }); });
    connect(cboSoundQuality, &QComboBox::activated, this,
            [this, &output] { guarded([&output] { output.cboSoundQualityChange(); }); });
    GroupBox3->installEventFilter(this);

    // The page is about to change (user's choice only); the change is always allowed.
    connect(SignalType, &QTabWidget::currentChanged, this, [this, &logic] {
        if (!m_toneFields.choosingPageByCode())
            guarded([&logic] { logic.SignalTypeChanging(); });
    });

    connect(OnButton, &QPushButton::clicked, this, [this] { OnButtonClick(); });
    connect(OnOff1, &QAction::triggered, this, [this] { OnButtonClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(btnFlash, &QPushButton::clicked, this, [this] { btnFlashClick(); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    connect(Help1, &QAction::triggered, this, [this] { Help1Click(); });
    connect(About2, &QAction::triggered, this, [this] { About1Click(); });
    connect(RunScript1, &QAction::triggered, this, [this] { RunScript1Click(); });
    connect(OpenPandrel1, &QAction::triggered, this, [this] { OpenPandrel1Click(); });
    // FreqSlider1, DisableScreensaver and Flashscreenwhenfinished1 only carry their check marks until
    // the slider and flash windows exist. Load/Save tone settings and the presets are bound by the
    // issues that build them.
}

void TfrmGenerator::bindLeaveEvents() {
    for (QLineEdit* e : {fEdit, fInit, fFinal, Duration, Pulses, DutyCycle}) {
        e->setProperty(LeaveHandlerProperty, LeaveRecompute);
        e->installEventFilter(this);
    }
    Amplitude->setProperty(LeaveHandlerProperty, LeaveAmplitude);
    Amplitude->installEventFilter(this);
}

bool TfrmGenerator::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        // "Left" means focus moved to another control of this window; switching windows or opening
        // a pop-up is not leaving the field.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        const int handler = watched->property(LeaveHandlerProperty).toInt();
        if (handler && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            ToneLogic& logic = m_core->logic;
            if (handler == LeaveRecompute)
                guarded([&logic] { logic.fEditExit(); });
            else
                guarded([&logic] { logic.AmplitudeExit(); });
        }
        return false;
    }
    if (watched == GroupBox3 && e->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(e);
        if (mouse->button() == Qt::LeftButton && GroupBox3->rect().contains(mouse->position().toPoint())) {
            ToneLogic& logic = m_core->logic;
            guarded([&logic] { logic.fEditExit(); });
        }
        return false;
    }
    if (auto* menu = qobject_cast<QMenu*>(watched))
        return menuHelpKey(menu, e);
    return QMainWindow::eventFilter(watched, e);
}

} // namespace tovin
