/*
 * Gives the audio preview tests a sound of known level, a countable ffmpeg and a record of
 * signals. levelProject() stores the level as a clip's volume, LevelGraph turns it into an ffmpeg
 * source, and the preview renders that with the program named in TESK_FFMPEG, which CountingFfmpeg
 * replaces by a script. PreviewSpy then tells when the mix is ready, and int16Samples() makes the
 * resulting bytes comparable with level * 32768.
 */
#pragma once

#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "media/audio/AudioGraphSource.h"
#include "media/audio/AudioOutputRoute.h"
#include "media/audio/AudioPreview.h"
#include "model/Project.h"
#include "platform/FfmpegLocator.h"
#include "platform/NullAudioStream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <vector>

namespace tesk::test {

// A graph that sounds a constant level, the first clip's volume, for the project's length; no
// inputs, so the mix needs nothing but ffmpeg. Nothing sounds without clips.
class LevelGraph : public AudioGraphSource {
public:
    // Ignores the span, so the graph covers the whole project whatever part is asked for. Level
    // 0.25 and 1500 ms give aevalsrc=0.25|0.25:s=48000:d=1.500[aout], with one expression for each
    // channel.
    AudioMixGraph audioGraph(const Project& project, AudioSpan) const override
    {
        if (project.clips.isEmpty())
            return {};
        const double level = project.clips.first().volume;
        return {true, m_inputs,
            {QStringLiteral("aevalsrc=%1|%1:s=48000:d=%2[aout]").arg(level).arg(project.length() / 1000.0, 0, 'f', 3)}};
    }
    // Extra input arguments, to make the command line long.
    QStringList m_inputs;
};

// A positioned project of one clip whose volume is the level LevelGraph plays.
inline Project levelProject(double level, qint64 lengthMs, bool hasAudio = true)
{
    // The asset's path need not exist, as LevelGraph never names it as an input. The id ties the
    // clip to the asset.
    Project project;
    project.positioned = true;
    Asset asset;
    asset.id = QStringLiteral("a");
    asset.path = QStringLiteral("/media/a.wav");
    asset.durationMs = 600000;
    asset.hasAudio = hasAudio;
    asset.frameRate = 30;
    project.assets << asset;
    Clip clip = makeClip(QStringLiteral("a"), 0, lengthMs);
    clip.startMs = 0;
    clip.volume = level;
    project.clips << clip;
    return project;
}

// ffmpeg through TESK_FFMPEG: counts its runs, then runs `body` (default: the real ffmpeg).
class CountingFfmpeg {
public:
    explicit CountingFfmpeg(const QByteArray& body = {})
        : m_real(platform::ffmpegExecutable())
        , m_env("TESK_FFMPEG", QDir(m_dir.path()).filePath(QStringLiteral("ffmpeg")).toLocal8Bit())
    {
        const QString program = QDir(m_dir.path()).filePath(QStringLiteral("ffmpeg"));
        const QByteArray run = body.isEmpty() ? "exec '" + m_real.toLocal8Bit() + "' \"$@\"" : body;
        // The empty loop leaves the last argument, the output file, in $out for the body to use.
        // The line is added to the runs file before the body, so a run that fails or is killed
        // still counts.
        writeFile(
            program, "#!/bin/sh\nfor out; do :; done\necho x >> '" + runsFile().toLocal8Bit() + "'\n" + run + "\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    int runs() const { return readFile(runsFile()).count('\n'); }
    QString folder() const { return m_dir.path(); }

private:
    QString runsFile() const { return QDir(m_dir.path()).filePath(QStringLiteral("runs")); }
    // The order matters: the folder must exist before its path is used, and the real ffmpeg must
    // be found before m_env changes TESK_FFMPEG, or the script would run itself.
    QTemporaryDir m_dir;
    QString m_real;
    ScopedEnvironment m_env;
};

// Records what an audio preview announces.
struct PreviewSpy {
    // Must be made before the prepare() it watches, which may announce inside the call. The
    // connections point to this object, so a copy would record nothing.
    explicit PreviewSpy(AudioPreview& preview)
    {
        QObject::connect(&preview, &AudioPreview::prepared, [this] { ++prepared; });
        QObject::connect(&preview, &AudioPreview::failed, [this](const QString& message) { failures << message; });
        QObject::connect(
            &preview, &AudioPreview::outputFailed, [this](const QString& message) { failures << message; });
        QObject::connect(&preview, &AudioPreview::outputStarted, [this](qlonglong at) { starts << at; });
        QObject::connect(&preview, &AudioPreview::audioBufferReceived, [this](const QAudioBuffer&) { ++buffers; });
    }
    bool waitPrepared(int count = 1) const
    {
        // The count is a total since the spy was made. A failure already in the list ends the wait
        // at once, so expected ones have to be taken out first.
        return QTest::qWaitFor([&] { return prepared >= count || !failures.isEmpty(); }, 60000) && prepared >= count;
    }

    int prepared = 0;
    QStringList failures;
    QList<qlonglong> starts;
    int buffers = 0;
};

inline std::vector<qint16> int16Samples(const QByteArray& bytes)
{
    // An odd last byte is dropped: 5 bytes give 2 samples.
    std::vector<qint16> samples(bytes.size() / 2);
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

inline QStringList filesIn(const QString& folder)
{
    // Plain names without the folder, subfolders left out.
    return QDir(folder).entryList(QDir::Files);
}

} // namespace tesk::test
