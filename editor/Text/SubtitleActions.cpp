/*
 * Edits the subtitle cues held in a project's text clips, always in place on the Project passed
 * in. Removal and insertion find one cue by id and refuse a locked lane before they change
 * anything. Batch edits walk the whole clip list instead: a request is filtered cue by cue, one
 * switch makes the edit, and a comparison with a copy decides whether the cue counts as changed.
 * Lanes are plain indexes into the track list, so dropping a lane means renumbering the clips
 * above it.
 */
#include "editor/Text/SubtitleActions.h"

#include "editor/Text/TextLanes.h"
#include "editor/Text/TextListModels.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace tesk {

namespace {

// The search stops at the first clip with this id; if that clip is no subtitle the answer is -1,
// just as for an unknown id.
qsizetype cueIndex(const Project& project, const QString& id)
{
    for (qsizetype i = 0; i < project.texts.size(); ++i) {
        const TextClip& clip = project.texts.at(i);
        if (clip.id == id)
            return SubtitleListModel::isSubtitle(clip) ? i : -1;
    }
    return -1;
}

void removeEmptyTextLanes(Project& target)
{
    // Going from the highest lane down means a removal shifts only lanes already checked. With
    // clips on lanes 0 and 2 of three, lane 1 goes and the clip on 2 moves to 1.
    for (int lane = static_cast<int>(target.textTracks.size()) - 1; lane >= 0; --lane) {
        const bool used = std::any_of(
            target.texts.cbegin(), target.texts.cend(), [lane](const TextClip& clip) { return clip.lane == lane; });
        if (used)
            continue;
        target.textTracks.removeAt(lane);
        for (TextClip& clip : target.texts) {
            if (clip.lane > lane)
                --clip.lane;
        }
    }
}

const QRegularExpression& fillerPattern()
{
    static const QRegularExpression pattern = [] {
        // The separator before a filler is captured so it can be put back, while the one after is
        // only looked at, leaving it free to open the next match. Requiring both sides keeps words
        // such as "umbrella" whole, yet "Ummm" matches.
        QRegularExpression expression(
            QStringLiteral("(^|[\\s，,。.!！?？])(?:嗯+|呃+|唔+|um+|uh+)(?=$|[\\s，,。.!！?？])"),
            QRegularExpression::CaseInsensitiveOption);
        expression.optimize();
        return expression;
    }();
    return pattern;
}

// The listed highlight words: pieces between commas (either width) and line breaks.
QStringList listedWords(const QString& value)
{
    static const QRegularExpression separators(QStringLiteral("[,，\\r\\n]"));
    QStringList words;
    for (const QString& piece : value.split(separators, Qt::SkipEmptyParts)) {
        // Only outer spaces go: "New York, Paris" gives "New York" and "Paris".
        const QString word = piece.trimmed();
        if (!word.isEmpty())
            words.append(word);
    }
    return words;
}

// Blankness is judged on the trimmed text, but the length counts every UTF-16 unit, outer spaces
// included.
bool fitsCueText(const QString& text)
{
    return !text.trimmed().isEmpty() && text.size() <= kSubtitleActionTextUnits;
}

void applyToCue(TextClip& cue, const SubtitleBatchRequest& request, const QStringList& words)
{
    switch (request.action) {
    case SubtitleBatch::Highlight: {
        // Highlights are rebuilt from here, not added to the cue's old ones; a cue without an
        // automatic entry starts from an empty list.
        QStringList highlights
            = usesAutomaticHighlights(request) ? request.automaticHighlights.value(cue.id) : QStringList{};
        for (const QString& word : words) {
            // Matching the cue ignores case but the duplicate test does not, so "Cat" and "cat"
            // can both be listed. Words are stored as typed in the request.
            if (cue.text.contains(word, Qt::CaseInsensitive) && !highlights.contains(word))
                highlights.append(word);
        }
        cue.highlights = highlights;
        break;
    }
    case SubtitleBatch::ClearHighlights:
        cue.highlights.clear();
        break;
    case SubtitleBatch::Bilingual: {
        const QString source = cue.subtitle.value(QLatin1String("sourceText")).toString();
        if (!source.isEmpty() && source != cue.text)
            cue.subtitle.insert(QStringLiteral("bilingual"), request.bilingual);
        break;
    }
    case SubtitleBatch::Replace:
    case SubtitleBatch::ReplaceSelected: {
        QString replaced = cue.text;
        replaced.replace(request.query, request.value, Qt::CaseInsensitive);
        // A replacement that would blank the cue or make it too long is dropped for that cue
        // alone, which then does not count as changed.
        if (fitsCueText(replaced))
            cue.text = replaced;
        break;
    }
    case SubtitleBatch::Fillers: {
        // A text without fillers is left exactly as it is, surrounding spaces included.
        if (!cue.text.contains(fillerPattern()))
            break;
        QString cleaned = cue.text;
        // For "um uh ok" the two matches leave "  ok", and the trim below gives "ok".
        cleaned.replace(fillerPattern(), QStringLiteral("\\1"));
        cleaned = cleaned.trimmed();
        // A cue made up of nothing but fillers keeps its text.
        if (!cleaned.isEmpty())
            cue.text = cleaned;
        break;
    }
    }
}

} // namespace

