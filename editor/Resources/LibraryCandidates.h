#pragma once

#include "editor/Resources/SeamTransitionEdit.h"
#include "model/Project.h"

#include <QJsonObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace tesk {

// What building a library candidate reads besides the edited project: the playhead, the busy
// clips, the personal presets, the catalogue and its cache, and where canvas pictures go.
struct LibraryCandidateContext {
    qint64 playhead = 0;
    ClipBusyTest clipBusy;
    std::function<bool(const Project&)> preservesBusyClips;
    QVariantList textPresets;
    QVariantList adjustmentPresets;
    QVariantList luts;
    // The catalogue item of an id (empty when unknown), whether its selected version is ready,
    // its display name, a cached file of its manifest and its cached manifest file.
    std::function<QJsonObject(const QString&)> catalogueItem;
    std::function<bool(const QString&)> resourceReady;
    std::function<QString(const QJsonObject&)> resourceName;
    std::function<QString(const QString&, const QString&)> localFile;
    std::function<QString(const QString&)> cacheManifest;
    // The folder of the project file, and the media cache root (previews draw there).
    QString projectFolder;
    QString cacheRoot;
    // The text of a new text clip, in the interface language.
    QString newText;
};

// The project as a library request would leave it.
struct LibraryCandidate {
    Project project;
    // The clip or text clip to select after a commit, and whether it is a text clip.
    QString selectId;
    bool text = false;
};

// Builds the candidate of `request` ("kind", "id", "target", "action", "time", "name", "row",
// "insertion", "path") from `edited`: a new text, shape, sticker, layer or code-animation clip on
// the lane the drop plan names (a new track where it inserts one), or a text look or grade laid
// over the target. Writes only the transparent canvas picture of layers. False when refused.
// `edited` is a project that passed the gate (the editor's own); the candidate is checked against it.
bool buildLibraryCandidate(
    const Project& edited, const QVariantMap& request, const LibraryCandidateContext& context, LibraryCandidate& out);

// The first entry of a preset list whose "id" equals `id`, as an object; empty when none.
QJsonObject preset(const QVariantList& presets, const QString& id);

// Lays a text style preset over a text clip: its style and keyframes back to the defaults, then
// the preset's style keys, font size and placement.
void replaceText(TextClip& clip, const QJsonObject& preset);

// Lays colour settings over a clip's look; `reset` first clears its own grade. The keys that make
// a clip an adjustment or filter layer are never touched.
void replaceGrade(ClipTransform& transform, const QJsonObject& grade, bool reset);

} // namespace tesk
