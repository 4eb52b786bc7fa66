#include "SettingsStore.h"

#include "SettingsView.h"
#include "ToneFields.h"

#include "SafeFile.h"
#include "TimeLimit.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include "NoteNames.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

namespace tovin {

namespace {

// Nine values take a few hundred bytes; a larger file is not ours to read.
constexpr std::size_t kMaxStoredSettingsBytes = 64 * 1024;

// A stored value as a 32-bit whole number: an optionally signed run of decimal digits. Anything
// else (text, a list, a number with a fraction) is not one. Values up to 2^32 - 1 are taken as
// the 32-bit pattern they are, as an unsigned 32-bit value would be.
std::optional<int> wholeNumber(const QVariant& value) {
    if (!value.isValid())
        return std::nullopt;
    qlonglong number = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        number = value.toLongLong();
        break;
    case QMetaType::QString: {
        const QString text = value.toString();
        int digits = 0;
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (i == 0 && (c == u'-' || c == u'+'))
                continue;
            if (c < u'0' || c > u'9')
                return std::nullopt;
            ++digits;
        }
        if (digits == 0 || digits > 12)
            return std::nullopt;
        number = text.toLongLong();
        break;
    }
    default:
        return std::nullopt;
    }
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(number)));
}

struct IndexValue {
    const char* name;
    int StoredSettings::*field;
    SettingList list;
};
struct FlagValue {
    const char* name;
    bool StoredSettings::*field;
};

// Reading order; the Booleans are written in another order (below).
constexpr IndexValue Indexes[] = {
    {"Fs", &StoredSettings::Fs, SettingList::FSList},
    {"Buffers", &StoredSettings::Buffers, SettingList::Buffers},
    {"BufferSize", &StoredSettings::BufferSize, SettingList::BufferSizeEdit},
    {"SoundQ", &StoredSettings::SoundQ, SettingList::cboSoundQuality},
    {"WaveForm", &StoredSettings::WaveForm, SettingList::WaveForm},
};
constexpr FlagValue ReadFlags[] = {
    {"Flashscreenwhenfinished", &StoredSettings::Flashscreenwhenfinished},
    {"DisableScreensaver", &StoredSettings::DisableScreensaver},
    {"FreqSlider1", &StoredSettings::FreqSlider1},
    {"PositiveOffset", &StoredSettings::PositiveOffset},
};
constexpr FlagValue WriteFlags[] = {
    {"Flashscreenwhenfinished", &StoredSettings::Flashscreenwhenfinished},
    {"FreqSlider1", &StoredSettings::FreqSlider1},
    {"DisableScreensaver", &StoredSettings::DisableScreensaver},
    {"PositiveOffset", &StoredSettings::PositiveOffset},
};

// The tenth value, written only while it is set.
constexpr const char* kSignalView = "SignalView";
// The clean-signal options, each written only while it is on.
constexpr const char* kRampMs = "RampMs";
constexpr const char* kExactLength = "ExactLength";
constexpr const char* kBandLimited = "BandLimited";
// The per-ear options, written only while on.
constexpr const char* kStereo = "Stereo";
constexpr const char* kStereoRoute = "StereoRoute";
constexpr const char* kStereoInvertRight = "StereoInvertRight";
constexpr const char* kStereoBeat = "StereoBeat";
// The option "gapless scripts", likewise.
constexpr const char* kGaplessScripts = "GaplessScripts";
// The dither, likewise ("Dither"), beside the clean-signal options.
constexpr const char* kDither = "Dither";

// A choice of a list's later items (the high rates, the wide resolutions) is stored beside the list's
// own value, which then holds the last of its items of old: a program that knows only those finds a
// choice of its own there. The later choice counts only while the list's value is still that one, so
// a choice made since by such a program wins.
struct LaterChoice {
    const char* name;
    int StoredSettings::*field;
    const OutputChoiceList& (*list)();
};
const LaterChoice LaterChoices[] = {
    {"HighFs", &StoredSettings::Fs, bandwidthList},
    {"HighSoundQ", &StoredSettings::SoundQ, resolutionList},
};

