#pragma once

#include "app/SourceText.h"
#include "model/Project.h"

#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>

namespace tesk {

class SeparationClient;
class NarrationClient;
class MediaProbe;

// One background job on a clip, registered under timelineId + ":" + clipId.
// Jobs keep copies of the shared pointer, so a record may outlive its
// registration; every late result checks that it is still the registered one.
struct ClipOperation {
    QPointer<QThread> thread;
    QString key;
    QString clipId;
    QString timelineId;
    QString projectPath;
    QString assetId;
    QString kind;
    // What the interface calls the job, in source form: shown in the language of the moment.
    SourceText name;
    QString stage;
    QString token;
    QString voiceId;
    QString voiceBase;
    bool music = false;
    bool reversed = false;
    bool textClip = false;
    qint64 inMs = 0;
    qint64 outMs = 0;
    qint64 sourceIn = 0;
    qint64 sourceOut = 0;
    bool sourceReversed = false;
    double progress = -1.0;
    QStringList outputs;
    Clip clipSnapshot;
    MusicClip musicSnapshot;
    TextClip textSnapshot;
    Asset assetSnapshot;
    QJsonObject clipJson;
    std::function<void()> start;
    QPointer<SeparationClient> separation;
    QPointer<QProcess> process;
    // Files the child process writes until it completes (a partial render, a stem);
    // removed when the operation ends without keeping its outputs.
    QStringList partialFiles;
    // The unfinished last line of the child's standard output, kept until the rest arrives.
    QByteArray pendingOutput;
    QPointer<MediaProbe> probe;
    QPointer<NarrationClient> narration;
};

} // namespace tesk
