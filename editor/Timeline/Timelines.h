#pragma once

#include "model/Project.h"

#include <QJsonObject>
#include <QString>
#include <QVariantList>
#include <functional>

namespace tesk {

// A project holds at most this many timelines, the current one included.
inline constexpr int kMaxTimelines = 16;
// Longest timeline name, after trimming.
inline constexpr int kMaxTimelineNameLength = 120;
// A duplicate's name keeps at most this much of the original's.
inline constexpr int kDuplicateNameStem = 100;

// How timeline names are shown: the display name of a stored name with its
// default flag, and the translated suffix of a duplicate's name.
struct TimelineNaming {
    std::function<QString(const QString& name, bool defaultName)> display;
    QString copySuffix;
};

// The naming of the current interface language.
TimelineNaming interfaceTimelineNaming();

// Whether a snapshot's name is the generated one: its stored flag when it is
// a bool, else derived from the name and the ordinal.
bool defaultTimelineName(const QJsonObject& snapshot);

// One tab per timeline {id, name, displayName, pinned}: pinned ones first,
// then by ordinal; equal keys keep their stored order, the current timeline last.
QVariantList timelineTabs(const Project& project, const TimelineNaming& naming);

// The largest ordinal among the current timeline and the other timelines of `project`.
int highestTimelineOrdinal(const Project& project);

// Makes a new, empty timeline current; the old one goes to the end of the
// other timelines. False (unchanged) at the limit or when it cannot be made.
bool addTimelineTo(Project* project);

// `current` with the timeline `id` of its other timelines made current and
// the one left appended to them; `left` gets the snapshot of the timeline
// left. False when there is no such other timeline, or with `error` set when
// its snapshot does not restore.
bool switchedTimeline(const Project& current, const QString& id, Project* candidate, QJsonObject* left, QString* error);

// The outcome of a rename, pin, delete or duplicate.
struct TimelineEdit {
    bool done = false;
    // The current timeline was deleted and another one became current.
    bool currentReplaced = false;
};

// Applies `action` to the timeline `id` of `project`; the project is changed
// only when the result is done and valid.
TimelineEdit editTimeline(
    Project* project, const QString& id, const QString& action, const QString& name, const TimelineNaming& naming);

// A copy of a timeline snapshot under a new id, ordinal and user name. Its
// clips, audio clips and text clips get new ids; seam transitions and the
// main-track anchors follow them, so the copy keeps both.
QJsonObject duplicatedTimeline(const QJsonObject& snapshot, int ordinal, const QString& name);

} // namespace tesk
