/*
 * Builds the JSON document of a project, with media paths made relative to its folder, and
 * measures how many bytes that document takes as compact text. Both halves go through the same
 * record builders, such as clipJson, so a field added there is written and counted alike.
 * projectJson joins the records with the settings; measure instead adds up the records list by
 * list through listBytes, then the other timelines, then a projectJson of the project with those
 * lists emptied. Counts stay in the ProjectFileSize object between calls, and fitsWithin tries
 * upper bounds before exact counts.
 */
#include "model/ProjectFile.h"
#include "model/ProjectFileSize.h"
#include "model/ProjectPaths.h"
#include "model/ProjectTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

namespace tesk {
namespace {

// With the folder /work/film, /work/media/a.mp4 becomes ../media/a.mp4. An empty path stays empty,
// so that "no file" is not turned into a path.
QString relativePath(const QString& path, const QDir& folder)
{
    return path.isEmpty() ? path : folder.relativeFilePath(path);
}

QJsonArray markerJson(const QList<qint64>& markers)
{
    QJsonArray array;
    for (const qint64 marker : markers) {
        array.append(marker);
    }
    return array;
}

// The visual document of a main clip with its file paths made relative.
QJsonObject relativeVisual(QJsonObject visual, const QDir& folder)
{
    static const QStringList pathKeys{
        QStringLiteral("visionData"), QStringLiteral("portraitData"), QStringLiteral("gradeLutPath")};
    for (const QString& key : pathKeys) {
        // A missing key or a value that is not a string reads as an empty string here, so it is
        // left as it is and no new key appears in the document.
        const QString path = visual.value(key).toString();
        if (!path.isEmpty()) {
            visual.insert(key, relativePath(path, folder));
        }
    }
    return visual;
}

// A count is reused for an asset that compares equal to one measured earlier, so a field written
// here has to take part in the equality of Asset; otherwise an edit of that field alone would keep
// the old count. The same holds for the clip, music and text builders.
QJsonObject assetJson(const Asset& asset, const QDir& folder)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), asset.id);
    object.insert(QStringLiteral("path"), relativePath(asset.path, folder));
    object.insert(QStringLiteral("durationMs"), asset.durationMs);
    object.insert(QStringLiteral("hasAudio"), asset.hasAudio);
    object.insert(QStringLiteral("width"), asset.width);
    object.insert(QStringLiteral("height"), asset.height);
    object.insert(QStringLiteral("frameRate"), asset.frameRate);
    object.insert(QStringLiteral("audioOnly"), asset.audioOnly);
    object.insert(QStringLiteral("stillImage"), asset.stillImage);
    object.insert(QStringLiteral("internalGenerated"), asset.internalGenerated);
    return object;
}

QJsonObject clipTransformJson(const ClipTransform& transform, const QDir& folder)
{
    QJsonObject object;
    object.insert(QStringLiteral("scaleX"), transform.scaleX);
    object.insert(QStringLiteral("scaleY"), transform.scaleY);
    object.insert(QStringLiteral("x"), transform.x);
    object.insert(QStringLiteral("y"), transform.y);
    object.insert(QStringLiteral("rotation"), transform.rotation);
    object.insert(QStringLiteral("radius"), transform.radius);
    object.insert(QStringLiteral("uniform"), transform.uniform);
    object.insert(QStringLiteral("mirror"), transform.mirror);
    object.insert(QStringLiteral("visual"), relativeVisual(transform.visual, folder));
    return object;
}

// The start is passed in because clip.startMs counts only in a positioned project; in a sequential
// one the caller works it out from the clips before.
QJsonObject clipJson(const Clip& clip, qint64 startMs, const QDir& folder)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), clip.id);
    object.insert(QStringLiteral("assetId"), clip.assetId);
    object.insert(QStringLiteral("inMs"), clip.inMs);
    object.insert(QStringLiteral("outMs"), clip.outMs);
    object.insert(QStringLiteral("startMs"), startMs);
    object.insert(QStringLiteral("lane"), clip.lane);
    object.insert(QStringLiteral("enabled"), clip.enabled);
    object.insert(QStringLiteral("reversed"), clip.reversed);
    object.insert(QStringLiteral("groupId"), clip.groupId);
    object.insert(QStringLiteral("volume"), clip.volume);
    object.insert(QStringLiteral("fadeInMs"), clip.fadeInMs);
    object.insert(QStringLiteral("fadeOutMs"), clip.fadeOutMs);
    object.insert(QStringLiteral("audioFades"), fadeJson(clip.audioFades));
    object.insert(QStringLiteral("markers"), markerJson(clip.markers));
    object.insert(QStringLiteral("audioSettings"), clip.audioSettings);
    object.insert(QStringLiteral("timing"), clip.timing);
    object.insert(QStringLiteral("codeAnimation"), clip.codeAnimation);
    object.insert(QStringLiteral("transform"), clipTransformJson(clip.transform, folder));
    return object;
}

