/*
 * Keeps a record for each background operation on a clip, from its preparation to its end, and the
 * note a failed one leaves. Preparing copies the clip, its asset and its stored JSON into the
 * record; adding it makes the clip busy. Updates and removal work only while that same record is
 * registered. The copies are what a candidate project is later compared with, as typed values on
 * its current timeline and as JSON in its stored snapshots. Operations and failure notes share one
 * key form, so a new operation on a clip finds and clears the old note.
 */
#include "editor/Operations/ClipOperationRegistry.h"

#include "model/settings/Speed.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

const QString kWaitingStage = QStringLiteral("等待处理");

// Nearest integer, halves away from zero.
qint64 nearest(double value)
{
    return qint64(std::llround(value));
}

// The last object of the array whose "id" is `id`.
QJsonObject objectWithId(const QJsonArray& array, const QString& id)
{
    // Stays empty when nothing matches. Taking the last match agrees with the loops in `prepare`,
    // where a later clip with the same id overwrites an earlier one.
    QJsonObject found;
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        if (object.value(QStringLiteral("id")).toString() == id)
            found = object;
    }
    return found;
}

// Whether the stored snapshot of timeline `timelineId` holds `expected` under `clipId` in `array`.
bool keptInSnapshot(const Project& candidate, const QString& timelineId, const QString& array, const QString& clipId,
    const QJsonObject& expected)
{
    for (const QJsonObject& snapshot : candidate.otherTimelines) {
        if (snapshot.value(QStringLiteral("timelineId")).toString() != timelineId)
            continue;
        for (const QJsonValue& value : snapshot.value(array).toArray()) {
            const QJsonObject object = value.toObject();
            if (object.value(QStringLiteral("id")).toString() == clipId && object == expected)
                return true;
        }
        return false;
    }
    return false;
}

// Whether the candidate's current timeline holds the operation's clip as it was.
bool keptOnCurrent(const Project& candidate, const ClipOperation& op)
{
    if (op.textClip) {
        return std::any_of(candidate.texts.cbegin(), candidate.texts.cend(),
            [&op](const TextClip& clip) { return clip.id == op.clipId && clip == op.textSnapshot; });
    }
    // Each entry with the id must equal the snapshot, so one changed duplicate is enough to fail.
    // A deleted clip fails too, because nothing sets `found`.
    bool found = false;
    if (op.music) {
        for (const MusicClip& clip : candidate.music) {
            if (clip.id != op.clipId)
                continue;
            if (!(clip == op.musicSnapshot))
                return false;
            found = true;
        }
        return found;
    }
    for (int i = 0; i < candidate.clips.size(); ++i) {
        if (candidate.clips.at(i).id != op.clipId)
            continue;
        // The snapshot holds the computed start, so a shift by an edit before it counts too.
        Clip placed = candidate.clips.at(i);
        placed.startMs = candidate.startOf(i);
        if (!(placed == op.clipSnapshot))
            return false;
        found = true;
    }
    return found;
}

} // namespace

QString ClipOperationRegistry::keyOf(const QString& timelineId, const QString& clipId)
{
    return timelineId + QLatin1Char(':') + clipId;
}

