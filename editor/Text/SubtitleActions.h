#pragma once

#include "model/Project.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace tesk {

// How long a cue inserted by hand lasts at most.
inline constexpr qint64 kInsertedCueMs = 3000;
// The longest query and value a batch action takes.
inline constexpr qsizetype kSubtitleActionTextUnits = 4000;

// Removes cue `id` from `target`, then every text lane left without clips, and answers the id of
// the remaining cue whose start lies nearest the removed one (the first in list order on a tie;
// empty when no cue remains). Nothing, with `target` untouched, when `id` is no cue or its lane
// is locked.
std::optional<QString> removeSubtitleCue(Project& target, const QString& id);

// Appends a cue `text` with id `newId` right after cue `id`, styled like it but without its
// highlights, group, markers, tracking, animations or recognition data. It takes the room left
// on the lane, at most 3 s; where another clip starts right there it goes, 3 s long, on a new
// lane. False, with `target` untouched, when `id` is no cue, its lane is locked or a new lane is
// needed past the last.
bool insertSubtitleCueAfter(Project& target, const QString& id, const QString& newId, const QString& text);

// The batch edits of the subtitle editor.
enum class SubtitleBatch { Highlight, ClearHighlights, Fillers, Bilingual, Replace, ReplaceSelected };

// The batch edit an action name stands for (exact names only).
std::optional<SubtitleBatch> subtitleBatchNamed(const QString& name);

// What one batch edit applies, besides the project.
struct SubtitleBatchRequest {
    SubtitleBatch action = SubtitleBatch::Highlight;
    // Only cues whose text holds it, ignoring case, take part (all when empty); the text to find
    // for the replace actions.
    QString query;
    // Listed highlight words, or the replacement.
    QString value;
    // The text clips selected, which alone take part in ReplaceSelected.
    QStringList selectedTextIds;
    // The cue being tracked, which never takes part.
    QString trackedTextId;
    // The bilingual flag every cue with a distinct source text gets.
    bool bilingual = true;
    // Automatic highlights by cue id, for Highlight without listed words.
    QHash<QString, QStringList> automaticHighlights;
};

// Whether the request can run at all: the query and value within 4000 units, a query to find
// for the replace actions.
bool subtitleBatchAcceptable(const SubtitleBatchRequest& request);

// Whether Highlight takes its words from the automatic highlights (no words listed).
bool usesAutomaticHighlights(const SubtitleBatchRequest& request);

// Applies the request to every cue of `target` that takes part (not on a locked lane, not
// tracked, matching the query) and answers how many cues changed.
int applySubtitleBatch(Project& target, const SubtitleBatchRequest& request);

} // namespace tesk