// Takes no folder, as no file path is written for a music clip, and writes the clip's own startMs
// in either layout.
QJsonObject musicJson(const MusicClip& clip)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), clip.id);
    object.insert(QStringLiteral("assetId"), clip.assetId);
    object.insert(QStringLiteral("startMs"), clip.startMs);
    object.insert(QStringLiteral("inMs"), clip.inMs);
    object.insert(QStringLiteral("outMs"), clip.outMs);
    object.insert(QStringLiteral("volume"), clip.volume);
    object.insert(QStringLiteral("fadeInMs"), clip.fadeInMs);
    object.insert(QStringLiteral("fadeOutMs"), clip.fadeOutMs);
    object.insert(QStringLiteral("lane"), clip.lane);
    object.insert(QStringLiteral("enabled"), clip.enabled);
    object.insert(QStringLiteral("reversed"), clip.reversed);
    object.insert(QStringLiteral("groupId"), clip.groupId);
    object.insert(QStringLiteral("audioFades"), fadeJson(clip.audioFades));
    object.insert(QStringLiteral("markers"), markerJson(clip.markers));
    object.insert(QStringLiteral("audioSettings"), clip.audioSettings);
    object.insert(QStringLiteral("timing"), clip.timing);
    return object;
}

// The subtitle document with its graphic image path made relative.
QJsonObject relativeSubtitle(QJsonObject subtitle, const QDir& folder)
{
    const QString graphicKey = QStringLiteral("graphic");
    const QString pathKey = QStringLiteral("path");
    QJsonObject graphic = subtitle.value(graphicKey).toObject();
    // A subtitle without a graphic reads as an empty object and fails this test, so no empty
    // "graphic" entry is added to it.
    if (graphic.contains(pathKey)) {
        graphic.insert(pathKey, relativePath(graphic.value(pathKey).toString(), folder));
        // toObject gave a copy, so the changed graphic has to be put back into the subtitle.
        subtitle.insert(graphicKey, graphic);
    }
    return subtitle;
}

QJsonObject textJson(const TextClip& clip, const QDir& folder)
{
    QJsonObject transform;
    transform.insert(QStringLiteral("scaleX"), clip.transform.scaleX);
    transform.insert(QStringLiteral("scaleY"), clip.transform.scaleY);
    transform.insert(QStringLiteral("x"), clip.transform.x);
    transform.insert(QStringLiteral("y"), clip.transform.y);
    transform.insert(QStringLiteral("rotation"), clip.transform.rotation);
    transform.insert(QStringLiteral("uniform"), clip.transform.uniform);
    transform.insert(QStringLiteral("visual"), clip.transform.visual);

    QJsonObject object;
    object.insert(QStringLiteral("id"), clip.id);
    object.insert(QStringLiteral("text"), clip.text);
    object.insert(QStringLiteral("startMs"), clip.startMs);
    object.insert(QStringLiteral("durationMs"), clip.durationMs);
    object.insert(QStringLiteral("lane"), clip.lane);
    object.insert(QStringLiteral("enabled"), clip.enabled);
    object.insert(QStringLiteral("fontSize"), clip.fontSize);
    object.insert(QStringLiteral("markers"), markerJson(clip.markers));
    object.insert(QStringLiteral("subtitle"), relativeSubtitle(clip.subtitle, folder));
    object.insert(QStringLiteral("highlights"), QJsonArray::fromStringList(clip.highlights));
    object.insert(QStringLiteral("transform"), transform);
    object.insert(QStringLiteral("groupId"), clip.groupId);
    return object;
}

