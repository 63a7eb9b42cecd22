#pragma once

#include <QAudioBuffer>
#include <QObject>

namespace tesk {

// Copies of the audio buffers a player sends to its output, for the level
// meter. Qt 6.4 players cannot hand them out, so nothing arrives until a
// decoding back end feeds this object.
class AudioBufferOutput : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void audioBufferReceived(const QAudioBuffer& buffer);
};

} // namespace tesk
