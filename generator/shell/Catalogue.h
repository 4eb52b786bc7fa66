#pragma once

#include <QString>

namespace tovin {

// The program's text catalogue: every German text the generator shows, its product name, version
// and help file name. Texts are looked up by identifier each time they are used.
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
    Sine,
    Square,
    Triangular,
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
    // Script player
    ScriptLine,
    ScriptPause,
    ScriptInvalidCommand,
    // Editor program file started from the File menu
    EditorFileName,
};

QString catalogueText(TextId id);

} // namespace tovin