// The array index is the lane less one: with a laneCount of 3, entries 0 and 1 are lanes 1 and 2.
// A lane without a stored state is written with the default one to keep later lanes at their
// index, states at or past laneCount are not written, and a count of 1 or less gives an empty
// array.
QJsonArray laneStatesJson(int laneCount, const QMap<int, TrackState>& states)
{
    QJsonArray array;
    for (int lane = 1; lane < laneCount; ++lane) {
        array.append(trackStateJson(states.value(lane, TrackState{})));
    }
    return array;
}

} // namespace

QJsonArray fadeJson(const QList<AudioFadeEnvelope>& envelopes)
{
    QJsonArray array;
    for (const AudioFadeEnvelope& envelope : envelopes) {
        QJsonObject object;
        object.insert(QStringLiteral("offset"), envelope.offset);
        object.insert(QStringLiteral("length"), envelope.length);
        object.insert(QStringLiteral("in"), envelope.in);
        object.insert(QStringLiteral("out"), envelope.out);
        array.append(object);
    }
    return array;
}

QJsonObject trackStateJson(const TrackState& state)
{
    QJsonObject object;
    object.insert(QStringLiteral("locked"), state.locked);
    object.insert(QStringLiteral("visible"), state.visible);
    object.insert(QStringLiteral("muted"), state.muted);
    object.insert(QStringLiteral("solo"), state.solo);
    return object;
}

// Besides the complete project, this also has to write one whose record lists are empty, which is
// how measure counts the remainder. A new value that depends on the content of those lists would
// break that sum unless measure corrects for it, as it does for the primary lane.
QJsonObject projectJson(const Project& project, const QDir& projectFolder)
{
    QJsonArray assets;
    for (const Asset& asset : project.assets) {
        assets.append(assetJson(asset, projectFolder));
    }

    // A file always carries explicit starts, also in sequential layout.
    QJsonArray clips;
    qint64 sequentialStart = 0;
    for (const Clip& clip : project.clips) {
        // In sequential layout, three clips of lengths 3000, 2000 and 1000 get the starts 0, 3000
        // and 5000, whatever their own startMs says.
        const qint64 start = project.positioned ? clip.startMs : sequentialStart;
        clips.append(clipJson(clip, start, projectFolder));
        // Saturating: snapshots are also taken of projects not yet checked.
        sequentialStart = addTime(sequentialStart, clip.length());
    }

    QJsonArray music;
    for (const MusicClip& clip : project.music) {
        music.append(musicJson(clip));
    }

    QJsonArray texts;
    for (const TextClip& clip : project.texts) {
        texts.append(textJson(clip, projectFolder));
    }

    QJsonArray textTracks;
    for (const TrackState& state : project.textTracks) {
        textTracks.append(trackStateJson(state));
    }

    QJsonArray trackOrder;
    for (const TrackRef& ref : project.trackOrder) {
        QJsonObject entry;
        entry.insert(QStringLiteral("audio"), ref.audio);
        entry.insert(QStringLiteral("lane"), ref.lane);
        trackOrder.append(entry);
    }

    QJsonArray otherTimelines;
    for (const QJsonObject& snapshot : project.otherTimelines) {
        // measure makes this same call with the same arguments to count a timeline, so the two
        // have to change together.
        otherTimelines.append(timelineVisionPaths(snapshot, projectFolder, true));
    }

    QJsonObject tracks;
    tracks.insert(QStringLiteral("video"), trackStateJson(project.videoTrack));
    tracks.insert(QStringLiteral("audio"), trackStateJson(project.audioTrack));

    QJsonObject canvas;
    canvas.insert(QStringLiteral("width"), project.canvasWidth);
    canvas.insert(QStringLiteral("height"), project.canvasHeight);
    canvas.insert(QStringLiteral("frameRate"), project.canvasFrameRate);

    // QJsonObject keeps its members sorted by key, so the order of these inserts has no effect on
    // the text or its length.
    QJsonObject json;
    json.insert(QStringLiteral("timelineId"), project.timelineId);
    json.insert(QStringLiteral("timelineName"), project.timelineName);
    json.insert(QStringLiteral("timelineNameDefault"), project.timelineNameDefault);
    json.insert(QStringLiteral("timelineOrdinal"), project.timelineOrdinal);
    json.insert(QStringLiteral("timelinePinned"), project.timelinePinned);
    json.insert(QStringLiteral("otherTimelines"), otherTimelines);
    json.insert(QStringLiteral("markers"), markerJson(project.markers));
    json.insert(QStringLiteral("mainMagnet"), project.mainMagnet);
    json.insert(QStringLiteral("autoSnap"), project.autoSnap);
    json.insert(QStringLiteral("linkage"), project.linkage);
    json.insert(QStringLiteral("previewAxis"), project.previewAxis);
    json.insert(QStringLiteral("previewAxisAudio"), project.previewAxisAudio);
    // Taken from primaryLane(), whose result depends on the clips, and not from the stored
    // primaryVideoLane.
    json.insert(QStringLiteral("primaryVideoLane"), project.primaryLane());
    json.insert(QStringLiteral("primaryTrack"), QStringLiteral("video"));
    json.insert(QStringLiteral("primaryTrackAnchors"), QJsonArray::fromStringList(project.primaryTrackAnchors));
    json.insert(QStringLiteral("name"), project.name);
    json.insert(QStringLiteral("library"), project.library);
    json.insert(QStringLiteral("version"), kProjectFileVersion);
    json.insert(QStringLiteral("texts"), texts);
    json.insert(QStringLiteral("textTracks"), textTracks);
    json.insert(QStringLiteral("trackOrder"), trackOrder);
    json.insert(QStringLiteral("positioned"), project.positioned);
    json.insert(QStringLiteral("videoLanes"), laneStatesJson(project.videoLaneCount, project.videoLaneStates));
    json.insert(QStringLiteral("audioLanes"), laneStatesJson(project.audioLaneCount, project.audioLaneStates));
    json.insert(QStringLiteral("tracks"), tracks);
    json.insert(QStringLiteral("music"), music);
    json.insert(QStringLiteral("originalVolume"), project.originalVolume);
    json.insert(QStringLiteral("assets"), assets);
    json.insert(QStringLiteral("clips"), clips);
    json.insert(QStringLiteral("canvas"), canvas);
    return json;
}

} // namespace tesk

