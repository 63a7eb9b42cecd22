/*
 * Manages the timelines of a project: one is current and lives in the project's own fields, the
 * others are JSON snapshots in otherTimelines. To change which one is current, the code captures
 * the current fields into a snapshot and restores another snapshot over them. Adding and editing
 * do this on a copy of the project and assign it back only once it restores and is valid, so a
 * failure leaves the project as it was. Tabs, names and ordinals are read from the same snapshot
 * keys.
 */
#include "editor/Timeline/Timelines.h"

#include "app/UiLanguage.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>

namespace tesk {

namespace {

const QString kTimelineId = QStringLiteral("timelineId");
const QString kTimelineName = QStringLiteral("timelineName");
const QString kTimelineNameDefault = QStringLiteral("timelineNameDefault");
const QString kTimelineOrdinal = QStringLiteral("timelineOrdinal");
const QString kTimelinePinned = QStringLiteral("timelinePinned");
const QString kMainName = QStringLiteral("主时间线");
const QString kNumberedName = QStringLiteral("时间线 %1");

int ordinalOf(const QJsonObject& snapshot)
{
    // A missing or non-numeric ordinal reads as 0.
    return snapshot.value(kTimelineOrdinal).toInt(0);
}

// The current timeline described by the keys a snapshot would carry.
QJsonObject currentDescription(const Project& project)
{
    // Holds just the keys that timelineTabs and its helpers read, so listing the tabs needs no
    // capture of the whole timeline.
    return {
        {kTimelineId, project.timelineId},
        {kTimelineName, project.timelineName},
        {kTimelineNameDefault, project.timelineNameDefault},
        {kTimelineOrdinal, project.timelineOrdinal},
        {kTimelinePinned, project.timelinePinned},
    };
}

// The last entry with that id, or -1.
qsizetype lastWithId(const QList<QJsonObject>& timelines, const QString& id)
{
    // The search runs backwards, so in editTimeline, where the current timeline is last, the
    // current one wins should an id occur twice.
    for (qsizetype i = timelines.size() - 1; i >= 0; --i) {
        if (timelines.at(i).value(kTimelineId).toString() == id)
            return i;
    }
    return -1;
}

// New ids for the records of one array; the old ids are mapped to them.
QJsonArray withNewIds(const QJsonArray& records, QHash<QString, QString>* renamed)
{
    QJsonArray result;
    for (const QJsonValue& value : records) {
        QJsonObject record = value.toObject();
        // Entries that are not objects pass through unchanged, which keeps the array's length and
        // order.
        if (!value.isObject()) {
            result.append(value);
            continue;
        }
        const QString fresh = newId();
        const QJsonValue old = record.value(QStringLiteral("id"));
        // When an old id repeats, the first record keeps the mapping; later ones still get fresh
        // ids of their own. The map is shared between calls, so earlier arrays take precedence
        // too.
        if (old.isString() && !renamed->contains(old.toString()))
            renamed->insert(old.toString(), fresh);
        record.insert(QStringLiteral("id"), fresh);
        result.append(record);
    }
    return result;
}

// Points each clip's seam transition at the new id of its left clip.
QJsonArray withMappedSeams(const QJsonArray& clips, const QHash<QString, QString>& renamed)
{
    const QString transformKey = QStringLiteral("transform");
    const QString visualKey = QStringLiteral("visual");
    const QString seamKey = QStringLiteral("seamTransition");
    const QString leftKey = QStringLiteral("left");
    QJsonArray result;
    for (const QJsonValue& value : clips) {
        QJsonObject clip = value.toObject();
        QJsonObject transform = clip.value(transformKey).toObject();
        QJsonObject visual = transform.value(visualKey).toObject();
        QJsonObject seam = visual.value(seamKey).toObject();
        const auto found = renamed.constFind(seam.value(leftKey).toString());
        if (!seam.isEmpty() && found != renamed.cend()) {
            // Each nested object is a copy, so the new id has to be written back level by level:
            // seam into visual, visual into transform, transform into clip. Leaving out one step
            // would lose the change.
            seam.insert(leftKey, found.value());
            visual.insert(seamKey, seam);
            transform.insert(visualKey, visual);
            clip.insert(transformKey, transform);
            result.append(clip);
        } else {
            result.append(value);
        }
    }
    return result;
}

} // namespace

TimelineNaming interfaceTimelineNaming()
{
    TimelineNaming naming;
    // The language is looked up at each call of the function, whereas the suffix below is
    // translated once, when the naming is made. Without a language object the stored name is shown
    // as it is.
    naming.display = [](const QString& name, bool defaultName) {
        const UiLanguage* language = UiLanguage::instance();
        return language ? language->timelineName(name, defaultName) : name;
    };
    naming.copySuffix = translated(QStringLiteral(" 副本"));
    return naming;
}

bool defaultTimelineName(const QJsonObject& snapshot)
{
    const QJsonValue flag = snapshot.value(kTimelineNameDefault);
    if (flag.isBool())
        return flag.toBool();
    const QString name = snapshot.value(kTimelineName).toString();
    // Ordinals count from 0 and the numbers in names from 1, so ordinal 1 matches the numbered
    // name with 2.
    return name == kMainName || name == kNumberedName.arg(ordinalOf(snapshot) + 1);
}

QVariantList timelineTabs(const Project& project, const TimelineNaming& naming)
{
    QList<QJsonObject> timelines = project.otherTimelines;
    timelines.append(currentDescription(project));
    // A pinned timeline with ordinal 5 comes before an unpinned one with ordinal 0. The sort must
    // be stable for equal keys to keep the order in which they were stored.
    std::stable_sort(timelines.begin(), timelines.end(), [](const QJsonObject& a, const QJsonObject& b) {
        const bool pinnedA = a.value(kTimelinePinned).toBool();
        const bool pinnedB = b.value(kTimelinePinned).toBool();
        if (pinnedA != pinnedB)
            return pinnedA;
        return ordinalOf(a) < ordinalOf(b);
    });
    QVariantList tabs;
    tabs.reserve(timelines.size());
    for (const QJsonObject& timeline : std::as_const(timelines)) {
        const QString name = timeline.value(kTimelineName).toString();
        tabs.append(QVariantMap{
            {QStringLiteral("id"), timeline.value(kTimelineId).toString()},
            {QStringLiteral("name"), name},
            {QStringLiteral("displayName"), naming.display(name, defaultTimelineName(timeline))},
            {QStringLiteral("pinned"), timeline.value(kTimelinePinned).toBool()},
        });
    }
    return tabs;
}

int highestTimelineOrdinal(const Project& project)
{
    int ordinal = project.timelineOrdinal;
    for (const QJsonObject& timeline : project.otherTimelines)
        ordinal = std::max(ordinal, ordinalOf(timeline));
    return ordinal;
}

bool addTimelineTo(Project* project)
{
    // The current timeline is not in this list, so 15 others already make the full 16.
    if (project->otherTimelines.size() >= kMaxTimelines - 1)
        return false;
    const int ordinal = highestTimelineOrdinal(*project);

    Project blank;
    blank.timelineId = newId();
    // With a highest ordinal of 2, the new timeline gets ordinal 3 and the number 4 in its name,
    // the pairing that defaultTimelineName expects. Gaps left by deleted timelines below the
    // highest are not filled.
    blank.timelineOrdinal = ordinal + 1;
    blank.timelineName = kNumberedName.arg(ordinal + 2);
    blank.timelineNameDefault = true;
    blank.timelinePinned = false;
    // The new timeline takes over canvas size and frame rate; its switches are set here and do not
    // follow the current timeline.
    blank.canvasWidth = project->canvasWidth;
    blank.canvasHeight = project->canvasHeight;
    blank.canvasFrameRate = project->canvasFrameRate;
    blank.autoSnap = true;
    blank.mainMagnet = false;
    blank.linkage = false;
    blank.previewAxis = false;
    blank.previewAxisAudio = false;

    Project candidate = *project;
    // The capture must come before restoreTimeline, which replaces the current timeline's fields;
    // afterwards the old content could no longer be saved.
    const QJsonObject left = candidate.captureTimeline();
    QString error;
    if (!candidate.restoreTimeline(blank.captureTimeline(), &error))
        return false;
    candidate.otherTimelines.append(left);
    if (!candidate.valid())
        return false;
    *project = candidate;
    return true;
}

bool switchedTimeline(const Project& current, const QString& id, Project* candidate, QJsonObject* left, QString* error)
{
    if (id == current.timelineId)
        return false;
    const qsizetype index = lastWithId(current.otherTimelines, id);
    if (index < 0)
        return false;
    Project copy = current;
    const QJsonObject leaving = copy.captureTimeline();
    // The index was found in the list of `current`, and it fits here because the copy's list has
    // not changed yet. Appending the timeline left before this step would be harmless to the
    // index, but a failed restore returns before any output is written.
    const QJsonObject target = copy.otherTimelines.takeAt(index);
    if (!copy.restoreTimeline(target, error))
        return false;
    copy.otherTimelines.append(leaving);
    *candidate = copy;
    *left = leaving;
    return true;
}

TimelineEdit editTimeline(
    Project* project, const QString& id, const QString& action, const QString& name, const TimelineNaming& naming)
{
    // The current timeline joins the list as its last entry, so every action handles it like the
    // others. At the end the entry at `current` is taken out again and restored.
    QList<QJsonObject> timelines = project->otherTimelines;
    timelines.append(project->captureTimeline());
    qsizetype current = timelines.size() - 1;
    const qsizetype index = lastWithId(timelines, id);
    if (index < 0)
        return {};

    TimelineEdit edit;
    // This refers into the list, so it must not be used after an entry has been removed or
    // appended.
    QJsonObject& entry = timelines[index];
    if (action == QLatin1String("rename")) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty() || trimmed.size() > kMaxTimelineNameLength)
            return {};
        // Entering the same text is no change for a user's name, but for a generated name it goes
        // on: the default flag is cleared and the text becomes the user's own.
        if (trimmed == entry.value(kTimelineName).toString() && !defaultTimelineName(entry))
            return {};
        entry.insert(kTimelineName, trimmed);
        entry.insert(kTimelineNameDefault, false);
    } else if (action == QLatin1String("pin")) {
        entry.insert(kTimelinePinned, !entry.value(kTimelinePinned).toBool());
    } else if (action == QLatin1String("delete")) {
        // The last remaining timeline cannot be deleted, since one must be current.
        if (timelines.size() == 1)
            return {};
        timelines.removeAt(index);
        // The current timeline is the last entry: the one before it takes over.
        edit.currentReplaced = index == current;
        // Right in both cases: with three entries and the current one at 2, deleting entry 0
        // shifts it to 1, and deleting entry 2 makes entry 1 current.
        current = timelines.size() - 1;
    } else if (action == QLatin1String("duplicate")) {
        // This list includes the current timeline, so it is compared with the full limit, unlike
        // in addTimelineTo.
        if (timelines.size() >= kMaxTimelines)
            return {};
        int ordinal = 0;
        for (const QJsonObject& timeline : std::as_const(timelines))
            ordinal = std::max(ordinal, ordinalOf(timeline));
        const QJsonValue flag = entry.value(kTimelineNameDefault);
        const QString shown = naming.display(entry.value(kTimelineName).toString(), flag.isBool() && flag.toBool());
        // The copy goes after the current entry and `current` is not moved, so the duplicate does
        // not become current. A shown name of 120 characters is cut to 100 before the suffix is
        // added.
        timelines.append(duplicatedTimeline(entry, ordinal + 1, shown.left(kDuplicateNameStem) + naming.copySuffix));
    } else {
        return {};
    }

    Project candidate = *project;
    const QJsonObject next = timelines.takeAt(current);
    candidate.otherTimelines = timelines;
    QString error;
    // The restore is needed even when the same timeline stays current, because a rename or pin of
    // it exists only in its snapshot until then.
    if (!candidate.restoreTimeline(next, &error) || !candidate.valid())
        return {};
    *project = candidate;
    edit.done = true;
    return edit;
}

