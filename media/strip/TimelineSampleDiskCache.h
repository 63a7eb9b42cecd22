#pragma once

#include "media/strip/TimelineSampleRequest.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <atomic>

namespace tesk {

// Thumbnails and waveform strips kept between runs: one flat folder, one JPEG (thumbnail) or
// PNG (strip, or a thumbnail the JPEG writer refused) per sample key. Only *.jpg and *.png
// files belong to it; anything else in the folder is left alone.
using TimelinePendingSamples = QList<QPair<TimelineSampleRequest, QImage>>;

constexpr int timelineCacheMostFiles = 4096;
constexpr qint64 timelineCacheMostBytes = qint64(512) * 1024 * 1024;

// The cached image of the request, or a null image when it is missing or unreadable.
QImage loadCachedTimelineSample(const QString& cacheDir, const TimelineSampleRequest& request);

// Writes each pair atomically until the flag is raised; answers the number of files written.
int writePendingSamples(const TimelinePendingSamples& pending, const QString& cacheDir, const std::atomic_bool& cancel);

// Deletes the files written longest ago until the folder is within both limits. Files that
// cannot be deleted, or are marked read-only, are passed over and still count.
void pruneTimelineCache(const QString& cacheDir);

} // namespace tesk