namespace tesk {
namespace {

// Counts UTF-8 bytes, not characters, by really producing the text; that cost is what the bounds
// below avoid.
qint64 compactBytes(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).size();
}

// The widest number the writer writes: a sign, seventeen digits, a point and an exponent of
// three digits with its sign. It writes the shorter of the plain and the exponent form, and a
// whole number takes at most twenty characters.
constexpr qint64 kWidestNumber = 24;

// The most bytes `text` takes as a quoted string: a control character in its six-character
// escape, a quote or backslash behind a backslash, and otherwise its UTF-8, with each surrogate
// counted as a lone one, which is written as a six-character escape too.
qint64 stringBound(QStringView text)
{
    // Starts with the two quotes. The text a"é comes to 2 + 1 + 2 + 2 = 7. Some characters are
    // counted too high on purpose: a line break is written as two characters but counts six, and a
    // surrogate pair takes four bytes but counts twelve.
    qint64 bytes = 2;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20)
            bytes += 6;
        else if (u == u'"' || u == u'\\')
            bytes += 2;
        else if (u < 0x80)
            bytes += 1;
        else if (u < 0x800)
            bytes += 2;
        else if (c.isSurrogate())
            bytes += 6;
        else
            bytes += 3;
    }
    return bytes;
}

// Declared ahead because objects and arrays call it for their values while it calls them for
// nested ones.
qint64 valueBound(const QJsonValue& value);

qint64 objectBound(const QJsonObject& object)
{
    // Two braces and a comma between members make size + 1, while an empty object is just its
    // braces. The extra 1 per member below is the colon: {"a":true} gives 2 + 3 + 1 + 4 = 10.
    qint64 bytes = object.isEmpty() ? 2 : 1 + object.size();
    for (auto it = object.begin(); it != object.end(); ++it)
        bytes += stringBound(it.key()) + 1 + valueBound(it.value());
    return bytes;
}

qint64 arrayBound(const QJsonArray& array)
{
    // Brackets and commas are counted as for an object. The array [1,2] gives 3 + 2 * 24 = 51,
    // though it is written in 5 bytes.
    qint64 bytes = array.isEmpty() ? 2 : 1 + array.size();
    for (const QJsonValue& value : array)
        bytes += valueBound(value);
    return bytes;
}

qint64 valueBound(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return kWidestNumber;
    case QJsonValue::String:
        return stringBound(value.toString());
    case QJsonValue::Array:
        return arrayBound(value.toArray());
    case QJsonValue::Object:
        return objectBound(value.toObject());
    case QJsonValue::Bool:
        return value.toBool() ? 4 : 5;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // The length of null.
    return 4;
}

