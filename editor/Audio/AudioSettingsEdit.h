#pragma once

#include "editor/Selection/SelectionModel.h"
#include "model/Project.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariantMap>
#include <utility>

namespace tesk {

// The settings one edit writes, read once from the interface's map: every key with its value in
// key order, and the values the edit acts on beyond writing them (undefined when absent).
struct AudioSettingsPatch {
    QVarLengthArray<std::pair<QString, QJsonValue>, 4> values;
    QJsonValue volumeDb{QJsonValue::Undefined};
    QJsonValue fadeIn{QJsonValue::Undefined};
    QJsonValue fadeOut{QJsonValue::Undefined};
    QJsonValue separationEnabled{QJsonValue::Undefined};

    static AudioSettingsPatch fromMap(const QVariantMap& values);
    static AudioSettingsPatch fromJson(const QJsonObject& values);

private:
    void add(const QString& key, const QJsonValue& value);
};

// Merges `values` (settings by key) into the audio settings of every selected clip and music
// clip of `project`, a copy: a keyframed value is written as a keyframe at the playhead while the
// playhead lies on the clip, the clip's volume and fades follow `volumeDb`, `fadeIn` and
// `fadeOut` (fades bounded to the clip), and switching separation off plays the asset the clip
// played before it. False refuses the whole edit: no audio target, a key that has no default, a
// selected clip without usable sound or with its sound detached, or a document the schema
// refuses. `changed` tells whether any clip came out different.
bool editAudioSettings(Project& project, const SelectionLists& lists, qint64 playhead, const AudioSettingsPatch& patch,
    bool* changed = nullptr);
bool editAudioSettings(
    Project& project, const SelectionLists& lists, qint64 playhead, const QJsonObject& values, bool* changed = nullptr);

// The defaults of the keys of an audio section (empty when none of them has a default, as for
// the switches' own sections).
QJsonObject audioResetPatch(const QString& group);

// Removes the keyframes of `keys` from every selected clip and music clip; true when any went.
bool dropAudioKeyframes(Project& project, const SelectionLists& lists, const QStringList& keys);

// Gives clip `index`, whose sound was moved to an audio lane, its sound back at the volume it had
// then (1 when that was not kept). False when the clip's sound is not detached.
bool restoreDetachedSound(Project& project, int index);

// Whether every selected clip and music clip (at least one) holds a keyframe of each of `keys`
// exactly at the playhead's media time.
bool audioKeyframesAt(const Project& project, const SelectionLists& lists, qint64 playhead, const QStringList& keys);

// Adds (`on`) or removes the keyframes of `keys` at the playhead on every selected clip and
// music clip. An added keyframe holds the value heard at that moment, held inside the key's
// range, so adding one leaves the sound as it was.
void toggleAudioKeyframesIn(
    Project& project, const SelectionLists& lists, qint64 playhead, const QStringList& keys, bool on);

} // namespace tesk