QJsonObject duplicatedTimeline(const QJsonObject& snapshot, int ordinal, const QString& name)
{
    QJsonObject copy = snapshot;
    copy.insert(kTimelineId, newId());
    copy.insert(kTimelineOrdinal, ordinal);
    copy.insert(kTimelinePinned, false);
    copy.insert(kTimelineNameDefault, false);
    copy.insert(kTimelineName, name);

    // All three arrays fill one map, and they must do so before the seams and anchors are
    // rewritten, which look up the new ids in it.
    QHash<QString, QString> renamed;
    const QJsonArray clips = withNewIds(snapshot.value(QStringLiteral("clips")).toArray(), &renamed);
    const QJsonArray music = withNewIds(snapshot.value(QStringLiteral("music")).toArray(), &renamed);
    const QJsonArray texts = withNewIds(snapshot.value(QStringLiteral("texts")).toArray(), &renamed);
    // Each array is written only if the source has it, so an absent key stays absent and does not
    // turn into an empty array.
    if (snapshot.contains(QStringLiteral("clips")))
        copy.insert(QStringLiteral("clips"), withMappedSeams(clips, renamed));
    if (snapshot.contains(QStringLiteral("music")))
        copy.insert(QStringLiteral("music"), music);
    if (snapshot.contains(QStringLiteral("texts")))
        copy.insert(QStringLiteral("texts"), texts);

    const QString anchorsKey = QStringLiteral("primaryTrackAnchors");
    if (snapshot.value(anchorsKey).isArray()) {
        QJsonArray anchors;
        for (const QJsonValue& anchor : snapshot.value(anchorsKey).toArray())
            anchors.append(
                anchor.isString() ? QJsonValue(renamed.value(anchor.toString(), anchor.toString())) : anchor);
        copy.insert(anchorsKey, anchors);
    }
    return copy;
}

} // namespace tesk
