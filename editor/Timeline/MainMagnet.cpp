/*
 * Closes the gaps on the main track and moves the records of other tracks along with it.
 * packMainTrack collects the main lane's records, lays them end to end from time 0 and notes how
 * far each one moved; under linkage, linkedLanes supplies the other lanes, whose records are
 * shifted by those moves. The project is edited in place, with a backup that is put back if the
 * result is not valid. Records refer to clips by list index, so the lists must not be reordered
 * during a pass.
 */
#include "editor/Timeline/MainMagnet.h"

#include "model/ProjectTime.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace tesk {

namespace {

enum class RecordKind { Clip, Music, Text };

// A pointer to one clip, audio clip or text by its list and index. start is a copy taken at
// collection, so it still gives the old position after the project's own field has been rewritten.
struct Record {
    RecordKind kind;
    int index;
    qint64 start;
};

// Returns a reference, so assigning to the result moves the record in the project. The text case
// stands after the switch to give the function a return on every path.
qint64& startField(Project* project, const Record& record)
{
    switch (record.kind) {
    case RecordKind::Clip:
        return project->clips[record.index].startMs;
    case RecordKind::Music:
        return project->music[record.index].startMs;
    case RecordKind::Text:
        break;
    }
    return project->texts[record.index].startMs;
}

qint64 lengthOf(const Project& project, const Record& record)
{
    switch (record.kind) {
    case RecordKind::Clip:
        return project.clips.at(record.index).length();
    case RecordKind::Music:
        return project.music.at(record.index).length();
    case RecordKind::Text:
        break;
    }
    return project.texts.at(record.index).durationMs;
}

// The records that follow the main track under linkage, one list per lane,
// each in list order.
QList<QList<Record>> linkedLanes(const Project& project, const QString& kind, int mainLane)
{
    // Any kind other than "text" and "audio" counts as video, as in mainRecords and
    // mainTrackLocked.
    const bool mainText = kind == QLatin1String("text");
    const bool mainAudio = kind == QLatin1String("audio");
    const bool mainVideo = !mainText && !mainAudio;

    // Keyed by lane number, so each map yields its lanes in ascending order and only lanes that
    // have a record.
    QMap<int, QList<Record>> video;
    QMap<int, QList<Record>> audio;
    QMap<int, QList<Record>> text;
    for (int i = 0; i < project.clips.size(); ++i) {
        const Clip& clip = project.clips.at(i);
        // The main lane is packed separately, and a locked lane must stay where it is.
        if ((mainVideo && clip.lane == mainLane) || project.track(false, clip.lane).locked)
            continue;
        video[clip.lane].append({RecordKind::Clip, i, clip.startMs});
    }
    for (int i = 0; i < project.music.size(); ++i) {
        const MusicClip& clip = project.music.at(i);
        if ((mainAudio && clip.lane == mainLane) || project.track(true, clip.lane).locked)
            continue;
        audio[clip.lane].append({RecordKind::Music, i, clip.startMs});
    }
    // Text lanes follow only a main track that is itself a text track; otherwise texts keep their
    // times.
    if (mainText) {
        for (int i = 0; i < project.texts.size(); ++i) {
            const TextClip& clip = project.texts.at(i);
            if (clip.lane == mainLane || project.textLaneLocked(clip.lane))
                continue;
            text[clip.lane].append({RecordKind::Text, i, clip.startMs});
        }
    }

    QList<QList<Record>> lanes;
    for (const QList<Record>& lane : std::as_const(video))
        lanes.append(lane);
    for (const QList<Record>& lane : std::as_const(audio))
        lanes.append(lane);
    for (const QList<Record>& lane : std::as_const(text))
        lanes.append(lane);
    return lanes;
}

QList<Record> mainRecords(const Project& project, const QString& kind, int lane)
{
    QList<Record> records;
    if (kind == QLatin1String("text")) {
        for (int i = 0; i < project.texts.size(); ++i) {
            if (project.texts.at(i).lane == lane)
                records.append({RecordKind::Text, i, project.texts.at(i).startMs});
        }
    } else if (kind == QLatin1String("audio")) {
        for (int i = 0; i < project.music.size(); ++i) {
            if (project.music.at(i).lane == lane)
                records.append({RecordKind::Music, i, project.music.at(i).startMs});
        }
    } else {
        for (int i = 0; i < project.clips.size(); ++i) {
            if (project.clips.at(i).lane == lane)
                records.append({RecordKind::Clip, i, project.clips.at(i).startMs});
        }
    }
    return records;
}

bool mainTrackLocked(const Project& project, const QString& kind, int lane)
{
    if (kind == QLatin1String("text"))
        return project.textLaneLocked(lane);
    return project.track(kind == QLatin1String("audio"), lane).locked;
}

} // namespace

