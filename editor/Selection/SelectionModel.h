#pragma once

#include "model/Project.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace tesk {

// What is selected on the active timeline: clip and audio-clip indices
// ascending without duplicates, text-clip ids in the order they were added.
struct SelectionLists {
    QList<int> clips;
    QList<int> audio;
    QStringList texts;

    bool empty() const { return clips.isEmpty() && audio.isEmpty() && texts.isEmpty(); }
    bool operator==(const SelectionLists&) const = default;
};

// The single indices that follow the selection.
struct SelectionFocus {
    int inspectedClip = -1;
    int selectedClip = -1;
    int selectedMusic = -1;
    int selectedAsset = -1;

    bool operator==(const SelectionFocus&) const = default;
};

// The whole selection: what is selected and the single indices that follow it.
struct Selection {
    SelectionLists lists;
    SelectionFocus focus;

    bool operator==(const Selection&) const = default;
};

// A whole number that fits an int; other numbers, bools and text that is
// not an integer give nothing.
std::optional<int> selectionIndex(const QVariant& entry);

// True when a request names the present selection, as sent or once both are
// sorted. The interface repeats requests on every click; those stay silent.
bool requestsPresentSelection(
    const QVariantList& videos, const QVariantList& audio, const QVariantList& texts, const SelectionLists& present);

// The request checked against the project: unusable and repeated entries
// dropped, every group of a selected item added once, index lists sorted.
SelectionLists resolvedSelection(
    const Project& project, const QVariantList& videos, const QVariantList& audio, const QVariantList& texts);

// The single indices once `lists` is the selection, from those before.
SelectionFocus focusFor(const Project& project, const SelectionLists& lists, const SelectionFocus& before);

// An additive click on clip `index` (or audio clip `index`): a selected item
// leaves with its whole group, an unselected one is appended; the request
// then goes through resolvedSelection, which adds the rest of a new group.
SelectionLists toggledClip(const Project& project, const SelectionLists& present, int index);
SelectionLists toggledMusic(const Project& project, const SelectionLists& present, int index);
SelectionLists toggledText(const Project& project, const SelectionLists& present, const QString& id);

QVariantList indexVariants(const QList<int>& indices);
QVariantList textVariants(const QStringList& ids);

// Index of the asset in the project's list, -1 when absent.
int assetIndexOf(const Project& project, const QString& assetId);

// The asset the source monitor shows: the selected clip's, else the selected
// library asset. A clip whose asset is gone shows nothing, never the library's.
const Asset* selectedSourceOf(const Project& project, const SelectionFocus& focus);

// The end of the last item on the timeline, audio clips included even where
// the project length leaves them out.
qint64 contentDuration(const Project& project);

// Source time of main clip `index` at timeline time `time`, ignoring speed
// and clamped to the clip's media range. `index` must be valid.
qint64 tSourceTime(const Project& project, int index, qint64 time);

} // namespace tesk
