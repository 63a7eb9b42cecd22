/*
 * Feeds two item views from the project's text clips: the timeline, where short neighbouring clips
 * can merge into one row, and the subtitle list, which is sorted, numbered and searchable. In both
 * models the setters store new input, return early when nothing relevant changed and otherwise
 * call reconcile, which works out the wanted rows and reports the difference to the view. The
 * timeline model additionally limits its rows to a window around the visible span and lanes, and
 * updates selection without rebuilding.
 */
#include "editor/Text/TextListModels.h"

#include "app/UiLanguage.h"
#include "editor/Text/TextLists.h"
#include "model/settings/GraphicStyle.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tesk {

TimelineTextModel::TimelineTextModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // A merged row names its count of subtitles in the interface language: a change of language
    // words it again, and only the merged rows report a change.
    if (UiLanguage* language = UiLanguage::instance()) {
        connect(language, &UiLanguage::languageChanged, this, [this, language] {
            if (language->readsDifferently(QStringLiteral("字幕 · %1")))
                reconcile();
        });
    }
}

TimelineTextModel::~TimelineTextModel() = default;

int TimelineTextModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TimelineTextModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Visible& row = m_rows.at(index.row());
    if (role == ClipSelected)
        return row.selected;
    if (role != ClipData)
        return {};
    const TextClip& clip = row.clip;
    QVariantList markers;
    // Markers at or past the clip's end are left out of the row but stay in the clip, so
    // lengthening it shows them again.
    for (qint64 marker : clip.markers) {
        if (marker < clip.durationMs)
            markers.append(marker);
    }
    return QVariantMap{
        {QStringLiteral("graphic"), isGraphic(clip)},
        {QStringLiteral("id"), row.ids.value(0)},
        {QStringLiteral("markers"), markers},
        {QStringLiteral("text"), clip.text},
        {QStringLiteral("start"), clip.startMs},
        {QStringLiteral("length"), clip.durationMs},
        {QStringLiteral("lane"), clip.lane},
        {QStringLiteral("enabled"), clip.enabled},
        {QStringLiteral("ids"), row.ids},
        {QStringLiteral("aggregated"), row.ids.size() >= 2},
    };
}

QHash<int, QByteArray> TimelineTextModel::roleNames() const
{
    return {{ClipData, QByteArrayLiteral("clipData")}, {ClipSelected, QByteArrayLiteral("clipSelected")}};
}