void readLaterChoices(const QSettings& file, StoredSettings& settings) {
    for (const LaterChoice& c : LaterChoices) {
        const OutputChoiceList& list = c.list();
        const std::optional<int> later = wholeNumber(file.value(QLatin1String(c.name)));
        if (later && settings.*c.field == list.addedFrom - 1 && *later >= list.addedFrom &&
            *later < static_cast<int>(list.texts.size()))
            settings.*c.field = *later;
    }
}

// The concert pitch, the note entry and the calibrations, likewise.
constexpr const char* kConcertPitch = "ConcertPitch";
constexpr const char* kNoteEntry = "NoteEntry";
constexpr int kStandardPitchTenths = 4400;
// One calibration's values: the key "Calibration<n><part>".
QString calibrationKey(std::size_t n, const char* part) {
    return QStringLiteral("Calibration%1%2").arg(n).arg(QLatin1String(part));
}
// Readings, ceilings and frequencies as whole numbers: hundredths of a dB or a Hz, microvolts.
double unitScale(MeterUnit unit) {
    return unit == MeterUnit::SoundPressure ? 100.0 : 1e6;
}

// A value written only while it is set: missing or unreadable reads as 0.
int optionalNumber(const QSettings& file, const char* key) {
    return wholeNumber(file.value(QLatin1String(key))).value_or(0);
}

StereoOptions readStereo(const QSettings& file) {
    StereoOptions stereo;
    stereo.on = optionalNumber(file, kStereo) != 0;
    if (!stereo.on)
        return stereo;
    const int route = optionalNumber(file, kStereoRoute);
    if (route >= 0 && route <= 2)
        stereo.route = static_cast<StereoRoute>(route);
    stereo.invertRight = optionalNumber(file, kStereoInvertRight) != 0;
    const int beat = optionalNumber(file, kStereoBeat);
    if (beat >= -StereoOptions::kMaxBeatCentiHz && beat <= StereoOptions::kMaxBeatCentiHz)
        stereo.beatCentiHz = beat;
    return stereo;
}

// A device's name in the file: percent-encoded, so that no character of it (a comma, a quote, a
// line end) means anything to the file's format.
std::string encodedDevice(const std::string& device) {
    return QUrl::toPercentEncoding(QString::fromStdString(device)).toStdString();
}

std::vector<DeviceCalibration> readCalibrations(const QSettings& file) {
    std::vector<DeviceCalibration> calibrations;
    for (std::size_t n = 1; n <= StoredSettings::kMaxCalibrations; ++n) {
        const QVariant device = file.value(calibrationKey(n, "Device"));
        if (!device.isValid())
            break;
        const std::optional<int> unit = wholeNumber(file.value(calibrationKey(n, "Unit")));
        const std::optional<int> reading = wholeNumber(file.value(calibrationKey(n, "Reading")));
        const std::optional<int> level = wholeNumber(file.value(calibrationKey(n, "Level")));
        const std::optional<int> frequency = wholeNumber(file.value(calibrationKey(n, "Frequency")));
        const QVariant ceilingValue = file.value(calibrationKey(n, "Ceiling"));
        const std::optional<int> ceiling = wholeNumber(ceilingValue);
        if (device.typeId() != QMetaType::QString || !unit || (*unit != 0 && *unit != 1) || !reading ||
            !level || !frequency || (ceilingValue.isValid() && !ceiling))
            continue;
        DeviceCalibration c;
        c.device = QUrl::fromPercentEncoding(device.toString().toLatin1()).toStdString();
        c.calibration.unit = static_cast<MeterUnit>(*unit);
        const double scale = unitScale(c.calibration.unit);
        c.calibration.reading = *reading / scale;
        c.calibration.level = *level;
        c.calibration.frequency = *frequency / 100.0;
        if (ceiling)
            c.calibration.ceiling = *ceiling / scale;
        if (!c.device.empty() && c.calibration.valid())
            calibrations.push_back(c);
    }
    return calibrations;
}

