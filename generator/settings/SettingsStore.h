#pragma once

#include "Calibration.h"
#include "OutputChoices.h"
#include "SignalOptions.h"
#include "StereoOptions.h"

#include <QString>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tovin {

class SettingsView;
class ToneFields;

// The nine values kept from one run to the next, named as they are stored. An index is the list's
// item number exactly as the list reports it; nothing maps it to the item's text.
struct StoredSettings {
    int Fs = kDefaultBandwidthIndex;          // FSList
    int Buffers = kDefaultBufferCountIndex;   // Buffers
    int BufferSize = kDefaultBufferSizeIndex; // BufferSizeEdit
    int SoundQ = kDefaultResolutionIndex;     // cboSoundQuality
    int WaveForm = kDefaultWaveIndex;         // WaveForm
    bool Flashscreenwhenfinished = false;
    bool DisableScreensaver = false;
    bool FreqSlider1 = false;
    bool PositiveOffset = false;
    // Beside the nine: the signal view's check mark, stored as "SignalView" only while it is set,
    // so with the view never shown the file holds exactly the nine. Missing or unreadable: false.
    bool SignalView1 = false;
    // Beside them too, each under a key of its own written only while the option is on
    // ("RampMs" 1 to 50, "ExactLength", "BandLimited"). Missing or unreadable: off.
    SignalOptions signal = {};
    // The per-ear options, stored as "Stereo", "StereoRoute", "StereoInvertRight" and "StereoBeat"
    // (0.01 Hz) only while on. Missing or unreadable "Stereo": off; any other missing or unreadable
    // value: its default.
    StereoOptions Stereo = {};
    // The option "gapless scripts", stored as "GaplessScripts" the same way: only while it is on.
    bool GaplessScripts = false;
    // A bandwidth or resolution after the lists' items of old ("88200", "24 bit", ...) is stored as
    // "HighFs" or "HighSoundQ" beside "Fs" = 4 or "SoundQ" = 1, the nearest of old, and only then;
    // the dither (in `signal`) as "Dither" = 1 while it is on. Missing or unreadable: the value of old.
    // The concert pitch A4 in tenths of a hertz, stored as "ConcertPitch" only while it is not 440 Hz;
    // missing, unreadable or outside 415 to 466 Hz: 440 Hz.
    int ConcertPitchTenths = 4400;
    // The option "Notennamen eingeben", stored as "NoteEntry" only while it is on.
    bool NoteEntry = false;
    // The calibrations of the output devices, at most kMaxCalibrations, stored as "Calibration1Device",
    // "Calibration1Unit", ... only while there are any. One that cannot be read is left out.
    std::vector<DeviceCalibration> Calibrations = {};
    static constexpr std::size_t kMaxCalibrations = 16;

    double concertPitch() const { return ConcertPitchTenths / 10.0; }

    bool operator==(const StoredSettings&) const = default;
};

// How long closing the window waits for the settings to be written.
inline constexpr std::chrono::milliseconds kStoredSettingsWriteLimit{1000};

// The settings file of organisation "Vestrel", application "Tovin Generator" in the user's
// configuration folder. Every value is a 32-bit whole number; a Boolean is 1 or 0 when written
// and true for any non-zero number when read.
class SettingsStore {
public:
    // The file in the configuration folder as it is when the store is used ($XDG_CONFIG_HOME or
    // ~/.config), so a changed environment is honoured within one process.
    SettingsStore() = default;
    // A file of its own.
    explicit SettingsStore(QString filePath) : m_filePath(std::move(filePath)) {}

    QString filePath() const;

    // The nine values, or nothing when "Fs" is missing, the file cannot be read (also when it is
    // not a regular file, or larger than any settings file), or any of the nine is missing or not
    // a whole number. Never creates the file or its folder, and never waits on a FIFO.
    std::optional<StoredSettings> read() const;

    // Writes all nine values in their fixed order as the whole new file, creating it and its
    // folder when missing; the old file is replaced only once the new one is complete. A device,
    // a FIFO, a read-only file or a link planted in a shared folder is not replaced. Returns false
    // when the values could not be written, or not within kStoredSettingsWriteLimit.
    bool write(const StoredSettings& settings) const;

private:
    QString m_filePath;
};

// ReadStoredSettings: the stored values or, when they cannot be read or an index lies outside its
// list, all nine defaults, applied to the controls the way the program sets them: lists and menu
// check marks without their handlers; chkPositiveOffset through ToneFields, so its click handler
// runs when the mark changes. Returns the values applied, for the options that no control holds.
StoredSettings ReadStoredSettings(const SettingsStore& store, SettingsView& view, ToneFields& fields);

// The nine values as the controls hold them now (and the options beside them: the view's mark;
// GaplessScripts, which no control holds, is left off).
StoredSettings CurrentSettings(const SettingsView& view, const ToneFields& fields);

// WriteStoredSettings: writes the controls' values; false when they could not be written.
bool WriteStoredSettings(const SettingsStore& store, const SettingsView& view, const ToneFields& fields);

} // namespace tovin
