#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tesk {

class ScrubPreview;

// The monitor's frame decoders, one per decoder key (a media path, or path "|" layer id when
// several layers show one moving file). Idle decoders are reused least recently used first;
// at least max(3, keys in use) stay warm, surplus ones retire without blocking, never more
// than 2 winding down at once; the frame caches share 128 MiB. GUI thread only.
class MonitorDecoderPool : public QObject {
    Q_OBJECT

public:
    static constexpr int kWarmDecoders = 3;
    static constexpr int kMaxRetiring = 2;
    static constexpr int kSharedBudgetKiB = 131072;

    explicit MonitorDecoderPool(QObject* parent = nullptr);
    ~MonitorDecoderPool() override;

    // The decoder of `key`, never null: the pool's own, else an idle one (not in
    // `protectedKeys`) taken over from another key once 3 exist, else a new one.
    ScrubPreview* acquireDecoder(const QString& key, const QSet<QString>& protectedKeys);
    // The keys the last sync needs; every other decoder is idle.
    void setDecodersInUse(const QSet<QString>& keys) { m_decodersInUse = keys; }
    const QSet<QString>& inUse() const { return m_decodersInUse; }
    // Shrinks the pool and gives idle decoders the shared idle budget.
    void trimDecoders();

    ScrubPreview* decoder(const QString& key) const { return m_decoders.value(key); }
    bool contains(const QString& key) const { return m_decoders.contains(key); }
    QStringList keys() const { return m_decoders.keys(); }
    qsizetype size() const { return m_decoders.size(); }
    bool idleCancelledKey(const QString& key) const { return m_idleCancelled.contains(key); }
    // Retired decoders that still exist.
    qint64 retiredDecoderCount() const;
    // Seeks of the pool's decoders (retired ones not counted).
    int playbackDecoderSeeks() const;

signals:
    // The decoder of `key` shows a new frame.
    void frameChanged(const QString& key);

private:
    QString victim(const QSet<QString>& protectedKeys) const;
    void connectDecoder(const QString& key, ScrubPreview* decoder);

    QMap<QString, ScrubPreview*> m_decoders;
    QHash<QString, quint64> m_useStamps;
    QSet<QString> m_decodersInUse;
    QSet<QString> m_idleCancelled;
    QList<QPointer<ScrubPreview>> m_retiredDecoders;
    quint64 m_useCounter = 0;
};

} // namespace tesk
