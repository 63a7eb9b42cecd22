#pragma once

#include "editor/ClipOperation.h"
#include "model/Project.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <memory>

namespace tesk {

// The background operations on clips, one per timeline and clip, and the failure notes
// they leave. Holding a record here is what makes a clip busy; a record that a job still
// holds after it left the registry can no longer touch it. GUI thread only.
class ClipOperationRegistry {
public:
    using Operation = std::shared_ptr<ClipOperation>;
    using Map = QMap<QString, Operation>;

    // "timeline:clip", the key of an operation and of its failure note.
    static QString keyOf(const QString& timelineId, const QString& clipId);
    // A new, unregistered record for the clip or music clip `clipId` of `project`'s current
    // timeline, with the snapshots its guard compares against; null when no asset plays it.
    static Operation prepare(const Project& project, const QString& projectPath, const QString& clipId, bool music,
        const QString& kind, const SourceText& name);
    // What the clip shows for a stage text: known steps get a short label.
    static QString stageLabel(const QString& stage);

    // The entry under the record's key is this very record.
    bool registered(const Operation& op) const { return op && m_operations.value(op->key) == op; }
    bool contains(const QString& key) const { return m_operations.contains(key); }
    Operation value(const QString& key) const { return m_operations.value(key); }
    // A copy in key order, for walks that may end operations on the way.
    QList<Operation> values() const { return m_operations.values(); }
    bool isEmpty() const { return m_operations.isEmpty(); }
    qsizetype size() const { return m_operations.size(); }
    Map::const_iterator begin() const { return m_operations.cbegin(); }
    Map::const_iterator end() const { return m_operations.cend(); }

    // Registers the record; a new attempt clears the clip's old failure note.
    void add(const Operation& op);
    // Sets stage and progress of a registered record; false for any other.
    bool update(const Operation& op, const QString& stage, double progress);
    // Unregisters the record; its pending start is dropped unrun. False when it was not registered.
    bool remove(const Operation& op);
    // Leaves the failure note of `op` on its clip; the note keeps the message in source form.
    void noteFailure(const ClipOperation& op, const SourceText& message);
    void clearFailures() { m_failures.clear(); }
    void clearFailures(const QString& timelineId, const QSet<QString>& clipIds);
    const QMap<QString, QVariantMap>& failures() const { return m_failures; }

    // Whether `clipId` of timeline `timelineId` has an operation; other timelines never count.
    bool busy(const QString& timelineId, const QString& clipId) const;
    // The registered operations of timeline `timelineId` whose clip is one of `clipIds`.
    QList<Operation> ofClips(const QString& timelineId, const QSet<QString>& clipIds) const;
    // Adds the interface entries of timeline `timelineId` to `view`, by clip id: a running
    // operation replaces what is there, a failure note only fills a gap.
    void addView(QVariantMap* view, const QString& timelineId) const;
    // Whether `candidate` leaves every clip a registered operation works on (other than the
    // one under `exemptKey`) exactly as the operation found it, on any timeline.
    bool preserves(const Project& candidate, const QString& exemptKey) const;

private:
    Map m_operations;
    QMap<QString, QVariantMap> m_failures;
};

// The ids of the clips and music clips at the selected indices; indices outside the lists are skipped.
QSet<QString> selectedClipIds(const Project& project, const QList<int>& clipIndices, const QList<int>& audioIndices);

} // namespace tesk
