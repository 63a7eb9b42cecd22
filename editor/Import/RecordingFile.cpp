#include "editor/Import/RecordingFile.h"

#include "model/Project.h"

#include <QFileInfo>

namespace tesk {

QMediaFormat recordingFormat()
{
    QMediaFormat format(QMediaFormat::Wave);
    format.setAudioCodec(QMediaFormat::AudioCodec::Wave);
    return format;
}

QString recordingsFolder(const QString& projectFile)
{
    return QFileInfo(projectFile).absolutePath() + QStringLiteral("/recordings");
}

QString recordingFileName()
{
    return QStringLiteral("recording-") + newId() + QStringLiteral(".wav");
}

} // namespace tesk
