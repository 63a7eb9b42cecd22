#pragma once

#include "model/Project.h"

#include <QJsonObject>
#include <QString>
#include <QVariantList>

namespace tesk {

class UserLibraries;

// The user's own text looks, kept across projects in the user's libraries as one JSON array of
// {id, name, properties}, in the order they were saved. Every call reads the store afresh;
// nothing is cached. GUI thread only.

// The most presets the store holds.
inline constexpr int kMaxTextPresets = 256;

// The stored presets as maps, in stored order; empty when the value is missing or damaged.
QVariantList textPresetList(const UserLibraries& libraries);

// The look a preset keeps of `clip` at timeline time `playhead` (clip time 0 before its start) on
// a canvas of `width` x `height`: every text and graphic style key of the evaluated transform with
// its position, scale, rotation and the uniform flag, and "textFontSize" (the clip's font size
// when the style holds none).
QJsonObject textPresetProperties(const TextClip& clip, qint64 playhead, int width, int height);

// Appends a preset with a new id, the name (its first 80 characters; "我的预设 %1" numbered after
// the stored ones when it is blank) and `properties`. False, with nothing written, when the store
// holds the most presets already.
bool appendTextPreset(UserLibraries& libraries, const QString& name, const QJsonObject& properties);

// Removes every preset with the id and writes the list back, also when none had it.
void removeTextPreset(UserLibraries& libraries, const QString& id);

} // namespace tesk
