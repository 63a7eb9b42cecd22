#pragma once

#include <QAudioDevice>
#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QMediaDevices;

namespace tesk {

struct CacheSweepResult;

// The user's application preferences (the "preferences/" group of the settings
// store), each key checked on every write, plus what the settings panel shows
// beside them: the media cache and its sweep, audio devices, the hardware
// encoder probe, help texts, themes, timeline colours and the popup hover test.
// One object, owned by the editor controller; GUI thread only.
class Preferences : public QObject {
    Q_OBJECT
    // Named for QML so that a property of this type has its members checked; the controller owns the one store.
    QML_NAMED_ELEMENT(Preferences)
    QML_UNCREATABLE("the preferences are the controller's")
    Q_PROPERTY(double fontScale READ fontScale NOTIFY fontScaleChanged)
    Q_PROPERTY(QVariantMap values READ values NOTIFY changed)
    Q_PROPERTY(QVariantList outputs READ outputs NOTIFY devicesChanged)
    Q_PROPERTY(QVariantList inputs READ inputs NOTIFY devicesChanged)
    // The themes' names are in the interface language, which changes nothing else here.
    Q_PROPERTY(QVariantList availableThemes READ themes NOTIFY themesChanged)
    // Every colour of the window is bound to the theme and the timeline colours: they announce
    // only their own changes, so a change of language or of another preference repaints nothing.
    Q_PROPERTY(QString theme READ theme NOTIFY appearanceChanged)
    // The named colours in the current theme, for Tone.
    Q_PROPERTY(QVariantMap palette READ palette NOTIFY appearanceChanged)
    Q_PROPERTY(QVariantMap timelineColors READ timelineColors NOTIFY appearanceChanged)
    Q_PROPERTY(bool cacheBusy READ cacheBusy NOTIFY changed)

public:
    explicit Preferences(QObject* parent = nullptr);
    ~Preferences() override;

    double fontScale() const { return m_fontPercent / 100.0; }
    QVariantMap values() const;
    QString theme() const { return m_theme; }
    QVariantMap palette() const;
    bool cacheBusy() const { return m_cacheBusy; }

    // Audio devices as {id, name} maps, the system default (empty id) first.
    QVariantList outputs() const;
    QVariantList inputs() const;

    Q_INVOKABLE bool setValue(const QString& key, const QVariant& value);
    // The value stored for `key` ("preferences/" group), read afresh: a key of the table in its
    // type and range, any other (the probed encoder) as stored, else `fallback`.
    static QVariant storedValue(const QString& key, const QVariant& fallback = {});

    // The media cache root (TeskMediaCache inside cacheDirectory), read anew
    // from the settings store on every call.
    static QString cacheRoot();
    Q_INVOKABLE bool setCacheDirectory(const QUrl& directory);
    // Sweeps without / with deleting every unprotected file; dropped while a
    // sweep runs.
    Q_INVOKABLE void refreshCache();
    Q_INVOKABLE void clearCache();

    // The audio devices stored in audioOutput / audioInput, or the platform
    // default when they are absent. Safe on any thread.
    static QAudioDevice outputDevice();
    static QAudioDevice inputDevice();

    // Tests the next hardware encoder candidate, or settles on the result.
    void probeEncoder();
    QStringList encoderCandidates() const { return m_encoderCandidates; }
    // How long one test encode may run before it is killed (8000 ms).
    void setEncoderProbeTimeout(int milliseconds) { m_probeTimeoutMs = milliseconds; }

    Q_INVOKABLE QString help(const QString& key, const QString& label) const;
    Q_INVOKABLE QString help(const QString& key) const;

    Q_INVOKABLE QVariantList themes() const;
    Q_INVOKABLE QVariantMap timelineColors() const;
    Q_INVOKABLE bool setTimelineColor(const QString& kind, const QString& color);
    Q_INVOKABLE QColor themedColor(const QString& color, const QString& theme) const;
    Q_INVOKABLE QColor timelineColor(
        const QString& kind, const QString& label, bool selected, const QString& theme) const;

    Q_INVOKABLE bool popupContainsPointer(QObject* popup, QObject* anchor = nullptr) const;

    // Whether an inspector section's values differ from their defaults. QML
    // passes plain JavaScript objects, nested arrays and objects included.
    Q_INVOKABLE bool sectionModified(const QString& group, const QJSValue& values) const;
    bool sectionModified(const QString& group, const QVariantMap& values) const;

    // Whether this run draws its interface on the GPU: the "gpuUi" setting as the program found it
    // at start, since a change takes effect on the next start. True until the program says.
    void setGpuUiActive(bool active);

    // Cache files that sweeps must keep, asked of their owner (the controller) whenever read: a
    // sweep reads them when it starts, so the owner builds the list then rather than on every edit.
    void setProtectedCachePaths(std::function<QStringList()> inUse) { m_protectedCachePaths = std::move(inUse); }
    QStringList protectedCachePaths() const { return m_protectedCachePaths ? m_protectedCachePaths() : QStringList(); }

signals:
    void fontScaleChanged();
    // The theme or a timeline colour changed; `changed` follows.
    void appearanceChanged();
    void changed();
    void themesChanged();
    void devicesChanged();
    void audioDeviceChanged();
    void cacheDirectoryChanged();
    void error(const QString& message);
    void cacheCleared();

private:
    void startUp();
    void sweep(bool clearAll);
    void receiveSweep(const CacheSweepResult& result);
    void startHardwareEncoderProbe();
    void probeFinished(int exitCode, QProcess::ExitStatus status);
    void probeFailedToStart(QProcess::ProcessError error);
    void settleEncoder(const QString& encoder);

    int m_fontPercent = 100;
    QString m_theme = QStringLiteral("tesk");
    bool m_cacheBusy = false;
    std::function<QStringList()> m_protectedCachePaths;
    qint64 m_cacheBytes = 0;
    QStringList m_encoderCandidates;
    QString m_encoder = QStringLiteral("libx264");
    bool m_encoderProbing = false;
    bool m_gpuUiActive = true;
    QMediaDevices* m_mediaDevices = nullptr;
    QProcess* m_probeProcess = nullptr;
    int m_probeTimeoutMs = 8000;
    quint64 m_probeSerial = 0; // identifies the running test for its kill timer
};

} // namespace tesk
