#pragma once

#include <QString>

namespace tovin {

// The program's text catalogue: the German texts of the windows, the product name, version and
// help file name. Texts are looked up by identifier each time they are used. The script player's
// texts, which are German only, live with the player.
enum class TextId {
    // Program
    ProductName,
    Version,
    Maker,
    HelpFileName,
    // Main window (in the order they are applied at creation)
    OpenScriptEditor,
    SaveToneSettingsTitle,
    PeriodLabel,
    BufferSizeLabel,
    WaveFormLabel,
    SoundCardLabel,
    OutputSettingsGroup,
    StartLabel,
    EndLabel,
    Memory1,
    Memory2,
    Memory3,
    Memory4,
    LogarithmicSweep,
    Loop,
    PositiveOffset,
    FileMenu,
    LoadToneSettings,
    SaveToneSettings,
    RunToneScript,
    Exit,
    ToolsMenu,
    Store,
    Rename,
    ShowFrequencySlider,
    ShowSignalView,
    OnOff,
    Help,
    About,
    ConstantPage,
    SweepPage,
    FrequencyLabel,
    DutyCycleLabel,
    LevelLabel,
    PulsedSignalGroup,
    BandwidthLabel,
    DisableScreensaver,
    FlashWhenFinished,
    ResolutionLabel,
    BuffersLabel,
    // Closing: the settings file (%1) could not be written
    SettingsNotSaved,
    // The sound options dialog (TfrmSoundOptions) and its menu item
    SoundOptionsItem,
    SoundOptionsTitle,
    CleanSignalsGroup,
    RampCheck,
    RampLengthLabel,
    ExactLengthCheck,
    BandLimitedCheck,
    DitherCheck,
    OkButton,
    CancelButton,
    HelpButton,
    // Levels and pitch: the menu items, the concert pitch and the calibration dialogs
    NoteEntryItem,
    ConcertPitchItem,
    ConcertPitchTitle,
    CalibrateItem,
    CalibrateTitle,
    // The frequency response measurement's menu item (TfrmMeasure)
    MeasureResponseItem,
};

QString catalogueText(TextId id);

} // namespace tovin
