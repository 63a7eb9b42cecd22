/*
 * Reads and writes the entrance, exit and loop animations that a text clip stores as one JSON
 * object, keyed by phase, inside its visual settings. The view lays the stored phases over
 * defaults, while the setter checks its arguments first and then edits the selected clips one by
 * one.
 */
#include "editor/Text/TextAnimationEdit.h"

#include <QJsonObject>

#include <algorithm>

namespace tesk {

namespace {

const QString kAnimations = QStringLiteral("textAnimations");
const QString kType = QStringLiteral("type");
const QString kDuration = QStringLiteral("duration");
const QString kEnd = QStringLiteral("end");
const QString kIn = QStringLiteral("in");
const QString kOut = QStringLiteral("out");
const QString kLoop = QStringLiteral("loop");

constexpr int kDefaultDurationMs = 500;
constexpr int kMaxType = 5;
constexpr int kMaxDurationMs = 3600000;

// The longest entrance or exit a clip of `length` ms takes: half of it, and 1 ms for the
// shortest clips.
qint64 halfClipCap(qint64 length)
{
    // Never 0, which halving would give for a 1 ms clip: lengths 1 to 3 give 1, and 4 gives 2.
    return length <= 3 ? 1 : length / 2;
}

} // namespace

QVariantMap textAnimationView(const Project& project, const QStringList& ids)
{
    const QVariantMap unset{{kType, 0}, {kDuration, kDefaultDurationMs}};
    QVariantMap view{{kIn, unset}, {kOut, unset}, {kLoop, unset}};
    if (ids.size() != 1)
        return view;
    for (const TextClip& clip : project.texts) {
        if (clip.id != ids.constFirst())
            continue;
        const QJsonObject stored = clip.transform.visual.value(kAnimations).toObject();
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            view.insert(it.key(), it.value().toVariant());
        break;
    }
    return view;
}

bool setTextAnimationIn(Project& project, const QStringList& ids, const QString& phase, int type, int duration,
    const TextTrackingJob& tracking)
{
    if ((phase != kIn && phase != kOut && phase != kLoop) || type < 0 || type > kMaxType || duration < 1
        || duration > kMaxDurationMs)
        return false;
    for (TextClip& clip : project.texts) {
        if (!ids.contains(clip.id))
            continue;
        // Clips earlier in the list may already be changed at this point, which is why a refused
        // copy must not be kept.
        if (project.textLaneLocked(clip.lane) || tracking.busy(clip.id))
            return false;
        QJsonObject& visual = clip.transform.visual;
        QJsonObject animations = visual.value(kAnimations).toObject();
        if (type == 0) {
            animations.remove(phase);
        } else {
            // For a 3000 ms clip a duration of 2000 is stored as 1500 for an entrance or exit, and
            // as 2000 for a loop.
            const qint64 stored = phase == kLoop ? duration : std::min<qint64>(duration, halfClipCap(clip.durationMs));
            animations.insert(phase, QJsonObject{{kType, type}, {kDuration, stored}, {kEnd, clip.durationMs}});
        }
        // With the last phase removed the key goes too, so no empty object stays behind in the
        // clip.
        if (animations.isEmpty())
            visual.remove(kAnimations);
        else
            visual.insert(kAnimations, animations);
    }
    return true;
}

} // namespace tesk