std::optional<QString> removeSubtitleCue(Project& target, const QString& id)
{
    const qsizetype index = cueIndex(target, id);
    if (index < 0 || target.textLaneLocked(target.texts.at(index).lane))
        return std::nullopt;
    // Read before the removal, after which the index no longer points at this cue.
    const qint64 start = target.texts.at(index).startMs;
    target.texts.removeAt(index);
    removeEmptyTextLanes(target);
    QString nearest;
    qint64 best = 0;
    for (const TextClip& clip : std::as_const(target.texts)) {
        if (!SubtitleListModel::isSubtitle(clip))
            continue;
        const qint64 distance = std::abs(clip.startMs - start);
        // An empty `nearest` marks that no cue has been met yet, so the initial 0 in `best` is
        // never taken for a real distance.
        if (nearest.isEmpty() || distance < best) {
            nearest = clip.id;
            best = distance;
        }
    }
    return nearest;
}

bool insertSubtitleCueAfter(Project& target, const QString& id, const QString& newId, const QString& text)
{
    const qsizetype index = cueIndex(target, id);
    if (index < 0 || target.textLaneLocked(target.texts.at(index).lane))
        return false;
    TextClip cue = target.texts.at(index);
    cue.id = newId;
    cue.text = text;
    // Needs the copied cue's own duration, so it must come before `durationMs` is overwritten
    // below.
    cue.startMs += cue.durationMs;
    cue.highlights.clear();
    cue.groupId.clear();
    cue.markers.clear();
    cue.subtitle = QJsonObject{{QStringLiteral("imported"), true}};
    cue.transform.visual.remove(QLatin1String("textTrackData"));
    cue.transform.visual.remove(QLatin1String("textAnimations"));
    cue.durationMs = kInsertedCueMs;
    // For a cue at 1000 lasting 2000 the new one starts at 3000: a clip at 4200 cuts it to 1200,
    // and one at 3000 leaves 0, which sends it to a new lane.
    for (const TextClip& clip : std::as_const(target.texts)) {
        if (clip.lane == cue.lane && clip.startMs >= cue.startMs)
            cue.durationMs = std::min(cue.durationMs, clip.startMs - cue.startMs);
    }
    if (cue.durationMs < 1) {
        if (!appendTextLane(target))
            return false;
        cue.lane = static_cast<int>(target.textTracks.size()) - 1;
        cue.durationMs = kInsertedCueMs;
    }
    target.texts.append(cue);
    return true;
}

std::optional<SubtitleBatch> subtitleBatchNamed(const QString& name)
{
    static const std::pair<QLatin1String, SubtitleBatch> names[] = {
        {QLatin1String("highlight"), SubtitleBatch::Highlight},
        {QLatin1String("clearHighlights"), SubtitleBatch::ClearHighlights},
        {QLatin1String("fillers"), SubtitleBatch::Fillers},
        {QLatin1String("bilingual"), SubtitleBatch::Bilingual},
        {QLatin1String("replace"), SubtitleBatch::Replace},
        {QLatin1String("replaceSelected"), SubtitleBatch::ReplaceSelected},
    };
    for (const auto& [text, action] : names) {
        if (name == text)
            return action;
    }
    return std::nullopt;
}

bool subtitleBatchAcceptable(const SubtitleBatchRequest& request)
{
    if (request.query.size() > kSubtitleActionTextUnits || request.value.size() > kSubtitleActionTextUnits)
        return false;
    const bool replacing = request.action == SubtitleBatch::Replace || request.action == SubtitleBatch::ReplaceSelected;
    // An empty query would match at every position of a text; an empty value is fine and deletes
    // what is found.
    return !replacing || !request.query.isEmpty();
}

// A value of just "," is not blank, so it counts as listed words although it yields none, and
// Highlight then clears the highlights.
bool usesAutomaticHighlights(const SubtitleBatchRequest& request)
{
    return request.action == SubtitleBatch::Highlight && request.value.trimmed().isEmpty();
}

int applySubtitleBatch(Project& target, const SubtitleBatchRequest& request)
{
    const QStringList words = request.action == SubtitleBatch::Highlight ? listedWords(request.value) : QStringList{};
    int changed = 0;
    for (TextClip& clip : target.texts) {
        if (!SubtitleListModel::isSubtitle(clip) || target.textLaneLocked(clip.lane))
            continue;
        // The query filter below applies to every action, the selection only to ReplaceSelected.
        if (!request.trackedTextId.isEmpty() && clip.id == request.trackedTextId)
            continue;
        if (!request.query.isEmpty() && !clip.text.contains(request.query, Qt::CaseInsensitive))
            continue;
        if (request.action == SubtitleBatch::ReplaceSelected && !request.selectedTextIds.contains(clip.id))
            continue;
        // The edit works on the clip by reference, so the copy is what shows whether anything
        // really changed.
        const TextClip before = clip;
        applyToCue(clip, request, words);
        if (!(clip == before))
            ++changed;
    }
    return changed;
}

} // namespace tesk
