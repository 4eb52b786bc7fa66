// The main window's events, each bound to its handler inside an error boundary.
#include "FrequencySteps.h"
#include "GeneratorCore.h"
#include "HelpSystem.h"
#include "NumberReaders.h"
#include "TfrmGenerator.h"
#include "TfrmSignalView.h"
#include "WaveFormList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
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
    GeneratorCore& core = *m_core;

    // Text changes: typing and text set by code alike.
    const struct {
        QLineEdit* edit;
        ToneText field;
    } texts[] = {{m_ui.fEdit, ToneText::fEdit},
                 {m_ui.fInit, ToneText::fInit},
                 {m_ui.fFinal, ToneText::fFinal},
                 {m_ui.Amplitude, ToneText::Amplitude}};
    for (const auto& t : texts) {
        const ToneText field = t.field;
        QLineEdit* edit = t.edit;
        connect(edit, &QLineEdit::textChanged, this, [this, &core, field, edit] {
            // With note entry on, a note being typed is left to the user until the field is left.
            if (typingANote(edit)) {
                m_frequencyMarks.textChanged(field, edit->text());
                return;
            }
            std::optional<float> asked;
            if (field == ToneText::Amplitude) {
                try {
                    asked = IntlStrToFloat(edit->text().toStdString());
                } catch (const ConversionError&) {
                }
            }
            guarded([&core, field] { core.toneTextChanged(field); });
            // The text as the guard left it: a repaired text counts, not the one typed.
            m_frequencyMarks.textChanged(field, edit->text());
            if (field == ToneText::Amplitude) {
                const std::optional<std::int32_t> highest = highestLevel();
                markRefusedLevel(highest && asked && *asked > static_cast<float>(*highest));
            }
        });
    }
    // Clicks: a mark changed by the user or by code.
    const struct {
        QCheckBox* box;
        ToneCheck check;
    } checks[] = {{m_ui.PulsedOn, ToneCheck::PulsedOn},
                  {m_ui.chkLoop, ToneCheck::chkLoop},
                  {m_ui.chkPositiveOffset, ToneCheck::chkPositiveOffset}};
    for (const auto& c : checks) {
        const ToneCheck check = c.check;
        connect(c.box, &QCheckBox::toggled, this,
                [this, &core, check] { guarded([&core, check] { core.toneBoxClicked(check); }); });
    }
    bindLeaveEvents();

    // A user's choice in a list; choices made by code run nothing.
    const auto recompute = [this, &core] { guarded([&core] { core.toneFieldsLeft(); }); };
    connect(m_ui.WaveForm, &QComboBox::activated, this, recompute);
    connect(m_ui.WaveDevice, &QComboBox::activated, this, recompute);
    connect(m_ui.FSList, &QComboBox::activated, this,
            [this, &core] { guarded([&core] { core.bandwidthChosen(); }); });
    connect(m_ui.cboSoundQuality, &QComboBox::activated, this,
            [this, &core] { guarded([&core] { core.resolutionChosen(); }); });
    m_ui.GroupBox3->installEventFilter(this);

    // The page is about to change (user's choice only); the change is always allowed.
    connect(m_ui.SignalType, &QTabWidget::currentChanged, this, [this, &core] {
        if (!m_toneFields.choosingPageByCode())
            guarded([&core] { core.pageChanging(); });
    });

    connect(m_ui.OnButton, &QPushButton::clicked, this, [this] { OnButtonClick(); });
    connect(m_ui.OnOff1, &QAction::triggered, this, [this] { OnButtonClick(); });
    connect(m_ui.Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(m_ui.btnFlash, &QPushButton::clicked, this, [this] { btnFlashClick(); });
    connect(m_ui.Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    connect(m_ui.Help1, &QAction::triggered, this, [this] { Help1Click(); });
    connect(m_ui.About2, &QAction::triggered, this, [this] { About1Click(); });
    connect(m_ui.RunScript1, &QAction::triggered, this, [this] { RunScript1Click(); });
    connect(m_ui.OpenPandrel1, &QAction::triggered, this, [this] { OpenPandrel1Click(); });
    connect(m_ui.FreqSlider1, &QAction::triggered, this, [this] { FreqSlider1Click(); });
    connect(m_ui.SoundOptions1, &QAction::triggered, this, [this] { SoundOptions1Click(); });
    connect(m_ui.MeasureResponse1, &QAction::triggered, this, [this] { MeasureResponse1Click(); });
    m_signalView = std::make_unique<SignalViewControl>(m_ui.SignalView1, this, *m_core);
    // Flashscreenwhenfinished1 only carries its check mark, read at each stop. The screen-saver
    // option is followed at once, also when code sets it: the inhibition may have to go.
    connect(m_ui.DisableScreensaver, &QAction::toggled, this,
            [this](bool checked) { m_core->setScreenSaverOptionChecked(checked); });
    m_core->setScreenSaverOptionChecked(m_ui.DisableScreensaver->isChecked());

    // F1 on a menu opens its help; anywhere else in the window, the window's.
    for (QMenu* menu : {m_ui.File1, m_ui.Recall1, m_ui.About1})
        menu->installEventFilter(this);
    auto* windowHelp = new QAction(this);
    windowHelp->setObjectName(QStringLiteral("windowHelp"));
    windowHelp->setShortcut(QKeySequence(Qt::Key_F1));
    windowHelp->setShortcutContext(Qt::WindowShortcut);
    connect(windowHelp, &QAction::triggered, this, [] { help::showContext(1); });
    addAction(windowHelp);
}

void TfrmGenerator::bindLeaveEvents() {
    for (QLineEdit* e : {m_ui.fEdit, m_ui.fInit, m_ui.fFinal, m_ui.Duration, m_ui.Pulses, m_ui.DutyCycle}) {
        e->setProperty(LeaveHandlerProperty, LeaveRecompute);
        e->installEventFilter(this);
    }
    m_ui.Amplitude->setProperty(LeaveHandlerProperty, LeaveAmplitude);
    m_ui.Amplitude->installEventFilter(this);
}

bool TfrmGenerator::eventFilter(QObject* watched, QEvent* e) {
    if (nameBoxEvent(watched, e) || memoryButtonEvent(watched, e) || frequencyKey(watched, e))
        return true;
    if (e->type() == QEvent::FocusOut) {
        // "Left" means focus moved to another control of this window; switching windows or opening
        // a pop-up is not leaving the field.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        const int handler = watched->property(LeaveHandlerProperty).toInt();
        if (handler && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            GeneratorCore& core = *m_core;
            // A typed note becomes its frequency before the recompute reads the field.
            if (auto* field = qobject_cast<QLineEdit*>(watched))
                takeTypedNote(field);
            if (handler == LeaveRecompute)
                guarded([&core] { core.toneFieldsLeft(); });
            else
                guarded([&core] { core.amplitudeLeft(); });
        }
        return false;
    }
    if (watched == m_ui.GroupBox3 && e->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(e);
        if (mouse->button() == Qt::LeftButton &&
            m_ui.GroupBox3->rect().contains(mouse->position().toPoint())) {
            GeneratorCore& core = *m_core;
            guarded([&core] { core.toneFieldsLeft(); });
        }
        return false;
    }
    if (auto* menu = qobject_cast<QMenu*>(watched))
        return menuHelpKey(menu, e);
    return QMainWindow::eventFilter(watched, e);
}

} // namespace tovin

