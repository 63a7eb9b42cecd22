#pragma once

#include "media/CodeAnimationFrames.h"
#include "media/strip/TimelineSampleDiskCache.h"
#include "media/strip/TimelineSampleRequest.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

namespace tesk {

// What one batch did, for the scheduler's pacing.
struct TimelineSampleBatch {
    // ffmpeg processes started (at most one per batch); 0: the batch needed no decoder.
    int decoderRuns = 0;
    // Cache files written during the batch.
    int filesWritten = 0;
    // New samples left in the caller's unwritten list for a later batch to write.
    int samplesLeft = 0;
};

constexpr int timelineThumbnailWidth = 192;
constexpr int timelineThumbnailHeight = 116;

using TimelineSampleCallback = std::function<void(const TimelineSampleRequest&, const QImage&)>;
using TimelineCancelFlag = std::shared_ptr<std::atomic_bool>;

// Makes one image per request of a batch (one source, one kind, sorted by time): from the disk
// cache, from a still picture, or from one ffmpeg run for all the rest; a sample that cannot be
// made is a null image. A batch of code animations (one canvas) is drawn by one background
// renderer of `animations`, each thumbnail waited for at most 7 s; without one they stay null. Each image goes to
// `callback` on this thread as soon as it exists; the new ones are cached when the batch ends uncancelled. Blocks; runs
// on a worker thread. With `unwritten`, the samples an earlier batch left there are written once this batch's decoder
// is running (or at its end without one), whatever this batch's cancel says, and this batch's new samples are left
// there in their place: encoding pictures then overlaps decoding.
TimelineSampleBatch loadTimelineSamples(const QList<TimelineSampleRequest>& requests, const QString& cacheDir,
    const QString& ffmpeg, const TimelineCancelFlag& cancel, const TimelineSampleCallback& callback,
    bool playbackActive, TimelinePendingSamples* unwritten = nullptr,
    const CodeAnimationFrameSource* animations = nullptr);

// The ffmpeg arguments of a frame run over `misses` (sorted, first miss = seek point) and of a
// waveform run; `input` is the checked absolute source path.
QStringList timelineFrameArguments(
    const QString& input, const QList<TimelineSampleRequest>& misses, bool playbackActive);
QStringList timelineWaveArguments(const QString& input, const QList<TimelineSampleRequest>& misses);

} // namespace tesk