void writeCalibrations(const std::vector<DeviceCalibration>& calibrations, std::string& text) {
    std::size_t n = 0;
    for (const DeviceCalibration& c : calibrations) {
        if (++n > StoredSettings::kMaxCalibrations)
            break;
        const double scale = unitScale(c.calibration.unit);
        const auto line = [&](const char* part, const std::string& value) {
            text += calibrationKey(n, part).toStdString() + "=" + value + "\n";
        };
        const auto number = [](double v) { return std::to_string(std::llround(v)); };
        line("Device", encodedDevice(c.device));
        line("Unit", std::to_string(static_cast<int>(c.calibration.unit)));
        line("Reading", number(c.calibration.reading * scale));
        line("Level", std::to_string(c.calibration.level));
        line("Frequency", number(c.calibration.frequency * 100.0));
        if (c.calibration.ceiling)
            line("Ceiling", number(*c.calibration.ceiling * scale));
    }
}

// Every stored index must name an item of its list: a list left without a selection would leave
// the later start-up steps (the sample rate from the bandwidth text) nothing to read.
bool indexesFit(const StoredSettings& settings, const SettingsView& view) {
    for (const IndexValue& v : Indexes) {
        const int index = settings.*v.field;
        if (index < 0 || index >= view.itemCount(v.list))
            return false;
    }
    return true;
}

} // namespace

QString SettingsStore::filePath() const {
    if (!m_filePath.isEmpty())
        return m_filePath;
    // Where QSettings("Vestrel", "Tovin Generator") keeps it; QSettings itself would fix the folder
    // at its first use in the process.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Vestrel/Tovin Generator.conf");
}

std::optional<StoredSettings> SettingsStore::read() const {
    const QString path = filePath();
    // Only a regular file of a sensible size is handed to the settings reader, which would wait on
    // a FIFO and read an endless file into memory.
    try {
        const std::string bytes = readDocumentFile(
            QFile::encodeName(path).toStdString(),
            {std::numeric_limits<std::size_t>::max(), kMaxStoredSettingsBytes, kMaxStoredSettingsBytes});
        if (bytes.size() >= kMaxStoredSettingsBytes)
            return std::nullopt;
    } catch (const FileError&) {
        return std::nullopt;
    }
    const QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError || !file.contains(QStringLiteral("Fs")))
        return std::nullopt;
    StoredSettings settings;
    for (const IndexValue& v : Indexes) {
        const std::optional<int> number = wholeNumber(file.value(QLatin1String(v.name)));
        if (!number)
            return std::nullopt;
        settings.*v.field = *number;
    }
    for (const FlagValue& v : ReadFlags) {
        const std::optional<int> number = wholeNumber(file.value(QLatin1String(v.name)));
        if (!number)
            return std::nullopt;
        settings.*v.field = *number != 0;
    }
    settings.SignalView1 = optionalNumber(file, kSignalView) != 0;
    const int ramp = optionalNumber(file, kRampMs);
    settings.signal.rampMs =
        ramp >= SignalOptions::kMinRampMs && ramp <= SignalOptions::kMaxRampMs ? ramp : 0;
    settings.signal.exactLength = optionalNumber(file, kExactLength) != 0;
    settings.signal.bandLimited = optionalNumber(file, kBandLimited) != 0;
    settings.signal.dither = optionalNumber(file, kDither) != 0;
    readLaterChoices(file, settings);
    settings.Stereo = readStereo(file);
    settings.GaplessScripts = optionalNumber(file, kGaplessScripts) != 0;
    const int pitch = optionalNumber(file, kConcertPitch);
    if (ConcertPitch::allowed(pitch / 10.0))
        settings.ConcertPitchTenths = pitch;
    settings.NoteEntry = optionalNumber(file, kNoteEntry) != 0;
    settings.Calibrations = readCalibrations(file);
    return settings;
}

