/*
 * Gives both clients plain lifetimes and cancels that end no request: SeparationClient's only
 * emits changed, NarrationClient's does nothing.
 */
#include "editor/Speech/SpeechClients.h"

namespace tesk {

SeparationClient::SeparationClient(QObject* parent)
    : QObject(parent)
{
}

SeparationClient::~SeparationClient() = default;

void SeparationClient::cancel()
{
    emit changed();
}

NarrationClient::NarrationClient(QObject* parent)
    : QObject(parent)
{
}

NarrationClient::~NarrationClient() = default;

void NarrationClient::cancel()
{
}

} // namespace tesk