ClipOperationRegistry::Operation ClipOperationRegistry::prepare(const Project& project, const QString& projectPath,
    const QString& clipId, bool music, const QString& kind, const SourceText& name)
{
    auto op = std::make_shared<ClipOperation>();
    op->clipId = clipId;
    op->music = music;
    op->timelineId = project.timelineId;
    op->projectPath = projectPath;
    op->kind = kind;
    op->name = name;
    op->stage = kWaitingStage;
    op->key = keyOf(op->timelineId, clipId);
    // The key is the same for each attempt on a clip; the token is made anew for each record and
    // goes into its failure note.
    op->token = newId();

    QJsonObject timing;
    if (music) {
        for (const MusicClip& clip : project.music) {
            if (clip.id != clipId)
                continue;
            op->musicSnapshot = clip;
            op->assetId = clip.assetId;
            op->inMs = clip.inMs;
            op->outMs = clip.outMs;
            op->reversed = clip.reversed;
            timing = clip.timing;
        }
    } else {
        for (int i = 0; i < project.clips.size(); ++i) {
            const Clip& clip = project.clips.at(i);
            if (clip.id != clipId)
                continue;
            op->clipSnapshot = clip;
            // Stores the computed start rather than the clip's own field, because `keptOnCurrent`
            // computes it the same way before comparing.
            op->clipSnapshot.startMs = project.startOf(i);
            op->assetId = clip.assetId;
            op->inMs = clip.inMs;
            op->outMs = clip.outMs;
            op->reversed = clip.reversed;
            timing = clip.timing;
        }
    }

    const Asset* asset = project.asset(op->assetId);
    if (!asset)
        return nullptr;
    // A copy, not the pointer into `project`, so that `preserves` can compare a later project's
    // asset with the state found here.
    op->assetSnapshot = *asset;
    op->sourceIn = op->inMs;
    op->sourceOut = op->outMs;
    op->sourceReversed = op->reversed;

    // Under a live speed curve the job reads the source range the curve maps the clip to.
    if (liveSpeed(timing)) {
        const qint64 sourceStart = timing.value(QStringLiteral("sourceIn")).toInteger(0);
        const qint64 sourceEnd = timing.value(QStringLiteral("sourceOut")).toInteger(0);
        const qint64 length = sourceEnd - sourceStart;
        const bool reversedRange = timing.value(QStringLiteral("sourceReversed")).toBool(false);
        const double a = speedSourceTime(length, timing, double(op->inMs));
        const double b = speedSourceTime(length, timing, double(op->outMs));
        // A reversed range is measured back from its end, which swaps the roles of `a` and `b`.
        // With a source of 1000 to 5000, a = 500 and b = 2500, the forward range is 1500 to 3500
        // and the reversed one 2500 to 4500.
        const double lo = reversedRange ? double(sourceEnd) - b : double(sourceStart) + a;
        const double hi = reversedRange ? double(sourceEnd) - a : double(sourceStart) + b;
        const qint64 durationMs = asset->durationMs;
        // For an asset of positive length, the clamps keep the range inside it and at least 1 ms
        // long. With a duration of 4000, bounds of 4200 and 4500 become 3999 and 4000. The start
        // must be settled first, since the end is clamped against it.
        op->sourceIn = std::min(durationMs - 1, std::max<qint64>(0, nearest(lo)));
        op->sourceOut = std::min(durationMs, std::max(op->sourceIn + 1, nearest(hi)));
        // Two reversals cancel out: a reversed clip over a reversed range reads its source
        // forwards.
        op->sourceReversed = reversedRange != op->reversed;
    }

    // Captured in the form that snapshots of other timelines have, so the clip can still be
    // compared once its timeline is no longer the current one.
    const QJsonObject timeline = project.captureTimeline();
    op->clipJson
        = objectWithId(timeline.value(music ? QStringLiteral("music") : QStringLiteral("clips")).toArray(), clipId);
    return op;
}

QString ClipOperationRegistry::stageLabel(const QString& stage)
{
    static const QList<QPair<QString, QString>> labels{
        {QStringLiteral("提取"), QStringLiteral("提取音频")},
        {QStringLiteral("上传"), QStringLiteral("上传")},
        {QStringLiteral("下载"), QStringLiteral("下载")},
        {QStringLiteral("BS-RoFormer"), QStringLiteral("分离中")},
    };
    // The first marker contained in the text wins, so the order of the list matters; a text with
    // no marker is shown unchanged.
    for (const auto& [marker, label] : labels) {
        if (stage.contains(marker))
            return label;
    }
    return stage;
}

void ClipOperationRegistry::add(const Operation& op)
{
    if (!op)
        return;
    // A record already under this key is replaced, and from then on `update` and `remove` refuse
    // it.
    m_operations.insert(op->key, op);
    m_failures.remove(op->key);
}

bool ClipOperationRegistry::update(const Operation& op, const QString& stage, double progress)
{
    if (!registered(op))
        return false;
    op->stage = stageLabel(stage);
    op->progress = progress;
    return true;
}

bool ClipOperationRegistry::remove(const Operation& op)
{
    if (!registered(op))
        return false;
    // A job may still hold the record after the map lets go of it, so the callback is cleared
    // explicitly rather than left to the record's destruction.
    op->start = nullptr;
    m_operations.remove(op->key);
    return true;
}

