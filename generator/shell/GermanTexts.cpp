// The German texts, applied in a fixed order when the main window is created. Hints stay English.
#include "Catalogue.h"
#include "TfrmGeneratorUi.h"
#include "WaveFormList.h"
#include "WaveForms.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace tovin {

namespace {
// The text goes in first because adjustSize measures what the label holds at that moment. Without
// the second step a label outside a layout would keep its old size and could cut off a longer
// text.
void setLabel(QLabel* label, TextId id) {
    label->setText(catalogueText(id));
    label->adjustSize();
}
} // namespace

// Writes through the widget pointers without checking them, so the widgets must exist before this
// runs. The wave form list must be filled too, since setItemText changes existing items and adds
// none. A second run sets the same texts again, as nothing is built on a widget's previous text.
void TfrmGeneratorUi::retranslateUi() {
    using T = TextId;
    OpenPandrel1->setText(catalogueText(T::OpenScriptEditor));
    // A plain string rather than a widget's property: it is only stored here.
    SaveDialog2Title = catalogueText(T::SaveToneSettingsTitle);
    setLabel(Label16, T::PeriodLabel);
    // The buffer-size label gets a text of its own that names what the list holds.
    setLabel(Label15, T::BufferSizeLabel);
    setLabel(lblWave, T::WaveFormLabel);
    setLabel(Label11, T::SoundCardLabel);
    GroupBox2->setTitle(catalogueText(T::OutputSettingsGroup));
    setLabel(Label8, T::StartLabel);
    setLabel(Label13, T::EndLabel);
    Mem1->setText(catalogueText(T::Memory1));
    Mem2->setText(catalogueText(T::Memory2));
    Memory3->setText(catalogueText(T::Memory3));
    Memory4->setText(catalogueText(T::Memory4));
    Logarithmic->setText(catalogueText(T::LogarithmicSweep));
    // Only the item texts change: each item keeps its glyph. The wave table holds them.
    for (const WaveFormInfo& w : waveForms())
        WaveForm->setItemText(w.number, QString::fromUtf8(w.listText));
    chkLoop->setText(catalogueText(T::Loop));
    chkPositiveOffset->setText(catalogueText(T::PositiveOffset));
    // The catalogue holds the bare word, and the ampersand added here makes its first letter the
    // shortcut.
    File1->setTitle(QLatin1Char('&') + catalogueText(T::FileMenu));
    LoadSweepSettings1->setText(catalogueText(T::LoadToneSettings));
    SaveSweepSettingsAs1->setText(catalogueText(T::SaveToneSettings));
    RunScript1->setText(catalogueText(T::RunToneScript));
    Exit1->setText(catalogueText(T::Exit));
    Recall1->setTitle(catalogueText(T::ToolsMenu));
    // The four store actions share one text, so the text alone does not tell which memory an
    // action belongs to; the rename actions below work the same way.
    for (QAction* a : {Store, Store2, Store3, Store4})
        a->setText(catalogueText(T::Store));
    for (QAction* a : {Rename, Rename1, Rename2, Rename3})
        a->setText(catalogueText(T::Rename));
    FreqSlider1->setText(catalogueText(T::ShowFrequencySlider));
    SignalView1->setText(catalogueText(T::ShowSignalView));
    OnOff1->setText(catalogueText(T::OnOff));
    About1->setTitle(QLatin1Char('&') + catalogueText(T::Help));
    Help1->setText(QLatin1Char('&') + catalogueText(T::Help));
    About2->setText(catalogueText(T::About));
    // The tab is found through its page widget, not by a fixed number, so the pages can be
    // reordered without swapping their titles.
    SignalType->setTabText(SignalType->indexOf(Constant), catalogueText(T::ConstantPage));
    SignalType->setTabText(SignalType->indexOf(Sweep), catalogueText(T::SweepPage));
    setLabel(Label3, T::FrequencyLabel);
    setLabel(Label7, T::DutyCycleLabel);
    setLabel(Label2, T::LevelLabel);
    GroupBox3->setTitle(catalogueText(T::PulsedSignalGroup));
    setLabel(lblBandwidth, T::BandwidthLabel);
    DisableScreensaver->setText(catalogueText(T::DisableScreensaver));
    Flashscreenwhenfinished1->setText(catalogueText(T::FlashWhenFinished));
    setLabel(Label12, T::ResolutionLabel);
    setLabel(Label17, T::BuffersLabel);
    SoundOptions1->setText(catalogueText(T::SoundOptionsItem));
    NoteEntry1->setText(catalogueText(T::NoteEntryItem));
    ConcertPitch1->setText(catalogueText(T::ConcertPitchItem));
    Calibrate1->setText(catalogueText(T::CalibrateItem));
    MeasureResponse1->setText(catalogueText(T::MeasureResponseItem));
}

} // namespace tovin
