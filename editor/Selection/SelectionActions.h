#pragma once

#include "editor/Selection/SelectionModel.h"
#include "model/Project.h"

#include <QString>

namespace tesk {

// The verbs the timeline's menus and shortcuts apply to the selection, matched exactly.
enum class SelectionVerb {
    Copy,
    Cut,
    Paste,
    CopyProperties,
    PasteProperties,
    Compound,
    Dissolve,
    Reveal,
    Relink,
    Delete,
    Disable,
    Group,
    Ungroup,
    DetachAudio,
    Replace,
    Unknown,
};
SelectionVerb selectionVerb(const QString& action);

// Copying and showing a file leave clips alone, so a background operation does not hold them up.
bool allowedWhileBusy(SelectionVerb verb);

// The asset a verb on one clip's media acts on: the first selected clip's, else the first
// selected audio clip's; empty when neither is selected.
QString selectedMediaAsset(const Project& project, const SelectionLists& lists);

// Enables every selected item when all of them are disabled, else disables them all.
void toggleEnabled(Project* project, const SelectionLists& lists);

// Gives the selected items `groupId` (empty: no group).
void setGroup(Project* project, const SelectionLists& lists, const QString& groupId);

// Moves the sound of the selected clips to new audio clips, one audio lane per video lane, after
// the lanes in use; the clips keep their picture, muted. False, with `project` untouched, when
// no selected clip has sound or the audio lanes run out.
bool detachAudio(Project* project, const QList<int>& clips);

// Points the selected clips and audio clips at the asset whose index `value` gives in decimal,
// each from the start of the new media with its length kept. False, with `project` untouched,
// for an index outside the asset list or an asset that does not fit every one of them.
bool replaceAsset(Project* project, const SelectionLists& lists, const QString& value);

} // namespace tesk
