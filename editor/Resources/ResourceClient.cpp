/*
 * Answers every entry lookup with an empty object, and returns from download and sync requests
 * without doing anything.
 */
#include "editor/Resources/ResourceClient.h"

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

void ResourceClient::download(const QString&)
{
}

void ResourceClient::sync()
{
}

} // namespace tesk
