#include "editor/Operations/OperationScheduler.h"

#include "services/NarrationClient.h"
#include "services/SeparationClient.h"

#include <QSet>
#include <QThread>

namespace tesk {

namespace {

using Operation = std::shared_ptr<ClipOperation>;

bool alive(const QPointer<QThread>& thread)
{
    return thread && thread->isRunning();
}

// Moves the start out of the record before it runs, so it runs once.
void runStart(const Operation& op)
{
    std::function<void()> start = std::move(op->start);
    op->start = nullptr;
    start();
}

int countIf(const ClipOperationRegistry& operations, const std::function<bool(const ClipOperation&)>& running)
{
    int count = 0;
    for (const Operation& op : operations) {
        if (running(*op))
            ++count;
    }
    return count;
}

// Runs the waiting operations of one group in key order, up to the limit; the count is
// taken once, before the walk.
void runGroup(const ClipOperationRegistry& operations, const QSet<QString>& kinds, int running, int limit)
{
    const QList<Operation> queue = operations.values();
    for (const Operation& op : queue) {
        if (!kinds.contains(op->kind) || !operations.registered(op) || !op->start)
            continue;
        if (running >= limit)
            continue;
        runStart(op);
        ++running;
    }
}

bool isKind(const ClipOperation& op, const char* kind)
{
    return op.kind == QLatin1String(kind);
}

} // namespace

bool OperationScheduler::pump(const ClipOperationRegistry& operations, const Context& context)
{
    runGroup(operations, {QStringLiteral("extractStem")},
        countIf(operations,
            [](const ClipOperation& op) { return isKind(op, "extractStem") && (op.process || op.narration); }),
        2);

    // Narration is limited by the narration clients held, whatever the kind holding one.
    runGroup(operations, {QStringLiteral("tts")},
        countIf(operations, [](const ClipOperation& op) { return bool(op.narration); }), 2);

    bool pollWanted = false;
    {
        bool elsewhere = false;
        const QList<Operation> queue = operations.values();
        for (const Operation& op : queue) {
            if (!isKind(*op, "beatReady") || !operations.registered(op) || !op->start)
                continue;
            if (op->timelineId == context.timelineId)
                runStart(op);
            else
                elsewhere = true;
        }
        if (elsewhere && !m_beatApplyPoll) {
            m_beatApplyPoll = true;
            pollWanted = true;
        }
    }

    // The vision workers share one slot.
    const ClipOperation* peopleJob = context.peopleJob;
    const ClipOperation* portraitJob = context.portraitJob;
    runGroup(operations,
        {QStringLiteral("portraitMatting"), QStringLiteral("peopleAnalysis"), QStringLiteral("smartCutout"),
            QStringLiteral("cutoutTracking"), QStringLiteral("maskTracking")},
        countIf(operations,
            [peopleJob, portraitJob](const ClipOperation& op) {
                if (isKind(op, "smartCutout") || isKind(op, "cutoutTracking") || isKind(op, "maskTracking"))
                    return alive(op.thread);
                if (isKind(op, "peopleAnalysis"))
                    return bool(op.process) || peopleJob == &op;
                if (isKind(op, "portraitMatting"))
                    return portraitJob == &op;
                return false;
            }),
        1);

    // One re-rendering ffmpeg pass at a time.
    runGroup(operations, {QStringLiteral("visualProcessing")},
        countIf(operations, [](const ClipOperation& op) { return isKind(op, "visualProcessing") && op.process; }), 1);

    // Separations are limited by the speech-service clients held, whatever the kind holding one.
    int running = countIf(operations, [](const ClipOperation& op) { return bool(op.separation); });
    const QList<Operation> queue = operations.values();
    for (const Operation& op : queue) {
        if (!isKind(*op, "vocals") && !isKind(*op, "instrumental"))
            continue;
        if (!operations.registered(op) || op->separation)
            continue;
        if (running >= 2)
            continue;
        if (context.startSeparation)
            context.startSeparation(op);
        ++running;
    }
    return pollWanted;
}

} // namespace tesk