bool SettingsStore::write(const StoredSettings& settings) const {
    // The file as the settings reader reads it, written whole: whatever the old file held (another
    // program's values, garbage) does not make a successful write look like a failed one.
    std::string text = "[General]\n";
    std::string later;
    for (const IndexValue& v : Indexes) {
        int index = settings.*v.field;
        for (const LaterChoice& c : LaterChoices) {
            // Only a later item of the list: a number beyond it (a file's garbage, read as it stands)
            // is written as it stands too, never turned into one of the list's own items.
            if (c.field == v.field && c.list().addedFrom > 0 && index >= c.list().addedFrom &&
                index < static_cast<int>(c.list().texts.size())) {
                later += std::string(c.name) + "=" + std::to_string(index) + "\n";
                index = c.list().addedFrom - 1;
            }
        }
        text += std::string(v.name) + "=" + std::to_string(index) + "\n";
    }
    for (const FlagValue& v : WriteFlags)
        text += std::string(v.name) + "=" + (settings.*v.field ? "1" : "0") + "\n";
    // The view's mark only while it is set: a file of a user who never showed it keeps the nine.
    if (settings.SignalView1)
        text += std::string(kSignalView) + "=1\n";
    if (settings.signal.rampMs > 0)
        text += std::string(kRampMs) + "=" + std::to_string(settings.signal.rampMs) + "\n";
    if (settings.signal.exactLength)
        text += std::string(kExactLength) + "=1\n";
    if (settings.signal.bandLimited)
        text += std::string(kBandLimited) + "=1\n";
    // Likewise the per-ear options only while on.
    if (settings.Stereo.on) {
        const StereoOptions& s = settings.Stereo;
        text += std::string(kStereo) + "=1\n";
        text += std::string(kStereoRoute) + "=" + std::to_string(static_cast<int>(s.route)) + "\n";
        text += std::string(kStereoInvertRight) + "=" + (s.invertRight ? "1" : "0") + "\n";
        text += std::string(kStereoBeat) + "=" + std::to_string(s.beatCentiHz) + "\n";
    }
    if (settings.GaplessScripts)
        text += std::string(kGaplessScripts) + "=1\n";
    if (settings.ConcertPitchTenths != kStandardPitchTenths && ConcertPitch::allowed(settings.concertPitch()))
        text += std::string(kConcertPitch) + "=" + std::to_string(settings.ConcertPitchTenths) + "\n";
    if (settings.NoteEntry)
        text += std::string(kNoteEntry) + "=1\n";
    writeCalibrations(settings.Calibrations, text);
    text += later;
    if (settings.signal.dither)
        text += std::string(kDither) + "=1\n";
    const std::string path = QFile::encodeName(filePath()).toStdString();
    // On a thread of its own: a file system that stops answering must not keep the window from
    // closing. The work owns what it uses, since it may outlive this call.
    auto written = std::make_shared<std::atomic<bool>>(false);
    const bool finished = runWithin(kStoredSettingsWriteLimit, [path, text, written] {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        try {
            replaceFile(path, text);
            written->store(true);
        } catch (const FileError&) {
        }
    });
    return finished && written->load();
}

StoredSettings ReadStoredSettings(const SettingsStore& store, SettingsView& view, ToneFields& fields) {
    std::optional<StoredSettings> stored = store.read();
    const StoredSettings settings = stored && indexesFit(*stored, view) ? *stored : StoredSettings{};
    for (const IndexValue& v : Indexes)
        view.selectItem(v.list, settings.*v.field);
    view.setItemChecked(SettingItem::Flashscreenwhenfinished1, settings.Flashscreenwhenfinished);
    view.setItemChecked(SettingItem::DisableScreensaver, settings.DisableScreensaver);
    view.setItemChecked(SettingItem::FreqSlider1, settings.FreqSlider1);
    view.setItemChecked(SettingItem::SignalView1, settings.SignalView1);
    fields.setChecked(ToneCheck::chkPositiveOffset, settings.PositiveOffset);
    fields.setSignalOptions(settings.signal);
    fields.setStereoOptions(settings.Stereo);
    return settings;
}

StoredSettings CurrentSettings(const SettingsView& view, const ToneFields& fields) {
    StoredSettings settings;
    for (const IndexValue& v : Indexes)
        settings.*v.field = view.selectedItem(v.list);
    settings.Flashscreenwhenfinished = view.isItemChecked(SettingItem::Flashscreenwhenfinished1);
    settings.DisableScreensaver = view.isItemChecked(SettingItem::DisableScreensaver);
    settings.FreqSlider1 = view.isItemChecked(SettingItem::FreqSlider1);
    settings.SignalView1 = view.isItemChecked(SettingItem::SignalView1);
    settings.PositiveOffset = fields.isChecked(ToneCheck::chkPositiveOffset);
    settings.signal = fields.signalOptions();
    settings.Stereo = fields.stereoOptions();
    return settings;
}

bool WriteStoredSettings(const SettingsStore& store, const SettingsView& view, const ToneFields& fields) {
    return store.write(CurrentSettings(view, fields));
}

} // namespace tovin
