#pragma once

#include "model/Project.h"

#include <QAudioFormat>
#include <QString>
#include <atomic>
#include <memory>

namespace tesk {

class AudioGraphSource;

// Everything one render of the timeline mix needs, copied when it is submitted; the job never
// touches the preview that asked for it.
struct MixRenderJob {
    Project project;
    QAudioFormat format;
    QString wavPath;
    QString scriptPath;
    QString ffmpeg;
    // Live re-mixes during playback: silence when nothing sounds, one filter thread, idle
    // priority and no length limit.
    bool live = false;
    std::shared_ptr<const AudioGraphSource> graphs;
    std::shared_ptr<std::atomic_bool> cancel;
};

struct MixRenderResult {
    bool cancelled = false;
    bool success = false;
    // False when nothing could sound and no file was made.
    bool hasFile = false;
    qint64 dataOffset = 0;
    qint64 dataSize = 0;
    // Why it failed: ffmpeg's last error output, or a sentence of ours.
    QString detail;
};

// Longest ffmpeg command line a full render starts.
inline constexpr qsizetype kMixCommandLimit = 28000;

// Renders the mix into `wavPath` in the job's format: WAVE (RF64 when large) of interleaved
// PCM from timeline time 0. Blocks until ffmpeg ends or the cancel flag is seen (within 20 ms).
// The filter script is always removed; on cancel the mix file too.
MixRenderResult renderMix(const MixRenderJob& job);

// The ffmpeg arguments of a render, inputs given one decoding thread each.
QStringList mixArguments(const MixRenderJob& job, const QStringList& inputs);

} // namespace tesk
