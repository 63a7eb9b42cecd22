#include "services/ResourceClient.h"

#include <QTimer>

namespace tesk {

ResourceClient::ResourceClient(QObject* parent)
    : QObject(parent)
{
}

ResourceClient::~ResourceClient() = default;

QJsonObject ResourceClient::entry(const QString&) const
{
    return {};
}

void ResourceClient::download(const QString& resourceId, const QString&)
{
    QTimer::singleShot(0, this, [this, resourceId] { emit failed(resourceId, QStringLiteral("在线资源暂不可用。")); });
}

void ResourceClient::sync()
{
    QTimer::singleShot(0, this, [this] { emit changed(); });
}

QString ResourceClient::deliveredVersion(const QString&) const
{
    return {};
}

QString ResourceClient::localFile(const QString&, const QString&) const
{
    return {};
}

} // namespace tesk