qint64 valueBoundChange(const QJsonValue& before, const QJsonValue& now);

// The bound of `now` less the bound of `before`, reading only where the two differ: an element
// that shares its data with the one it replaces compares at no cost, so an edit of one node of a
// long curve reads that node, not the curve.
qint64 objectBoundChange(const QJsonObject& before, const QJsonObject& now)
{
    // With another number of members the commas differ and positions no longer pair up, so both
    // sides are bounded in full.
    if (before.size() != now.size())
        return objectBound(now) - objectBound(before);
    qint64 change = 0;
    // Both objects run in key order and have the same size, so the iterators stay in step and
    // testing one for the end is enough.
    for (auto b = before.begin(), n = now.begin(); n != now.end(); ++b, ++n) {
        // One key was swapped for another. The change summed so far is dropped, since the full
        // difference already covers the earlier members.
        if (b.key() != n.key())
            return objectBound(now) - objectBound(before);
        change += valueBoundChange(b.value(), n.value());
    }
    // May be negative. It is exactly the difference of the two full bounds, so adding it to an
    // earlier bound gives the same result as bounding `now` afresh, and a long chain of edits does
    // not drift.
    return change;
}

qint64 arrayBoundChange(const QJsonArray& before, const QJsonArray& now)
{
    if (before.size() != now.size())
        return arrayBound(now) - arrayBound(before);
    // Sizes are equal from here on, so brackets and commas cancel out and only the elements
    // matter.
    qint64 change = 0;
    for (qsizetype i = 0; i < now.size(); ++i) {
        const QJsonValue was = before.at(i);
        const QJsonValue is = now.at(i);
        if (!(was == is))
            change += valueBoundChange(was, is);
    }
    return change;
}

qint64 valueBoundChange(const QJsonValue& before, const QJsonValue& now)
{
    // A null that becomes a number, for example, gives 24 - 4 = 20.
    if (before.type() != now.type())
        return valueBound(now) - valueBound(before);
    switch (now.type()) {
    case QJsonValue::Double:
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        // Two numbers both count as kWidestNumber, so even a change from 5 to 1234567 leaves the
        // bound as it was.
        return 0;
    case QJsonValue::Array:
        return arrayBoundChange(before.toArray(), now.toArray());
    case QJsonValue::Object:
        return objectBoundChange(before.toObject(), now.toObject());
    case QJsonValue::String:
    case QJsonValue::Bool:
        break;
    }
    // Strings and booleans are short to bound, so both are simply counted: false to true gives 4 -
    // 5 = -1.
    return valueBound(now) - valueBound(before);
}

// Whether `now` is `before` at another start.
template <typename Record> bool movedOnly(const Record& before, const Record& now)
{
    // A record type without a startMs member compiles to the plain false below, which lets
    // listBytes call this for any of its record types.
    if constexpr (requires { now.startMs; }) {
        // Equal starts mean it did not move; the caller tests for an equal record separately.
        if (before.startMs == now.startMs)
            return false;
        // Giving a copy the new start and comparing whole records covers the other fields without
        // naming them, so a field added to the record's equality is covered too.
        Record moved = before;
        moved.startMs = now.startMs;
        return moved == now;
    }
    return false;
}