namespace tovin {

// Shift+Up/Down and Ctrl+Up/Down in a frequency field: 1 Hz or an octave. The text is set as the
// spin buttons set it, so its change handler runs as for typing; the tone takes it when the field
// is left. Plain Up/Down stay the spin buttons' 100 Hz.
bool TfrmGenerator::frequencyKey(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    if (watched != m_ui.fEdit && watched != m_ui.fInit && watched != m_ui.fFinal)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
        return false;
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool up = key->key() == Qt::Key_Up;
    FrequencyStep step;
    if (mods == Qt::ShiftModifier)
        step = up ? FrequencyStep::HertzUp : FrequencyStep::HertzDown;
    else if (mods == Qt::ControlModifier)
        step = up ? FrequencyStep::OctaveUp : FrequencyStep::OctaveDown;
    else
        return false;
    auto* edit = static_cast<QLineEdit*>(watched);
    if (!edit->isEnabled() || edit->isReadOnly())
        return true;
    if (const auto text = steppedFrequencyText(edit->text().toStdString(), step))
        edit->setText(QString::fromStdString(*text));
    return true;
}

// F1 on a highlighted menu item opens the item's context, else its menu's, else the window's.
bool TfrmGenerator::menuHelpKey(QMenu* menu, QEvent* event) {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
        return false;
    int context = 0;
    if (QAction* active = menu->activeAction()) {
        const QString page = active->property(HelpPageProperty).toString();
        if (!page.isEmpty()) {
            help::showPage(page);
            return true;
        }
        context = active->property(HelpContextProperty).toInt();
    }
    if (!context)
        context = menu->property(HelpContextProperty).toInt();
    help::showContext(context ? context : 1);
    return true;
}

} // namespace tovin
