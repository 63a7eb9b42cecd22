#pragma once

#include "media/ProxyMedia.h"

#include <QProcess>

namespace tesk {

// The proxy files of the timeline media: the one ffmpeg run that makes them and the choices they follow.
struct ProxyState {
    QProcess process;
    ProxyMedia media{process};
    ProxyPreferences preferences;
};

} // namespace tesk
