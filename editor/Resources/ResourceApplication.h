#pragma once

#include "editor/Resources/ResourceState.h"
#include "editor/Resources/SeamTransitionEdit.h"
#include "model/Project.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace tesk {

// What applying a downloaded resource does, by the kind its manifest names.
enum class ResourceDispatch {
    SoundPreset,
    // Committed as a filter layer through the library request path; not recorded here.
    Adjustment,
    // Catalogue video and audio go through media placement; not recorded here.
    Media,
    Sticker,
    ClipEffect,
    TextLook,
    TextDecoration,
    Transition,
    // Any other kind changes no clip and is only recorded in the project's resources.
    RecordOnly,
};
ResourceDispatch resourceDispatch(const QString& kind);

// The key of a fan-out's decision for one resource and one target.
QString resourceIntentKey(const QString& id, const QString& target);
// Drops every decision made for `id`, whatever its target.
void dropResourceIntents(QHash<QString, bool>& intents, const QString& id);

// True when a pending list already holds this very request: same project, timeline and target,
// and the same explicit time (a request for the playhead is never a repeat).
bool repeatedResourceUse(const QList<ResourceUse>& pending, const ResourceUse& use);

// Whether a fan-out of a sound preset removes it: every listed clip carries `id` in `slot` of
// the project's audioResources (true for an empty list).
bool batchRemovesPreset(const Project& project, const QStringList& clipIds, const QString& slot, const QString& id);

// The cached file of every manifest file but thumbnails and previews, keyed by its manifest path.
// False when one of them is not in the cache.
bool resourcePaths(const QJsonObject& manifest, const std::function<QString(const QString&)>& localFile,
    QMap<QString, QString>& paths);

// The project's record of a resource it uses: version, kind and the folder of its first file.
QJsonObject resourceRecord(const QJsonObject& manifest, const QMap<QString, QString>& paths);

// A sound preset's slot ("voice" when its properties name one, else "effect") and its value.
struct SoundPreset {
    QString slot;
    QString value;
};
SoundPreset soundPreset(const QJsonObject& manifest);

// Puts the sound preset on every unlocked, idle video or audio-lane clip `target` of `project`,
// or takes it off where the clip carries it already (or where `disable` says so). False when no
// clip took it.
bool toggleSoundPreset(Project& project, const QJsonObject& manifest, const QString& target,
    std::optional<bool> disable, const ClipBusyTest& busy);

} // namespace tesk