void ClipOperationRegistry::noteFailure(const ClipOperation& op, const SourceText& message)
{
    // One note is kept per clip, the latest. Since `add` clears it, a note must be left after the
    // operation it belongs to was added.
    m_failures.insert(op.key,
        QVariantMap{{QStringLiteral("busy"), false}, {QStringLiteral("operation"), op.name.toVariant()},
            {QStringLiteral("stage"), QStringLiteral("失败")}, {QStringLiteral("progress"), -1},
            {QStringLiteral("error"), message.toVariant()}, {QStringLiteral("token"), op.token}});
}

void ClipOperationRegistry::clearFailures(const QString& timelineId, const QSet<QString>& clipIds)
{
    for (const QString& id : clipIds)
        m_failures.remove(keyOf(timelineId, id));
}

bool ClipOperationRegistry::busy(const QString& timelineId, const QString& clipId) const
{
    return m_operations.contains(keyOf(timelineId, clipId));
}

QList<ClipOperationRegistry::Operation> ClipOperationRegistry::ofClips(
    const QString& timelineId, const QSet<QString>& clipIds) const
{
    // The list shares ownership of the records, so they stay alive if the caller removes them from
    // the registry while walking it.
    QList<Operation> found;
    for (const Operation& op : m_operations) {
        if (op->timelineId == timelineId && clipIds.contains(op->clipId))
            found.append(op);
    }
    return found;
}

void ClipOperationRegistry::addView(QVariantMap* view, const QString& timelineId) const
{
    // Running operations go in first; the failure loop below relies on that when it looks for
    // gaps.
    for (const Operation& op : m_operations) {
        if (op->timelineId != timelineId)
            continue;
        view->insert(op->clipId,
            QVariantMap{{QStringLiteral("busy"), true}, {QStringLiteral("kind"), op->kind},
                {QStringLiteral("operation"), op->name.toVariant()}, {QStringLiteral("stage"), op->stage},
                {QStringLiteral("progress"), op->progress}});
    }
    // The colon is part of the prefix so that timeline "t1" does not match keys of "t10". For the
    // key "t1:c9" the prefix is 3 characters long, which leaves "c9" as the clip id.
    const QString prefix = timelineId + QLatin1Char(':');
    for (auto it = m_failures.cbegin(); it != m_failures.cend(); ++it) {
        if (!it.key().startsWith(prefix))
            continue;
        const QString clipId = it.key().mid(prefix.size());
        if (!view->contains(clipId))
            view->insert(clipId, it.value());
    }
}

bool ClipOperationRegistry::preserves(const Project& candidate, const QString& exemptKey) const
{
    for (const Operation& op : m_operations) {
        // The exempt operation's clip and asset go unchecked here, but an asset it shares with
        // another operation is still held to that operation's snapshot.
        if (op->key == exemptKey)
            continue;
        const bool current = op->timelineId == candidate.timelineId;
        // Text clips skip the asset test. For the others a changed or missing asset fails the
        // candidate, whichever timeline the clip is on.
        if (!op->textClip) {
            const Asset* asset = candidate.asset(op->assetId);
            if (!asset || !(*asset == op->assetSnapshot))
                return false;
        }
        if (current) {
            if (!keptOnCurrent(candidate, *op))
                return false;
            continue;
        }
        const QString array = op->textClip ? QStringLiteral("texts")
            : op->music                    ? QStringLiteral("music")
                                           : QStringLiteral("clips");
        if (!keptInSnapshot(candidate, op->timelineId, array, op->clipId, op->clipJson))
            return false;
    }
    return true;
}

QSet<QString> selectedClipIds(const Project& project, const QList<int>& clipIndices, const QList<int>& audioIndices)
{
    // Clip and music ids go into one set, the form `ofClips` and `clearFailures` take; an index
    // given twice adds its id once.
    QSet<QString> ids;
    for (int index : clipIndices) {
        if (index >= 0 && index < project.clips.size())
            ids.insert(project.clips.at(index).id);
    }
    for (int index : audioIndices) {
        if (index >= 0 && index < project.music.size())
            ids.insert(project.music.at(index).id);
    }
    return ids;
}

} // namespace tesk
