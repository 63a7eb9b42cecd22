#pragma once

#include "model/Project.h"

#include <QAudioFormat>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace tesk {

class AudioGraphSource;
class MixCoverage;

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
    // Rendered in stretches into a file laid out beforehand (see renderMixStreamed).
    bool streamed = false;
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

// How much a streamed render renders first from the position the output wants (ms).
inline constexpr qint64 kMixHeadMs = 2000;

// Called on the render thread once the mix file can be played: its samples' offset and size, and
// whether all of it is there already.
using MixPlayable = std::function<void(qint64 dataOffset, qint64 dataSize, bool whole)>;

// The frames of the whole mix of `job`, for its coverage; 0 when it cannot be rendered in
// stretches (a rate other than the graph's 48 kHz, or a mix too large for a RIFF file).
qint64 streamedMixFrames(const MixRenderJob& job);

// Renders the mix into `wavPath` stretch by stretch where the graph can be cut: first from the
// frame `coverage` wants, a short head, then on to the end, then what lies before; a new wish
// outside the stretch being rendered starts over from there. Every stretch holds the samples the
// whole render has there. Calls `playable` after the first stretch. Where the graph cannot be
// cut, falls back to `renderMix` (result `streamed` false). Blocks like `renderMix`.
MixRenderResult renderMixStreamed(
    const MixRenderJob& job, const std::shared_ptr<MixCoverage>& coverage, const MixPlayable& playable);

} // namespace tesk