// The bytes of `records` inside their array: each record, and a comma between two. A record
// equal to the one at its place in the list measured last, or to the one of its id measured
// before, with the same start, keeps its count, unless an exact count is asked for and it holds
// only a bound; a bound also holds at another start, and a changed record's bound is its
// earlier bound with what changed; the ledger drops what no list holds once it holds far more than the list.
template <typename Record, typename Start, typename Write>
qint64 listBytes(
    ProjectFileSize::Ledger<Record>& ledger, const QList<Record>& records, Start start, Write write, bool exact)
{
    // Qt lists share their data until one of them is written to. The ledger holds its own
    // reference to the last list, so an edit makes the project's list detach to another address,
    // and the same address with the same size means the same content. Starts are not looked at
    // here, which is why measure has to empty the clip ledger when the layout changes.
    if (records.constData() == ledger.last.constData() && records.size() == ledger.last.size()
        && (ledger.lastExact || !exact))
        return ledger.lastTotal;
    // An exact count also serves when a bound is wanted, but a bound never serves as an exact
    // count.
    const auto serves = [exact](const ProjectFileSize::Written& written, qint64 from) {
        return written.start == from && (written.exact || !exact);
    };
    // Begins with the commas: three records need two, an empty list none.
    qint64 total = records.isEmpty() ? 0 : records.size() - 1;
    bool allExact = true;
    QList<ProjectFileSize::Written> written;
    written.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Record& record = records.at(i);
        // Has to be called once per record and in list order, also for records whose count is
        // reused, because the clip version keeps a running sum of lengths.
        const qint64 from = start(record);
        // The index is checked before either list is read, and the comparison of whole records,
        // the costliest test, comes last.
        if (i < ledger.last.size() && serves(ledger.lastWritten.at(i), from) && ledger.last.at(i) == record) {
            written.append(ledger.lastWritten.at(i));
        } else {
            // Reached for a changed record, and also for an unchanged one whose place shifted, as
            // after an insert near the front; the latter is found again by its id.
            auto found = ledger.byId.find(record.id);
            const bool known = found != ledger.byId.end();
            const bool same = known && found->record == record;
            // Covers both ways of moving: a record with a new startMs, and an equal clip of a
            // sequential project that is pushed along by an edit before it. An entry with an exact
            // count is left to the next branch, since another start may have more or fewer digits.
            if (known && !exact && !found->written.exact && (same || movedOnly(found->record, record))) {
                // A bound holds whatever numbers a record carries: a record that only moved in
                // time keeps its bound.
                found->record = record;
                found->written.start = from;
            } else if (!known || !serves(found->written, from) || !same) {
                // When neither branch is taken, the entry found by id already serves and is used
                // as it stands.
                const QJsonObject object = write(record, from);
                qint64 bytes = 0;
                // Only a bound may be carried forward by a difference. An exact count may hold the
                // number 5 as one byte, and a change to 1234567 adds nothing to a bound, so the
                // sum would fall below the real length. A record known only by an exact count is
                // therefore bounded in full.
                if (exact)
                    bytes = compactBytes(object);
                else if (known && !found->written.exact)
                    // A bound follows the record's earlier bound by what changed, so each step
                    // of a drag reads the part it moved.
                    bytes
                        = found->written.bytes + objectBoundChange(write(found->record, found->written.start), object);
                else
                    bytes = objectBound(object);
                // Replaces the entry of this id. The insert may rearrange the hash, so the
                // iterator is taken anew from it before it is read below.
                found = ledger.byId.insert(record.id, {record, {from, bytes, exact}});
            }
            // Copied at once: if two records carry the same id they share one entry, and the later
            // one may overwrite it.
            written.append(found->written);
        }
        total += written.constLast().bytes;
        allExact = allExact && written.constLast().exact;
    }
    // Records that left the list stay known up to this limit, so one that comes back unchanged can
    // keep its count. With 100 records in the list, trimming starts once the ledger holds more
    // than 264.
    if (ledger.byId.size() > 2 * records.size() + 64) {
        QHash<QString, typename ProjectFileSize::Ledger<Record>::Entry> kept;
        // Reads `written`, so this has to run before that list is moved into the ledger.
        for (qsizetype i = 0; i < records.size(); ++i)
            kept.insert(records.at(i).id, {records.at(i), written.at(i)});
        ledger.byId = std::move(kept);
    }
    // Shares the list's data and so keeps it in place, which the address test at the top relies
    // on.
    ledger.last = records;
    ledger.lastWritten = std::move(written);
    ledger.lastTotal = total;
    // Stays true only if no record holds a mere bound; a later request for an exact total can then
    // take the shortcut as well.
    ledger.lastExact = allExact;
    return total;
}

} // namespace

qint64 ProjectFileSize::bytes(const Project& project, const QDir& projectFolder)
{
    return measure(project, projectFolder, true);
}

// A bound is never below the exact size, so a bound within the cap settles the answer and the
// second call is not made. With a cap of 1000, a bound of 1200 leads to the exact count, and 900
// there still gives true. The exact counts stay in the ledgers and also serve later bound
// requests.
bool ProjectFileSize::fitsWithin(const Project& project, const QDir& projectFolder, qint64 cap)
{
    return measure(project, projectFolder, false) <= cap || measure(project, projectFolder, true) <= cap;
}

