/*
 * Reads, checks and writes the user's preferences and tells the interface what changed. setValue
 * validates, writes to the settings store, then signals; values() reads the store back and adds
 * run-time state such as the cache size and the encoder. The font size and theme are also held in
 * members, which setValue keeps in step with the store. Start-up work waits for the event loop,
 * and the destructor stops the encoder probe and the sweep threads before the members go.
 */
#include "app/Preferences.h"

#include "app/AudioDevices.h"
#include "app/CacheFolder.h"
#include "app/PopupHover.h"
#include "app/PreferenceKeys.h"
#include "app/SettingHelp.h"
#include "app/Themes.h"
#include "app/UiLanguage.h"
#include "model/settings/InspectorSections.h"
#include "model/settings/JsonChecks.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMediaDevices>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>

namespace tesk {

namespace {

bool listsDevice(const QVariantList& devices, const QVariant& id)
{
    return std::any_of(devices.cbegin(), devices.cend(),
        [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("id")) == id; });
}

// A number for a numeric key, or nothing when the value must be refused.
std::optional<QVariant> acceptedNumber(const PreferenceKey& key, const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Out-of-range input is refused, not clamped: fontPercent 131 fails. NaN needs the isfinite
    // test because both range comparisons are false for it.
    if (!ok || !std::isfinite(number) || number < key.minimum || number > key.maximum)
        return std::nullopt;
    if (key.defaultValue.typeId() == QMetaType::Double)
        return QVariant(number);
    if (!settings::wholeNumber(number))
        return std::nullopt;
    const int whole = int(number);
    // 480 lies between 360 and 1080 yet is refused, as just these four heights are allowed.
    if (key.name == QLatin1String("defaultProxyHeight") && whole != 360 && whole != 540 && whole != 720
        && whole != 1080)
        return std::nullopt;
    return QVariant(whole);
}

} // namespace

Preferences::Preferences(QObject* parent)
    : QObject(parent)
{
    QSettings settings;
    m_fontPercent
        = std::clamp(settings.value(preferenceSettingsKey(QStringLiteral("fontPercent")), 100).toInt(), 80, 130);
    const QString storedTheme = settings.value(preferenceSettingsKey(QStringLiteral("theme")), m_theme).toString();
    if (isThemeId(storedTheme))
        m_theme = storedTheme;

    if (UiLanguage* language = UiLanguage::instance()) {
        connect(language, &UiLanguage::languageChanged, this, &Preferences::devicesChanged);
        connect(language, &UiLanguage::languageChanged, this, &Preferences::themesChanged);
    }
    m_mediaDevices = new QMediaDevices(this);
    // A change in the outputs also raises audioDeviceChanged, as the stored or default device may
    // have come or gone; a change in the inputs only refreshes the lists.
    connect(m_mediaDevices, &QMediaDevices::audioOutputsChanged, this, [this] {
        emit devicesChanged();
        emit audioDeviceChanged();
    });
    connect(m_mediaDevices, &QMediaDevices::audioInputsChanged, this, &Preferences::devicesChanged);

    m_probeProcess = new QProcess(this);
    connect(m_probeProcess, &QProcess::finished, this, &Preferences::probeFinished);
    connect(m_probeProcess, &QProcess::errorOccurred, this, &Preferences::probeFailedToStart);

    // Deferred to the event loop, so an owner that calls setProtectedCachePaths right after
    // construction has done so before the first sweep reads the list.
    QTimer::singleShot(0, this, &Preferences::startUp);
}

Preferences::~Preferences()
{
    // Disconnected first, or the kill below would call probeFinished on an object being destroyed.
    m_probeProcess->disconnect(this);
    if (m_probeProcess->state() != QProcess::NotRunning) {
        m_probeProcess->kill();
        m_probeProcess->waitForFinished(1000);
    }
    // Sweeps stop between two files, so teardown does not wait for a whole walk.
    const QList<QThread*> threads = findChildren<QThread*>();
    // All are asked to stop before any is waited for, so they wind down together. The waits
    // matter: the threads are children, and destroying a running QThread aborts the program.
    for (QThread* thread : threads)
        thread->requestInterruption();
    for (QThread* thread : threads)
        thread->wait();
}

void Preferences::startUp()
{
    prepareCacheRoot(cacheRoot());
    sweep(false);
    if (values().value(QStringLiteral("hardwareEncoding")).toBool())
        startHardwareEncoderProbe();
}

QVariant Preferences::storedValue(const QString& key, const QVariant& fallback)
{
    const PreferenceKey* known = findPreferenceKey(key);
    // For a key in the table its own default is used and `fallback` is ignored.
    const QVariant stored = QSettings().value(preferenceSettingsKey(key), known ? known->defaultValue : fallback);
    return known ? storedPreferenceValue(*known, stored) : stored;
}

