/*
 * Maps each text identifier to one fixed German text through a single switch. Nothing is stored
 * between calls, so the same identifier gives the same text again. The callers put the result to
 * use: retranslateUi sets it on the main window's widgets, and HelpFilePath builds a path from it.
 * Some texts carry Qt's marks, an ampersand before the shortcut letter or %1 for a value to be
 * filled in.
 */
#include "Catalogue.h"

namespace tovin {

// The switch has no default, so a compiler that checks switches over enums can warn when a new
// TextId has no case here. QStringLiteral lays the characters down at compile time, so a lookup
// copies no text.
QString catalogueText(TextId id) {
    switch (id) {
    case TextId::SettingsNotSaved:
        // The caller has to fill %1 with arg(), otherwise the box shows the mark itself. The line
        // feed puts the file on a line of its own.
        return QStringLiteral("Die Einstellungen konnten nicht gespeichert werden:\n%1");
    case TextId::ProductName:
        return QStringLiteral("Tovin Generator");
    case TextId::Version:
        return QStringLiteral("3.4");
    case TextId::Maker:
        return QStringLiteral("Vestrel");
    case TextId::HelpFileName:
        // HelpFilePath appends this to the help folder, so it must match the name of the shipped
        // start page exactly.
        return QStringLiteral("Tovinator_de.html");
    case TextId::OpenScriptEditor:
        return QStringLiteral("Skripteditor öffnen");
    case TextId::SaveToneSettingsTitle:
        return QStringLiteral("Presets speichern");
    case TextId::PeriodLabel:
        // The spaces at both ends belong to the text: setLabel sizes the label to it, so they
        // widen the label.
        return QStringLiteral(" Dauer ");
    case TextId::BufferSizeLabel:
        return QStringLiteral("Puffergröße");
    case TextId::WaveFormLabel:
        return QStringLiteral(" Wellenfunktion ");
    case TextId::SoundCardLabel:
        return QStringLiteral(" Soundkarte ");
    case TextId::OutputSettingsGroup:
        return QStringLiteral("Einstellungen");
    case TextId::StartLabel:
        return QStringLiteral("Start");
    case TextId::EndLabel:
        return QStringLiteral("Ende");
    case TextId::Memory1:
        return QStringLiteral("Speicher 1");
    case TextId::Memory2:
        return QStringLiteral("Speicher 2");
    case TextId::Memory3:
        return QStringLiteral("Speicher 3");
    case TextId::Memory4:
        return QStringLiteral("Speicher 4");
    case TextId::LogarithmicSweep:
        return QStringLiteral("Logarithmische Änderung");
    case TextId::Loop:
        return QStringLiteral("Schleife");
    case TextId::PositiveOffset:
        return QStringLiteral("Positiver Offset");
    case TextId::FileMenu:
        // No ampersand here: retranslateUi puts one in front, which makes the title "&Datei" with
        // D as its shortcut.
        return QStringLiteral("Datei");
    case TextId::LoadToneSettings:
        return QStringLiteral("Presets öffnen");
    case TextId::SaveToneSettings:
        return QStringLiteral("Presets speichern");
    case TextId::RunToneScript:
        return QStringLiteral("&Skript ausführen");
    case TextId::Exit:
        return QStringLiteral("&Beenden");
    case TextId::ToolsMenu:
        return QStringLiteral("&Optionen");
    case TextId::Store:
        return QStringLiteral("Speichern");
    case TextId::Rename:
        return QStringLiteral("Umbenennen");
    case TextId::ShowFrequencySlider:
        return QStringLiteral("&Frequenzregler anzeigen");
    case TextId::ShowSignalView:
        return QStringLiteral("&Signalansicht anzeigen");
    case TextId::OnOff:
        return QStringLiteral("EIN");
    case TextId::Help:
        // Kept without an ampersand like the file menu's text, since retranslateUi adds it for
        // both the menu title and the menu item.
        return QStringLiteral("Hilfe");
    case TextId::About:
        return QStringLiteral("&Über dieses Programm...");
    case TextId::ConstantPage:
        return QStringLiteral("Konstant");
    case TextId::SweepPage:
        return QStringLiteral("Frequenzsweep");
    case TextId::FrequencyLabel:
        return QStringLiteral(" Frequenz ");
    case TextId::DutyCycleLabel:
        return QStringLiteral("Einschaltdauer");
    case TextId::LevelLabel:
        return QStringLiteral("Pegel");
    case TextId::PulsedSignalGroup:
        return QStringLiteral("Pulsierendes Signal");
    case TextId::BandwidthLabel:
        return QStringLiteral("Bandbreite [Hz]");
    case TextId::DisableScreensaver:
        return QStringLiteral("Wenn eingeschaltet Bildschirmschoner deaktivieren");
    case TextId::FlashWhenFinished:
        return QStringLiteral("Am Ende des Skripts Bildschirm aufblinken lassen");
    case TextId::ResolutionLabel:
        return QStringLiteral("Signalauflösung");
    case TextId::BuffersLabel:
        return QStringLiteral("Anzahl Signalpuffer");
    case TextId::SoundOptionsItem:
        return QStringLiteral("&Klangoptionen...");
    case TextId::SoundOptionsTitle:
        return QStringLiteral("Klangoptionen");
    case TextId::CleanSignalsGroup:
        return QStringLiteral("Saubere Signale");
    case TextId::RampCheck:
        // The ampersands in this dialog's texts pick K, L, G, B, D and H. A new or changed text
        // needs a letter not yet taken, because Qt does not trigger a shortcut that two controls
        // share.
        return QStringLiteral("&Knackfreie Flanken (Rampe)");
    case TextId::RampLengthLabel:
        return QStringLiteral("&Länge der Rampe:");
    case TextId::ExactLengthCheck:
        return QStringLiteral("&Genaue Tonlänge");
    case TextId::BandLimitedCheck:
        return QStringLiteral("&Bandbegrenztes Rechteck und Dreieck");
    case TextId::DitherCheck:
        return QStringLiteral("&Dither bei 8 und 16 bit (TPDF)");
    case TextId::OkButton:
        return QStringLiteral("OK");
    case TextId::CancelButton:
        return QStringLiteral("Abbrechen");
    case TextId::HelpButton:
        return QStringLiteral("&Hilfe");
    case TextId::NoteEntryItem:
        return QStringLiteral("&Notennamen eingeben");
    case TextId::ConcertPitchItem:
        // The shortcut is A, as K already belongs to "&Klangoptionen...".
        return QStringLiteral("Kammerton &A4...");
    case TextId::ConcertPitchTitle:
        return QStringLiteral("Kammerton");
    case TextId::CalibrateItem:
        return QStringLiteral("&Pegel kalibrieren...");
    case TextId::CalibrateTitle:
        return QStringLiteral("Pegel kalibrieren");
    case TextId::MeasureResponseItem:
        return QStringLiteral("Frequenzgang &messen...");
    }
    // Reached only by a value that is no enumerator, such as a cast integer; the null string then
    // shows as an empty text.
    return {};
}

} // namespace tovin