// With `exact` false only the four record lists may hold bounds; the other timelines and the rest
// are counted exactly in either case. The ledgers are updated in both modes.
qint64 ProjectFileSize::measure(const Project& project, const QDir& projectFolder, bool exact)
{
    if (projectFolder.absolutePath() != m_folder) {
        // Paths are written relative to the folder: every count changes with it.
        *this = ProjectFileSize();
        // Set after the reset, which clears m_folder along with the counts.
        m_folder = projectFolder.absolutePath();
    }
    // Assets, music and texts are written without a computed start, so a constant 0 makes the
    // start test in listBytes pass for them; a changed startMs of their own shows up when the
    // records are compared.
    const auto noStart = [](const auto&) { return qint64(0); };
    qint64 total = listBytes(
        m_assets, project.assets, noStart, [&](const Asset& asset, qint64) { return assetJson(asset, projectFolder); },
        exact);
    // A sequential project writes each main clip's start from the clips before it.
    if (project.positioned != m_positioned)
        m_clips = {};
    // The clip list itself can be unchanged when only the layout flips, so without the emptied
    // ledger the address test would return the total made with the other layout's starts.
    m_positioned = project.positioned;
    qint64 sequential = 0;
    total += listBytes(
        m_clips, project.clips,
        [&](const Clip& clip) {
            // Has to give the same start as the loop in projectJson, including the saturating sum,
            // or the digits counted would not be those written.
            const qint64 start = project.positioned ? clip.startMs : sequential;
            sequential = addTime(sequential, clip.length());
            return start;
        },
        [&](const Clip& clip, qint64 start) { return clipJson(clip, start, projectFolder); }, exact);
    total += listBytes(
        m_music, project.music, noStart, [](const MusicClip& clip, qint64) { return musicJson(clip); }, exact);
    total += listBytes(
        m_texts, project.texts, noStart, [&](const TextClip& clip, qint64) { return textJson(clip, projectFolder); },
        exact);

    QList<qint64> timelineBytes;
    // Timelines are matched by position only. Inserting one at the front therefore has those
    // behind it compared with the wrong neighbour and written again, unless the two are equal.
    for (qsizetype i = 0; i < project.otherTimelines.size(); ++i) {
        const QJsonObject& snapshot = project.otherTimelines.at(i);
        const bool known = i < m_timelines.size() && m_timelines.at(i) == snapshot;
        timelineBytes.append(
            known ? m_timelineBytes.at(i) : compactBytes(timelineVisionPaths(snapshot, projectFolder, true)));
        // The comma before a timeline is counted from the second one on.
        total += timelineBytes.constLast() + (i > 0 ? 1 : 0);
    }
    m_timelines = project.otherTimelines;
    m_timelineBytes = timelineBytes;

    // The rest, with the measured lists left empty. Without clips the main track is written as
    // lane 0: the lane the clips give it differs from that only in its digits.
    Project rest = project;
    // Only the copy is emptied. Its text still holds the brackets of the five lists, and the sums
    // above count what goes between them: three clips of 300 bytes add 902, with the brackets
    // counted in m_restBytes.
    rest.assets.clear();
    rest.clips.clear();
    rest.music.clear();
    rest.texts.clear();
    rest.otherTimelines.clear();
    // Asked of `project`, as `rest` has no clips left. Lane 0 takes one digit, so lane 12 adds 2 -
    // 1 = 1. Keeping this apart from m_restBytes lets that count stand when only the clips change
    // the lane.
    const qint64 laneDigits = QByteArray::number(project.primaryLane()).size() - 1;
    // The equality takes some stored forms for the same (orders, lane states): those are
    // compared as stored.
    const bool sameRest = m_restBytes >= 0 && rest == m_rest && rest.trackOrder == m_rest.trackOrder
        && rest.videoLaneStates == m_rest.videoLaneStates && rest.audioLaneStates == m_rest.audioLaneStates
        && rest.videoTrack == m_rest.videoTrack && rest.audioTrack == m_rest.audioTrack
        && rest.primaryVideoLane == m_rest.primaryVideoLane;
    // m_restBytes starts at -1, so the first call and the one after a folder change come through
    // here.
    if (!sameRest) {
        m_restBytes = compactBytes(projectJson(rest, projectFolder));
        // Moved only after projectJson has read it, and kept together with its count so that the
        // next call compares against the project that was measured.
        m_rest = std::move(rest);
    }
    return total + laneDigits + m_restBytes;
}

} // namespace tesk
