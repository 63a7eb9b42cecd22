/*
 * Settles the sample layout, folder and file name of a new recording; the folder is merely named
 * here, so the caller has to create it before the recorder writes.
 */
#include "editor/Import/RecordingFile.h"

#include "model/Project.h"

#include <QFileInfo>

namespace tesk {

QAudioFormat recordingFormat()
{
    QAudioFormat format;
    format.setSampleRate(kRecordingSampleRate);
    format.setChannelCount(kRecordingChannels);
    format.setSampleFormat(QAudioFormat::Int16);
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
