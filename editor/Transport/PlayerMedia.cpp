/*
 * Compares a player's source with a file path to tell whether that file is already set.
 */
#include "editor/Transport/PlayerMedia.h"

#include "editor/Transport/TransportPlayer.h"
#include "platform/PathIdentity.h"

#include <QUrl>

namespace tesk::transport {

bool holdsMedia(const TransportPlayer& player, const QString& path)
{
    const QUrl source = player.source();
    // An empty path matches no player.
    return !path.isEmpty() && source.isLocalFile() && platform::samePath(source.toLocalFile(), path);
}

} // namespace tesk::transport
