#pragma once

#include "editor/Selection/SelectionModel.h"
#include "model/Project.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace tesk {

// The message when a selection would nest compound clips too deeply, or holds one whose content
// cannot be found.
inline const char* const kCompoundTooDeep = "复合片段最多支持 8 层嵌套，请先解除内部复合片段。";
// The message when the content of a dissolved compound clip does not fit the timeline.
inline const char* const kDissolveTooMany = "解除后轨道或片段数量超过上限。";
// The name of a compound clip made without one.
inline const char* const kDefaultCompoundName = "复合片段";

// Nesting depth of the assets of one project: 0 for media, 1 for a compound of media, one more
// for every compound inside. Each asset is measured once per instance; a cycle, or a compound
// whose content is gone, counts as deeper than any allowed nesting.
class CompoundDepths {
public:
    // Deeper than this is refused.
    static constexpr int kMaxDepth = 8;

    explicit CompoundDepths(const Project& project)
        : m_project(project)
    {
    }
    int depth(const QString& assetId);

private:
    const Project& m_project;
    QHash<QString, int> m_known;
    QSet<QString> m_visiting;
};

// What packing the selection into a compound clip gives.
struct CreatedCompound {
    enum class Outcome {
        // Nothing to pack, no lane left, or the result is not valid: refused without a word.
        Refused,
        // A selected clip nests compounds too deeply: refused with `kCompoundTooDeep`.
        TooDeep,
        Created,
    };
    Outcome outcome = Outcome::Refused;
    // With `Created`: the project with the compound clip in place of the selection.
    Project project;
    // With `Created`: the compound clip's id.
    QString clipId;
};

// Packs the selected clips, audio clips and text clips of `project` into one compound clip named
// `name` (trimmed and cut, or the default name): a new timeline of their own, a virtual asset that
// stands for it with its library entry, and one clip of that asset where the selection started:
// on the lowest video lane the selected clips held when its span is free there (a compound of
// main-track clips stays on the main track), else on lane 0 when nothing else is left on the
// video lanes, else on a new lane on top.
CreatedCompound createdCompound(const Project& project, const SelectionLists& lists, const QString& name);

// Whether the selection is exactly one clip whose asset stands for a compound timeline.
bool compoundSelected(const Project& project, const SelectionLists& lists);

// Puts the timeline of the selected compound clip among the other timelines of `project`, from
// the content the clip shows now (an older copy left there by an earlier visit is replaced), so
// that switching to it opens the compound for editing; leaving it again refreshes the clip. The
// timeline's id, or empty (and `project` unchanged) when the selection is no compound clip whose
// content can be found.
QString openedCompoundDraft(Project* project, const SelectionLists& lists);

// What dissolving a compound clip gives.
struct DissolvedCompound {
    enum class Outcome {
        // No compound, content that does not restore, or limits broken: refused without a word.
        Refused,
        // The result is not valid: refused with `kDissolveTooMany`.
        Invalid,
        Dissolved,
    };
    Outcome outcome = Outcome::Refused;
    Project project;
};

// Replaces the compound clip at `index` of `project` by the part of its content it shows: each
// item cut to the clip's window, placed where it showed, with the clip's reversal, switch, gain,
// fades and transform carried onto it, under a new id, on lanes above the remaining ones. The
// compound asset and its library entry stay.
DissolvedCompound dissolvedCompound(const Project& project, int index);

} // namespace tesk
