#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace tesk {

// The online resource catalogue, its downloads and the user's imports. Until
// the client is built it knows no resource: a sync ends at once and every download fails.
class ResourceClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit ResourceClient(QObject* parent = nullptr);
    ~ResourceClient() override;

    bool busy() const { return false; }

    // The catalogue item of a resource; empty when unknown.
    QJsonObject entry(const QString& resourceId) const;
    // Fetches a resource; `version` names the version to restore (empty: the newest).
    void download(const QString& resourceId, const QString& version = {});
    void sync();
    // The version of a resource that the last download delivered; empty when none.
    QString deliveredVersion(const QString& resourceId) const;
    // The local file of a downloaded resource's file entry; empty when there is none.
    QString localFile(const QString& resourceId, const QString& file) const;
    // A media-library item (a catalogue entry, or a user import when `local`) as media; none is
    // known yet, so none is ready.
    Q_INVOKABLE QVariantMap media(const QString& id, bool local) const
    {
        Q_UNUSED(id);
        Q_UNUSED(local);
        return {};
    }

signals:
    void changed();
    void ready(const QString& resourceId);
    void failed(const QString& resourceId, const QString& message);
    void mediaReady();
};

} // namespace tesk
