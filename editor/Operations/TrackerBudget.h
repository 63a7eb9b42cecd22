#pragma once

#include "editor/Operations/RawFrameReader.h"

#include <QSize>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace tesk {

// What one tracking run may decode and how its progress is shared out: grey frames fitted into a
// square, at no more than `maxFps` and at a rate that keeps a run near `frameBudgetMs` / 1000
// frames, with the decoded buffer bounded at `maxFrames`. The trackers differ on purpose: a
// mask's point is followed on small frames, while a text box's corners want finer ones, so each
// keeps its own budget below, side by side.
struct TrackerBudget {
    int frameSide = 0;
    // The smallest side a frame may have: raised to it (masks) or refused below it (texts).
    int minFrameSide = 0;
    double frameBudgetMs = 0;
    double maxFps = 30.0;
    qint64 maxFrames = 512;
    // The shares of the progress that decoding and following take.
    double readShare = 0;
    double followShare = 0;
};

inline constexpr TrackerBudget kMaskTrackerBudget{176, 24, 500000.0, 30.0, 512, 0.7, 0.29};
inline constexpr TrackerBudget kTextTrackerBudget{224, 16, 508000.0, 30.0, 512, 0.4, 0.59};

// The frame rate of a run over `spanMs` of a source of `sourceFps`: the source's rate (the most
// when it is not a number or not positive), at most `maxFps` and the budget's rate for the span.
inline double trackerRate(const TrackerBudget& budget, double sourceFps, qint64 spanMs)
{
    const double rate = std::isfinite(sourceFps) && sourceFps > 0 ? sourceFps : budget.maxFps;
    return std::min({rate, budget.maxFps, budget.frameBudgetMs / static_cast<double>(std::max<qint64>(1, spanMs))});
}

// A picture fitted into the budget's square keeping its aspect ratio (the dependent side truncated).
inline QSize trackerFrame(const TrackerBudget& budget, QSize picture)
{
    return picture.scaled(budget.frameSide, budget.frameSide, Qt::KeepAspectRatio);
}

// Decodes a run's frames within the budget: at most `maxFrames` of them kept, the decode's
// progress stored in `progress` as the budget's share of the run.
inline RawFrames readBudgetedFrames(RawFrameRead read, const TrackerBudget& budget, std::atomic<double>& progress)
{
    read.maxFrames = budget.maxFrames;
    read.progress = [&progress, share = budget.readShare](double done) { progress.store(share * done); };
    return readRawFrames(read);
}

} // namespace tesk