void TimelineTextModel::setClips(const QList<TextClip>& clips)
{
    // Equal lists have the same positions, so the sorted order and the rows remain valid and no
    // view update is needed.
    if (clips.size() == m_clips.size() && (sameTextList(clips, m_clips) || clips == m_clips)) {
        m_clips = clips;
        return;
    }
    m_clips = clips;
    m_order.resize(m_clips.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    // Sorting by lane and then start puts possible merge partners next to each other, which
    // reconcile relies on because it compares a clip with the last wanted row alone.
    std::sort(m_order.begin(), m_order.end(), [this](int a, int b) {
        const TextClip& left = m_clips.at(a);
        const TextClip& right = m_clips.at(b);
        return left.lane != right.lane ? left.lane < right.lane : left.startMs < right.startMs;
    });
    reconcile();
}

// Changes the flags in place and groups neighbouring changed rows into one signal: changes in rows
// 2, 3, 4 and 7 give one signal for 2 to 4 and one for 7. A merged row counts as selected when one
// of its clips is.
void TimelineTextModel::setSelection(const QSet<QString>& ids)
{
    if (ids == m_selection)
        return;
    m_selection = ids;
    int runStart = -1;
    const auto closeRun = [this, &runStart](int end) {
        if (runStart >= 0)
            emit dataChanged(index(runStart), index(end), {ClipSelected});
        runStart = -1;
    };
    for (int i = 0; i < m_rows.size(); ++i) {
        Visible& row = m_rows[i];
        const bool selected = std::any_of(
            row.ids.cbegin(), row.ids.cend(), [this](const QString& id) { return m_selection.contains(id); });
        if (selected == row.selected) {
            closeRun(i - 1);
            continue;
        }
        row.selected = selected;
        if (runStart < 0)
            runStart = i;
    }
    closeRun(int(m_rows.size()) - 1);
}

void TimelineTextModel::setViewport(
    qint64 start, qint64 end, const QStringList& held, double scale, int firstLane, int lastLane)
{
    start = std::max<qint64>(0, start);
    end = std::max(start + 1, end);
    // Rows are rebuilt when the view leaves the loaded window, when it shrinks below a third of
    // it, or when the held clips, scale or lanes change. Small scrolls inside the window cost
    // nothing.
    const bool reload = start < m_windowStart || end > m_windowEnd || 3 * (end - start) < m_windowEnd - m_windowStart
        || held != m_heldIds || scale != m_scale || firstLane != m_firstLane || lastLane != m_lastLane;
    m_viewStart = start;
    m_viewEnd = end;
    m_heldIds = held;
    m_scale = scale;
    m_firstLane = firstLane;
    m_lastLane = lastLane;
    if (!reload)
        return;
    // Loads one view length on either side, at least 500 ms. A view from 10000 to 20000 loads 0 to
    // 30000, so scrolling to 15000 to 25000 needs no reload.
    const qint64 margin = std::max<qint64>(500, end - start);
    m_windowStart = std::max<qint64>(0, start - margin);
    m_windowEnd = end + margin;
    reconcile();
}

void TimelineTextModel::reconcile()
{
    // The merge threshold shrinks as the scale grows: a scale of 100 gives 80 ms. A scale of zero
    // or less gives 0, which turns merging off.
    const qint64 shortMs = m_scale > 0 ? std::max<qint64>(1, qint64(std::ceil(8000.0 / m_scale))) : 0;
    const QString label = translated(QStringLiteral("字幕 · %1"));
    QList<Visible> wanted;
    for (int index : std::as_const(m_order)) {
        const TextClip& clip = m_clips.at(index);
        const bool selected = m_selection.contains(clip.id);
        // Held clips get a row of their own even outside the window or lanes, and are not merged,
        // so their rows do not vanish while they are held.
        if (m_heldIds.contains(clip.id)) {
            wanted.append({clip, {clip.id}, selected});
            continue;
        }
        const qint64 end = clip.startMs + clip.durationMs;
        if (clip.lane < m_firstLane || clip.lane > m_lastLane || end < m_windowStart || clip.startMs > m_windowEnd)
            continue;
        if (clip.markers.isEmpty() && shortMs > 0 && clip.durationMs < shortMs && !wanted.isEmpty()) {
            Visible& last = wanted.last();
            const TextClip& into = last.clip;
            // Merging needs the same lane, enabled state and time bucket, no markers, and a row
            // still shorter than two thresholds. At 80 ms, starts 10 and 60 share bucket 0 while
            // 90 falls in bucket 1. Fixed buckets keep the grouping from depending on where the
            // window begins.
            if (into.markers.isEmpty() && into.lane == clip.lane && !m_heldIds.contains(last.ids.first())
                && into.durationMs < 2 * shortMs && into.startMs / shortMs == clip.startMs / shortMs
                && into.enabled == clip.enabled) {
                // The row keeps its first start and reaches to the later end: 10 with length 40,
                // joined by 60 with length 30, becomes 10 with length 80.
                last.clip.durationMs = std::max(end, into.startMs + into.durationMs) - into.startMs;
                last.ids.append(clip.id);
                last.selected = last.selected || selected;
                last.clip.text = label.arg(last.ids.size());
                continue;
            }
        }
        wanted.append({clip, {clip.id}, selected});
    }

    // A row is identified by its first id, so a merged row keeps its identity as later clips join
    // or leave it.
    QSet<QString> keys;
    keys.reserve(wanted.size());
    for (const Visible& row : std::as_const(wanted))
        keys.insert(row.ids.first());
    // Going backwards keeps the indexes still to be visited valid after a removal.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (keys.contains(m_rows.at(i).ids.first()))
            continue;
        beginRemoveRows({}, i, i);
        m_rows.removeAt(i);
        endRemoveRows();
    }
    // After step k, rows 0 to k equal the wanted ones. Going from A, B, C to B, D, C removes A
    // above, finds B in place, inserts D at 1 and finds C at 2. Each change sits between its begin
    // and end calls so that views keep their state.
    for (int k = 0; k < wanted.size(); ++k) {
        const QString& key = wanted.at(k).ids.first();
        int found = -1;
        for (int l = k; l < m_rows.size(); ++l) {
            if (m_rows.at(l).ids.first() == key) {
                found = l;
                break;
            }
        }
        if (found < 0) {
            beginInsertRows({}, k, k);
            m_rows.insert(k, wanted.at(k));
            endInsertRows();
            continue;
        }
        if (found > k) {
            beginMoveRows({}, found, found, {}, k);
            m_rows.move(found, k);
            endMoveRows();
        }
        if (!(m_rows.at(k) == wanted.at(k))) {
            m_rows[k] = wanted.at(k);
            emit dataChanged(index(k), index(k), {ClipData, ClipSelected});
        }
    }
}

