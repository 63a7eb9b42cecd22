#pragma once

#include "editor/Selection/SelectionModel.h"
#include "model/Project.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace tesk {

// A copy of `project` holding only the selected clips, audio clips and text clips, the earliest
// of them starting at 0 and all keeping their distances, on compacted lanes. Everything else of
// the project (library, assets, lane states, other timelines, canvas) stays.
Project selectionProject(const Project& project, const SelectionLists& lists);

// The first lane from `first` up to the last lane a timeline has (31) where a clip of `length`
// ms at `start` fits on the video lanes (`audio` false) or the audio lanes: unlocked and free of
// clips of that kind over [start, start + length). -1 when none fits.
int firstFreeLane(const Project& project, bool audio, int first, qint64 start, qint64 length);

// What pasting the clip clipboard leaves behind.
struct PastedClips {
    enum class Outcome {
        // The clipboard holds nothing to paste.
        Empty,
        // The merged assets or timelines break their limits.
        TooMany,
        // A clip found no free lane, or a text clip no free text track.
        NoLane,
        Pasted,
    };
    Outcome outcome = Outcome::Empty;
    // With `Pasted`: the project with the pasted items, which may still fail validation.
    Project project;
    QList<int> clips;
    QList<int> audio;
    QStringList texts;
};

// Pastes `clipboard` into `target` with its earliest item at `playhead`: the assets and other
// timelines `target` lacks are merged (the assets with their library entries), every item gets a
// new id and every group a new group id, and each item takes the first free lane from its own.
PastedClips pastedClips(const Project& target, const Project& clipboard, qint64 playhead);

// The appearance and sound of one clip or text clip, as the property clipboard holds them.
struct CopiedProperties {
    ClipTransform transform;
    double volume = 1.0;
    // Without the keys of vocal separation and detached sound, which belong to the source.
    QJsonObject audioSettings;
    double fontSize = 0.0;
    QStringList highlights;
    // The source was a clip of the video lanes, or a text clip; neither for an audio clip.
    bool fromClip = false;
    bool fromText = false;
};

// The properties of the selection's source item over `before`: the first selected text clip when
// only text clips are selected, else the first selected clip, else the first selected audio clip
// (whose transform leaves the one of `before`). False when the text clip is not in the project.
bool copyProperties(const Project& project, const SelectionLists& lists, CopiedProperties* properties);

// `copied`, with the keys of vocal separation and detached sound of `own` put in: a clip keeps its
// own separation and its own detached sound.
QJsonObject mergedAudioSettings(const QJsonObject& copied, const QJsonObject& own);

// Applies `copied` to the selection in `project`. `filterOnly` says every selected item is a
// filter layer. False, with `project` untouched, when the properties do not fit the selection:
// text properties onto clips or clips' onto text, filter-layer properties onto other clips or
// other properties onto filter layers.
bool pasteProperties(Project* project, const SelectionLists& lists, const CopiedProperties& copied, bool filterOnly);

} // namespace tesk
