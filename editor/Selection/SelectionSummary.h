#pragma once

#include "editor/Selection/SelectionModel.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

namespace tesk {

// What the summary needs to know beyond the project and the lists.
struct SelectionSummaryContext {
    // A selected item has a background operation (or is being tracked).
    bool busy = false;
    // Kind of the background operation of each busy clip, by clip id.
    QHash<QString, QString> operationKinds;
    // Where the mask shapes of the scope being edited are stored.
    QString maskKey = QStringLiteral("maskShapes");
};

// Volumes closer than this count as the same.
inline constexpr double kVolumeTolerance = 0.000001;
// The loudest gain a selection may be set to.
inline constexpr double kMaxSelectionVolume = 4.0;

// A page of the inspector: its tab shows `label` (in the interface's language) and the inspector
// switches to it by `id`. The ids: "picture", "audio", "speed", "animation", "effects",
// "grading", "code", "filter", "text", "graphic", "subtitle", "tracking", "speech".
struct InspectorPage {
    QString id;
    QString label;

    bool operator==(const InspectorPage&) const = default;
    QVariantMap toMap() const;
};

// What menus, the inspector and the controller's checks decide from about the selection.
struct SelectionSummary {
    int videoCount = 0;
    int audioCount = 0;
    int textCount = 0;
    // Video clips only: the placement, mask and keyframe tools apply.
    bool transformSupported = false;
    // Video clips only, each from a moving picture with no code animation.
    bool videoOnly = false;
    bool adjustmentOnly = false;
    bool filterOnly = false;
    bool hasAdjustment = false;
    bool hasFilter = false;
    bool hasCompound = false;
    // Exactly one video clip, a code animation.
    bool codeAnimationOnly = false;
    bool graphicOnly = false;
    bool hasGraphic = false;
    // Text clips only, each a recognised or imported subtitle.
    bool subtitleOnly = false;
    // Every selected video clip has the same mask shapes (id and type) in the edited scope.
    bool maskCompatible = false;
    bool grouped = false;
    // Every selected item has a sound of its own whose volume can be set.
    bool volumeSupported = false;
    // And the audio parameters (fades, effects) apply to all of them.
    bool audioParameters = false;
    // A selected item is busy or on a locked lane: nothing edits it.
    bool locked = false;
    // A selected item has a background operation.
    bool processing = false;
    // Every busy item is a video clip whose only work is visual processing, on an open lane.
    bool visualProcessingOnly = false;
    // The first selected video or audio clip's volume, and whether the others differ from it.
    double volume = 1.0;
    bool mixedVolume = false;

    int count() const { return videoCount + audioCount + textCount; }
    // The inspector's pages for this selection in tab order; none where the selection has no
    // page of its own (nothing selected, a filter among other clips, mixed items).
    QList<InspectorPage> pages() const;
    // The 24 keys the interface reads (`editor.selectionInfo`).
    QVariantMap toMap() const;
};

SelectionSummary summarizeSelection(
    const Project& project, const SelectionLists& lists, const SelectionSummaryContext& context);

// The summary's `locked` alone: a selected item is busy (`busy`) or on a locked lane.
bool selectionLocked(const Project& project, const SelectionLists& lists, bool busy);

// A finite gain in [0, kMaxSelectionVolume].
bool acceptableVolume(double volume);

// The project with every selected clip and audio clip at `volume`.
Project withSelectionVolume(const Project& project, const SelectionLists& lists, double volume);

} // namespace tesk