SubtitleListModel::SubtitleListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

SubtitleListModel::~SubtitleListModel() = default;

bool SubtitleListModel::isSubtitle(const TextClip& clip)
{
    // The flag must be the JSON value true; a missing entry, a number or a string does not count.
    return clip.subtitle.value(QLatin1String("auto")) == QJsonValue(true)
        || clip.subtitle.value(QLatin1String("imported")) == QJsonValue(true);
}

int SubtitleListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SubtitleListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case CueId:
        return row.id;
    case CueText:
        return row.text;
    case CueStart:
        return row.start;
    case CueLength:
        return row.length;
    case CueNumber:
        return row.number;
    case CueSource:
        return row.sourceText;
    case CueLocked:
        return row.locked;
    default:
        return {};
    }
}

QHash<int, QByteArray> SubtitleListModel::roleNames() const
{
    return {{CueId, QByteArrayLiteral("cueId")}, {CueText, QByteArrayLiteral("cueText")},
        {CueStart, QByteArrayLiteral("cueStart")}, {CueLength, QByteArrayLiteral("cueLength")},
        {CueNumber, QByteArrayLiteral("cueNumber")}, {CueSource, QByteArrayLiteral("cueSource")},
        {CueLocked, QByteArrayLiteral("cueLocked")}};
}

void SubtitleListModel::setClips(const QList<TextClip>& clips, const QList<TrackState>& tracks)
{
    // The lanes are compared too, because locking a lane changes the rows' locked flag without
    // touching a clip.
    if (sameTextList(clips, m_clips) && tracks == m_laneStates)
        return;
    m_clips = clips;
    m_laneStates = tracks;
    reconcile();
}

void SubtitleListModel::setSearch(const QString& search)
{
    if (search == m_search)
        return;
    m_search = search;
    reconcile();
    // Emitted after the rows are rebuilt, so listeners already see the filtered list.
    emit searchChanged();
}

void SubtitleListModel::reconcile()
{
    QList<int> cues;
    for (int i = 0; i < m_clips.size(); ++i) {
        if (isSubtitle(m_clips.at(i)))
            cues.append(i);
    }
    // A stable sort keeps cues with the same start in list order, so their numbers do not swap
    // between rebuilds.
    std::stable_sort(
        cues.begin(), cues.end(), [this](int a, int b) { return m_clips.at(a).startMs < m_clips.at(b).startMs; });
    QList<Row> rows;
    int number = 0;
    for (int index : std::as_const(cues)) {
        const TextClip& clip = m_clips.at(index);
        // Counted before the search filter, so a cue keeps its number while searching: if the
        // second and fifth cues match, they show 2 and 5. The search looks at the clip's text and
        // not at the source text.
        ++number;
        if (!m_search.isEmpty() && !clip.text.contains(m_search, Qt::CaseInsensitive))
            continue;
        const bool locked = clip.lane >= 0 && clip.lane < m_laneStates.size() && m_laneStates.at(clip.lane).locked;
        rows.append({clip.id, clip.text, clip.subtitle.value(QLatin1String("sourceText")).toString(), clip.startMs,
            clip.durationMs, number, locked});
    }
    // With the same ids in the same order, just the changed rows are reported, so a text or timing
    // edit does not make the view rebuild. Otherwise the model is reset.
    const bool sameIds = rows.size() == m_rows.size()
        && std::equal(
            rows.cbegin(), rows.cend(), m_rows.cbegin(), [](const Row& a, const Row& b) { return a.id == b.id; });
    if (!sameIds) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == m_rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        // Without a list of roles the signal tells the view that any role of the row may have
        // changed.
        emit dataChanged(index(i), index(i));
    }
}

} // namespace tesk