QVariantMap Preferences::values() const
{
    QSettings settings;
    QVariantMap map;
    for (const PreferenceKey& key : preferenceKeys()) {
        const QVariant stored = settings.value(preferenceSettingsKey(key.name), key.defaultValue);
        map.insert(key.name, storedPreferenceValue(key, stored));
    }
    // Replaces the reading above, where whole numbers are not clamped: a stored 200 reads as 200
    // there, but the constructor holds 130, and the map must agree with fontScale.
    map.insert(QStringLiteral("fontPercent"), m_fontPercent);
    // From here on the names are run-time state, not in the key table, so setValue refuses them.
    map.insert(QStringLiteral("cachePath"), cacheRoot());
    map.insert(QStringLiteral("cacheBytes"), m_cacheBytes);
    map.insert(QStringLiteral("encoder"), m_encoder);
    map.insert(QStringLiteral("encoderProbing"), m_encoderProbing);
    map.insert(QStringLiteral("gpuUiActive"), m_gpuUiActive);
    return map;
}

void Preferences::setGpuUiActive(bool active)
{
    if (m_gpuUiActive == active)
        return;
    m_gpuUiActive = active;
    emit changed();
}

QVariantList Preferences::outputs() const
{
    return audioDeviceList(false);
}

QVariantList Preferences::inputs() const
{
    return audioDeviceList(true);
}

// An unknown key or a refused value returns false before the store is written here and before any
// signal.
bool Preferences::setValue(const QString& key, const QVariant& value)
{
    const PreferenceKey* known = findPreferenceKey(key);
    if (!known)
        return false;

    QVariant stored;
    const QString themeBefore = m_theme;
    // Each text key needs its own branch: one without would fall through to the last branch and be
    // checked as a number.
    if (key == QLatin1String("theme")) {
        const QString id = value.toString();
        if (!isThemeId(id))
            return false;
        stored = id;
        m_theme = id;
    } else if (key == QLatin1String("audioOutput") || key == QLatin1String("audioInput")) {
        if (!listsDevice(key == QLatin1String("audioInput") ? inputs() : outputs(), value))
            return false;
        stored = value;
    } else if (key == QLatin1String("cacheDirectory")) {
        QString folder;
        if (!adoptCacheFolder(value.toString(), &folder))
            return false;
        // The folder filled in by adoptCacheFolder is stored, not the caller's text.
        stored = folder;
    } else if (known->defaultValue.typeId() == QMetaType::Bool) {
        stored = value.toBool();
    } else {
        const std::optional<QVariant> number = acceptedNumber(*known, value);
        if (!number)
            return false;
        stored = *number;
    }

    // Written before the signals, because a listener that calls cacheRoot() or values() reads the
    // store afresh.
    QSettings().setValue(preferenceSettingsKey(key), stored);

    if (key == QLatin1String("fontPercent")) {
        if (m_fontPercent != stored.toInt()) {
            m_fontPercent = stored.toInt();
            emit fontScaleChanged();
        }
    } else if (key == QLatin1String("audioOutput")) {
        emit audioDeviceChanged();
    } else if (key == QLatin1String("cacheDirectory")) {
        // The old total belonged to the old folder. If a sweep is already running, the call below
        // is dropped, but receiveSweep sees that the root moved and starts another.
        m_cacheBytes = 0;
        emit cacheDirectoryChanged();
        sweep(false);
    } else if (key == QLatin1String("hardwareEncoding") && stored.toBool()) {
        startHardwareEncoderProbe();
    }
    if (m_theme != themeBefore)
        emit appearanceChanged();
    emit changed();
    return true;
}

QString Preferences::help(const QString& key, const QString& label) const
{
    return settingHelp(key, label);
}

QString Preferences::help(const QString& key) const
{
    return settingHelp(key);
}

QVariantList Preferences::themes() const
{
    return themeList();
}

QVariantMap Preferences::timelineColors() const
{
    return storedTimelineColors();
}

bool Preferences::setTimelineColor(const QString& kind, const QString& color)
{
    if (!storeTimelineColor(kind, color))
        return false;
    emit appearanceChanged();
    emit changed();
    return true;
}

QVariantMap Preferences::palette() const
{
    return tesk::themedPalette(m_theme);
}

QColor Preferences::themedColor(const QString& color, const QString& theme) const
{
    // Without `tesk::` the name would find this method and call itself without end; the same holds
    // for timelineColor and popupContainsPointer below.
    return tesk::themedColor(color, theme);
}

QColor Preferences::timelineColor(const QString& kind, const QString& label, bool selected, const QString& theme) const
{
    return tesk::timelineColor(kind, label, selected, theme);
}

bool Preferences::popupContainsPointer(QObject* popup, QObject* anchor) const
{
    return tesk::popupContainsPointer(popup, anchor);
}

bool Preferences::sectionModified(const QString& group, const QJSValue& values) const
{
    // toVariant turns nested JavaScript arrays and objects into lists and maps,
    // which then convert to JSON as a whole.
    return tesk::sectionModified(group, QJsonValue::fromVariant(values.toVariant()).toObject());
}

// For C++ callers; both overloads end in the same check on a JSON object.
bool Preferences::sectionModified(const QString& group, const QVariantMap& values) const
{
    return tesk::sectionModified(group, QJsonObject::fromVariantMap(values));
}

} // namespace tesk
