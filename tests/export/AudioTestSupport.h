#pragma once

#include "../media/MediaFixtures.h"
#include "TestProject.h"
#include "ToolRun.h"
#include "export/AudioGraph.h"
#include "model/Project.h"

#include <QFile>
#include <QTemporaryDir>
#include <QVector>
#include <cstring>

namespace tesk::test {

// A 48 kHz stereo WAV holding a constant level, so mixes can be checked sample by sample.
inline QString constantWav(const QString& name, double level, double seconds)
{
    return tesk::testing::fixtures_detail::made(name,
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("aevalsrc=%1|%1:s=48000:d=%2").arg(level).arg(seconds), QStringLiteral("-c:a"),
            QStringLiteral("pcm_f32le")});
}

inline QVector<float> floats(const QByteArray& bytes)
{
    QVector<float> samples(bytes.size() / qsizetype(sizeof(float)));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

// The graph's "[aout]" as interleaved 48 kHz stereo float samples, through a filter script as
// the exports use it; empty with `errors` set when ffmpeg refuses the graph.
inline QVector<float> renderGraph(const AudioGraph& graph, QByteArray* errors = nullptr)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("graph.filters"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(graph.filters.join(QStringLiteral(";\n")).toUtf8());
    file.close();
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
        QStringLiteral("error")};
    arguments << graph.inputs << QStringLiteral("-filter_complex_script") << script << QStringLiteral("-map")
              << QStringLiteral("[aout]") << QStringLiteral("-f") << QStringLiteral("f32le") << QStringLiteral("-ac")
              << QStringLiteral("2") << QStringLiteral("-ar") << QStringLiteral("48000") << QStringLiteral("pipe:1");
    const ToolRun run = runFfmpeg(arguments);
    if (errors)
        *errors = run.errors;
    if (!run.succeeded())
        return {};
    return floats(run.output);
}

// Decodes any audio file to interleaved 48 kHz stereo float samples.
inline QVector<float> decodeAudio(const QString& path)
{
    const ToolRun run = runFfmpeg({QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-ac"),
        QStringLiteral("2"), QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("pipe:1")});
    if (!run.succeeded())
        return {};
    return floats(run.output);
}

} // namespace tesk::test