bool packMainTrack(Project* project)
{
    if (!project->mainMagnet)
        return true;
    const QPair<QString, int> main = project->mainTrack();
    const QString& kind = main.first;
    const int lane = main.second;
    // A locked main track is no failure: nothing is packed, and the answer is true.
    if (mainTrackLocked(*project, kind, lane))
        return true;

    // Taken before makeExplicit, because that call already changes the project and a restore has
    // to undo it too.
    const Project backup = *project;
    project->makeExplicit();

    QList<Record> records = mainRecords(*project, kind, lane);
    // Stable, so records with equal starts keep their list order and the packing is repeatable.
    std::stable_sort(
        records.begin(), records.end(), [](const Record& a, const Record& b) { return a.start < b.start; });

    // Old starts in packing order with the move of each record.
    std::vector<qint64> oldStarts;
    std::vector<qint64> moves;
    oldStarts.reserve(records.size());
    moves.reserve(records.size());
    qint64 cursor = 0;
    bool anyMoved = false;
    // Records at 1000 (length 2000) and 5000 (length 3000) move to 0 and 2000, which gives the
    // moves -1000 and -3000. Old starts and moves are pushed in the same order, so one index fits
    // both.
    for (const Record& record : std::as_const(records)) {
        oldStarts.push_back(record.start);
        moves.push_back(subTime(cursor, record.start));
        anyMoved = anyMoved || record.start != cursor;
        startField(project, record) = cursor;
        cursor = addTime(cursor, lengthOf(*project, record));
    }

    // Linked records follow the last main-track record that started at or
    // before them. Each lane keeps its order and stays free of overlaps: a
    // record that a larger move would pull onto an earlier one stops at that
    // one's end instead.
    if (project->linkage && anyMoved) {
        const QList<QList<Record>> lanes = linkedLanes(*project, kind, lane);
        for (QList<Record> laneRecords : lanes) {
            std::stable_sort(laneRecords.begin(), laneRecords.end(),
                [](const Record& a, const Record& b) { return a.start < b.start; });
            // Each lane starts its own count, since records on different lanes may overlap.
            qint64 laneEnd = 0;
            for (const Record& record : std::as_const(laneRecords)) {
                // upper_bound needs oldStarts in ascending order, which the sort above provides.
                // It finds the first old start after this record, so the entry before it is the
                // main record to follow. A record earlier than all of them gets move 0.
                const auto after = std::upper_bound(oldStarts.begin(), oldStarts.end(), record.start);
                const qint64 move
                    = after == oldStarts.begin() ? 0 : moves.at(std::size_t(after - oldStarts.begin() - 1));
                // With the moves -1000 and -3000 from old starts 1000 and 5000, a linked record at
                // 4900 of length 500 goes to 3900 and ends at 4400. The next one at 5500 would go
                // to 2500, ahead of it, so it is held at 4400.
                const qint64 start = std::max({qint64(0), addTime(record.start, move), laneEnd});
                startField(project, record) = start;
                laneEnd = addTime(start, lengthOf(*project, record));
            }
        }
    }

    // Checked once, after main and linked records have moved, since the states in between may
    // overlap.
    if (project->valid())
        return true;
    *project = backup;
    return false;
}

QStringList trackRecordIds(const Project& project, const QString& kind, int lane)
{
    QStringList ids;
    if (kind == QLatin1String("audio")) {
        for (const MusicClip& clip : project.music) {
            if (clip.lane == lane)
                ids.append(clip.id);
        }
    } else if (kind == QLatin1String("text")) {
        for (const TextClip& clip : project.texts) {
            if (clip.lane == lane)
                ids.append(clip.id);
        }
    } else {
        for (const Clip& clip : project.clips) {
            // Main clips must match the track kind as well as the lane, so asking for a kind the
            // lane's clips do not have gives an empty list.
            if (clip.lane == lane && clip.trackKind() == kind)
                ids.append(clip.id);
        }
    }
    return ids;
}

} // namespace tesk
