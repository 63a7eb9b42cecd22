#pragma once

#include "editor/Selection/SelectionModel.h"
#include "model/Project.h"
#include "model/settings/SpeedMap.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace tesk::speed {

// Speed settings waiting to be applied to one clip of one timeline; empty settings wait for
// nothing. The clip and timeline ids stay after an apply.
struct PendingSpeed {
    QJsonObject settings;
    QString clipId;
    QString timelineId;

    bool waiting() const { return !settings.isEmpty(); }
};

// The one clip the speed page edits: an audio-lane clip (`music`) or a main-track or video-lane
// clip, by index, with its timeline start.
struct SpeedClip {
    bool music = false;
    int index = -1;
    qint64 startMs = 0;
    QString id;
};

// The clip of a selection of exactly one clip or audio clip and no text clip.
std::optional<SpeedClip> speedClip(const Project& project, const SelectionLists& selection);

// What the speed page shows of the controller's state beside the project.
struct SpeedContext {
    bool busy = false;
    qint64 playhead = 0;
    // The clip's background operation, when it has one.
    bool operation = false;
    QString operationKind;
    double progress = -1;
    QString stage;
    // The view's lengths and cursor are wanted; without them they stay 0 and no node is read.
    bool lengths = true;
};

// The speed page of one clip, in typed form.
struct SpeedView {
    // The defaults overlaid with the stored document.
    QJsonObject settings;
    bool available = false;
    bool editable = false;
    bool inClip = false;
    qint64 sourceLength = 0;
    // The speed map of the settings over the original source, read once per view.
    SpeedMap speed;
    qint64 outputLength = 0;
    qint64 clipLength = 0;
    // The playhead as a fraction of the original source range.
    double cursor = 0;
    double progress = -1;
    QString stage;
};

// The document shown for `clip`: `pending` when it waits for this clip on `project`'s
// timeline, else the clip's own timing.
QJsonObject storedSpeedSettings(const Project& project, const SpeedClip& clip, const PendingSpeed& pending);

// The clip's speed map comes from `maps` when it kept that one.
SpeedView speedView(const Project& project, const SpeedClip& clip, const QJsonObject& stored,
    const SpeedContext& context, SpeedMapCache& maps);

// The interface's list of a curve's nodes, kept with the node array it was made from: a read
// of the same array converts nothing, and an edit of one node converts only that node.
class SpeedNodeList {
public:
    // The list of `nodes`: the kept one when `nodes` is the kept array (the same shared data,
    // or equal), else made anew.
    const QVariantList& of(const QJsonArray& nodes);
    // Takes `after`, which is `before` with node `index` replaced, when the kept list is that of
    // `before`.
    void edited(const QJsonArray& before, const QJsonArray& after, int index);

private:
    QJsonArray m_nodes;
    QVariantList m_list;
    bool m_made = false;
};

// The interface's map of a view: the settings, the flags and lengths, the output time of every
// node and the music that can drive beat detection; the node list comes from `nodes`.
QVariantMap speedSettingsMap(const Project& project, const SpeedView& view, SpeedNodeList& nodes);
QVariantMap speedSettingsMap(const Project& project, const SpeedView& view);
// The map without a single clip to edit.
QVariantMap unavailableSpeedSettings();

// The view's settings with `values` written over them: a preset without nodes brings its curve,
// "none" as beat effect restores the settings the beat curve replaced. Nothing for a key the
// settings do not have or a result that is not valid.
std::optional<QJsonObject> mergedSpeedSettings(const QJsonObject& settings, const QJsonObject& values);

// The view's settings with `nodes` as their custom curve. Valid without a further check when
// the settings are and `nodes` came from `editedSpeedNodes` over their own curve.
QJsonObject withSpeedCurve(const QJsonObject& settings, const QJsonArray& nodes);

// The curve with node `index` moved: the end nodes keep their times, the others stay 0.001 inside
// their neighbours; speeds are held to 0.1 .. 10. Nothing for an index outside the curve, a
// value that is not finite, or neighbours too close to hold the node between them. A valid
// curve stays valid.
std::optional<QJsonArray> editedSpeedNodes(const QJsonArray& nodes, int index, double time, double left, double right);

// The curve with a node at `cursor`, at the speed the curve has there; nothing at or outside
// the ends, within 0.002 of a node or on a full curve.
std::optional<QJsonArray> insertedSpeedNode(const QJsonArray& nodes, double cursor);

} // namespace tesk::speed
