/*
 * Turns a parsed project object of any supported version into a Project. readProjectJson() builds
 * a ProjectReader, whose read() checks the version, runs one step per group of fields and stops
 * after the last step that version has. The steps fill a private project whose clips share their
 * index with the JSON arrays, so a later step can add fields to clips an earlier one appended.
 * Accepted versions all leave through close(), which reads markers and visual documents, applies
 * the validity gate and only then assigns the output. Single values go through shared helpers,
 * where -1 marks an unusable number.
 */
#include "model/ProjectFile.h"
#include "model/ProjectMigrations.h"
#include "model/ProjectPaths.h"
#include "model/settings/AudioSettings.h"
#include "model/settings/CodeAnimation.h"
#include "model/settings/JsonChecks.h"
#include "model/settings/Speed.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <climits>
#include <cmath>

namespace tesk {
namespace {

// Up to here a double holds every whole number exactly; beyond it neighbours merge, and 2^53 + 1
// would read as 2^53.
constexpr double kLargestInteger = 9007199254740991.0; // 2^53 - 1
// Counts the lanes beside lane 0, so 31 entries make 32 lanes, numbered 0 to kMaxLane.
constexpr int kMaxLaneEntries = 31;
constexpr int kMaxLane = 31;
constexpr int kMaxAnchors = 4096;

// The integer rule on one value: a whole JSON number 0..2^53-1, else -1.
qint64 integerValue(const QJsonValue& value)
{
    if (!value.isDouble()) {
        return -1;
    }
    const double number = value.toDouble();
    // Range and finiteness are settled before the cast, which is undefined for a double that does
    // not fit. So 12 gives 12, while 12.5 and -3 give -1.
    if (!std::isfinite(number) || number < 0.0 || number > kLargestInteger || !settings::wholeNumber(number)) {
        return -1;
    }
    return static_cast<qint64>(number);
}

// A JSON number with a whole value that fits a signed 64-bit integer.
bool wholeSigned(const QJsonValue& value, qint64& result)
{
    if (!value.isDouble()) {
        return false;
    }
    const double number = value.toDouble();
    // The lower bound is included because -2^63 fits a qint64; the upper one is excluded because
    // 2^63 is one more than the largest value. On failure `result` is left as it was.
    if (!settings::wholeNumber(number) || number < -9223372036854775808.0 || number >= 9223372036854775808.0) {
        return false;
    }
    result = static_cast<qint64>(number);
    return true;
}

// The file version as a 32-bit whole number, -1 when it is anything else.
int versionValue(const QJsonValue& value)
{
    qint64 version = 0;
    // A missing version is no number and becomes -1, which read() refuses together with the
    // versions below 1.
    if (!wholeSigned(value, version) || version < INT_MIN || version > INT_MAX) {
        return -1;
    }
    return static_cast<int>(version);
}

// Whole numbers too large for a 32-bit field must not wrap into range.
int clampedInt(qint64 value)
{
    // 4294967301 would be cut down to 5 by a plain cast; here it becomes 2147483647. The -1 of an
    // unusable number passes through unchanged.
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// Reads the inherited fades of one clip. A clip without the key has none, but a key holding
// anything other than an array, null included, is refused.
bool readFadeEnvelopes(const QJsonObject& object, QList<AudioFadeEnvelope>& envelopes)
{
    const QJsonValue fades = object.value(QStringLiteral("audioFades"));
    if (object.contains(QStringLiteral("audioFades")) && !fades.isArray()) {
        return false;
    }
    static const QStringList keys{
        QStringLiteral("offset"), QStringLiteral("length"), QStringLiteral("in"), QStringLiteral("out")};
    for (const QJsonValue& element : fades.toArray()) {
        const QJsonObject fade = element.toObject();
        qint64 whole[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            // All four fields must be present as whole numbers; a negative one still passes this
            // check.
            if (!wholeSigned(fade.value(keys.at(i)), whole[i])) {
                return false;
            }
        }
        AudioFadeEnvelope envelope;
        // Only the offset keeps its sign. The other three are read again under the integer rule,
        // so a length of -20 gets through the loop above and is stored as -1, for validFades() to
        // judge.
        envelope.offset = whole[0];
        envelope.length = integer(fade, keys.at(1));
        envelope.in = integer(fade, keys.at(2));
        envelope.out = integer(fade, keys.at(3));
        envelopes.append(envelope);
    }
    return validFades(envelopes);
}

// One pass over a project object. The steps run in a fixed order because the
// first failing check decides which message a damaged file gets.
class ProjectReader {
public:
    ProjectReader(const QJsonObject& json, const QDir& folder, QString* error)
        : m_json(json)
        , m_folder(folder)
        , m_error(error)
    {
    }

    // A file runs through the steps up to its own version: version 9 reads media, transforms,
    // music, main tracks, lanes and track order, then closes. Fields of the steps it does not
    // reach keep the defaults of Project. A new step belongs after the exit of the last version
    // that lacks its fields.
    bool read(Project& output)
    {
        m_version = versionValue(m_json.value(QStringLiteral("version")));
        // Files newer than this build are refused too, rather than read with their unknown fields
        // dropped.
        if (m_version < 1 || m_version > kProjectFileVersion) {
            return fail(QStringLiteral("不支持的工程格式或版本。"));
        }
        // A library that is missing or not an object becomes an empty one, without an error.
        m_project.library = m_json.value(QStringLiteral("library")).toObject();
        m_project.name = m_json.value(QStringLiteral("name")).toString().trimmed();
        m_project.primaryTrackAudio
            = m_json.value(QStringLiteral("primaryTrack")).toString() == QStringLiteral("audio");
        // A value of the wrong type becomes an empty array here, so the steps that require an
        // array test the raw JSON again.
        m_clipArray = m_json.value(QStringLiteral("clips")).toArray();
        m_musicArray = m_json.value(QStringLiteral("music")).toArray();
        m_textArray = m_json.value(QStringLiteral("texts")).toArray();

        if (m_version <= 2) {
            // The migration receives the error pointer itself, so a failure only has to be passed
            // on.
            if (!projectmigrations::readSingleMedia(m_json, m_version, m_folder, m_project, m_error)) {
                return false;
            }
            return close(output);
        }
        if (!readMediaAndClips()) {
            return false;
        }
        if (m_version == 3) {
            return close(output);
        }
        // Transforms go before music, and the second step is skipped when the first fails, so its
        // message is the one reported.
        if (!readClipTransforms() || !readMusic()) {
            return false;
        }
        if (m_version == 4) {
            return close(output);
        }
        if (!readMainTracks()) {
            return false;
        }
        // Versions 5 to 7 end here.
        if (m_version <= 7) {
            return close(output);
        }
        if (!readLanes()) {
            return false;
        }
        if (m_version == 8) {
            return close(output);
        }
        if (!readTrackOrder()) {
            return false;
        }
        if (m_version == 9) {
            return close(output);
        }
        if (!readTimeline()) {
            return false;
        }
        // Versions 10 to 15 end here.
        if (m_version <= 15) {
            return close(output);
        }
        readGroups();
        // Versions 16 to 18 end here; the group step before it has nothing to refuse.
        if (m_version <= 18) {
            return close(output);
        }
        // Must follow readLanes(), whose video lane count bounds the number read here.
        if (!readPrimaryVideoLane()) {
            return false;
        }
        if (m_version == 19) {
            return close(output);
        }
        if (!readTexts()) {
            return false;
        }
        return close(output);
    }

private:
    bool fail(const QString& message)
    {
        // The caller may pass no error pointer. The result is false in any case, so a check can
        // return this call directly.
        if (m_error) {
            *m_error = message;
        }
        return false;
    }

    // Checks without a message of their own keep the caller's text.
    static bool failQuietly() { return false; }

    // The index is valid for both lists because readMediaAndClips() appends one clip per array
    // element. An element that is not an object reads as an empty object.
    QJsonObject clipObject(qsizetype i) const { return m_clipArray.at(i).toObject(); }
    QJsonObject musicObject(qsizetype i) const { return m_musicArray.at(i).toObject(); }

    // Assets, canvas and the basic clip fields (version 3 and later).
    bool readMediaAndClips()
    {
        const QJsonValue assets = m_json.value(QStringLiteral("assets"));
        const QJsonValue canvas = m_json.value(QStringLiteral("canvas"));
        // These three must exist with the right type, even if a list is empty.
        if (!assets.isArray() || !m_json.value(QStringLiteral("clips")).isArray() || !canvas.isObject()) {
            return fail(QStringLiteral("工程缺少素材、片段或画布设置。"));
        }

        const QJsonObject canvasObject = canvas.toObject();
        const qint64 width = integer(canvasObject, QStringLiteral("width"));
        const qint64 height = integer(canvasObject, QStringLiteral("height"));
        // The lower bound also catches the -1 of a missing or fractional size, and the upper one
        // makes the casts below exact.
        if (width < 2 || width > 8192 || height < 2 || height > 8192) {
            return fail(QStringLiteral("画布尺寸无效。"));
        }
        m_project.canvasWidth = static_cast<int>(width);
        m_project.canvasHeight = static_cast<int>(height);
        // A missing frame rate becomes -1 and is not judged in this step; the whole project meets
        // valid() in close().
        m_project.canvasFrameRate = canvasObject.value(QStringLiteral("frameRate")).toDouble(-1.0);

        const QJsonArray assetArray = assets.toArray();
        if (assetArray.size() > 128) {
            return fail(QStringLiteral("最多支持 128 份素材。"));
        }
        for (const QJsonValue& element : assetArray) {
            const QJsonObject object = element.toObject();
            const qint64 assetWidth = integer(object, QStringLiteral("width"));
            const qint64 assetHeight = integer(object, QStringLiteral("height"));
            // A size of 0 is accepted, but a missing one reads as -1 and is refused.
            if (assetWidth < 0 || assetWidth > 32768 || assetHeight < 0 || assetHeight > 32768) {
                return fail(QStringLiteral("素材尺寸无效。"));
            }
            Asset asset;
            asset.id = object.value(QStringLiteral("id")).toString();
            asset.path = resolveProjectPath(object.value(QStringLiteral("path")).toString(), m_folder);
            asset.durationMs = integer(object, QStringLiteral("durationMs"));
            asset.hasAudio = object.value(QStringLiteral("hasAudio")).toBool(false);
            asset.width = static_cast<int>(assetWidth);
            asset.height = static_cast<int>(assetHeight);
            asset.frameRate = object.value(QStringLiteral("frameRate")).toDouble(-1.0);
            // A flag that came with a later version is ignored in an older file, even if the key
            // is there.
            asset.audioOnly = m_version >= 4 && object.value(QStringLiteral("audioOnly")).toBool(false);
            asset.stillImage = m_version >= 6 && object.value(QStringLiteral("stillImage")).toBool(false);
            asset.internalGenerated = object.value(QStringLiteral("internalGenerated")).toBool(false);
            m_project.assets.append(asset);
        }

        // An element that is no object still adds a clip, with an empty id and times of -1, so the
        // indexes of list and array stay in step.
        for (const QJsonValue& element : m_clipArray) {
            const QJsonObject object = element.toObject();
            Clip clip;
            clip.id = object.value(QStringLiteral("id")).toString();
            clip.inMs = integer(object, QStringLiteral("inMs"));
            clip.outMs = integer(object, QStringLiteral("outMs"));
            clip.assetId = object.value(QStringLiteral("assetId")).toString();
            m_project.clips.append(clip);
        }

        if (m_version >= 34) {
            for (qsizetype i = 0; i < m_project.clips.size(); ++i) {
                const QJsonValue document = clipObject(i).value(QStringLiteral("codeAnimation"));
                // The canvas has to be read before this point, since the migration takes its frame
                // rate. Validation looks at the migrated document, which is also the one kept in
                // the clip.
                const QJsonObject migrated = migrateCodeAnimation(document.toObject(), m_project.canvasFrameRate);
                // A missing document would pass through toObject() as an empty one, so the raw
                // value is tested as well.
                if (!document.isObject() || !validCodeAnimation(migrated)) {
                    return fail(QStringLiteral("代码动画文档无效"));
                }
                m_project.clips[i].codeAnimation = migrated;
            }
        }
        if (m_version >= 15) {
            for (qsizetype i = 0; i < m_project.clips.size(); ++i) {
                // Without the key a clip counts as enabled.
                m_project.clips[i].enabled = clipObject(i).value(QStringLiteral("enabled")).toBool(true);
            }
        }
        return true;
    }

    // Transform numbers and volume of the main clips (version 6 and later).
    bool readClipTransforms()
    {
        // Versions 4 and 5 come through here without transforms; their clips keep scale 1,
        // position 0 and volume 1.
        if (m_version < 6) {
            return true;
        }
        // The positions in this list are used as indexes below, so a reordered key would end up in
        // the wrong field.
        static const QStringList numberKeys{QStringLiteral("scaleX"), QStringLiteral("scaleY"), QStringLiteral("x"),
            QStringLiteral("y"), QStringLiteral("rotation"), QStringLiteral("radius")};
        for (qsizetype i = 0; i < m_project.clips.size(); ++i) {
            const QJsonObject object = clipObject(i);
            const QJsonObject transform = object.value(QStringLiteral("transform")).toObject();
            for (const QString& key : numberKeys) {
                if (!transform.value(key).isDouble()) {
                    return fail(QStringLiteral("片段变换参数错误。"));
                }
            }
            if (!transform.value(QStringLiteral("uniform")).isBool()) {
                return fail(QStringLiteral("等比缩放参数错误。"));
            }
            Clip& clip = m_project.clips[i];
            // Version 6 files have transforms but no clip volume and keep the default of 1.
            if (m_version >= 7) {
                const QJsonValue volume = object.value(QStringLiteral("volume"));
                if (!volume.isDouble()) {
                    return fail(QStringLiteral("片段音量参数错误。"));
                }
                clip.volume = volume.toDouble();
            }
            clip.transform.scaleX = transform.value(numberKeys.at(0)).toDouble();
            clip.transform.scaleY = transform.value(numberKeys.at(1)).toDouble();
            clip.transform.x = transform.value(numberKeys.at(2)).toDouble();
            clip.transform.y = transform.value(numberKeys.at(3)).toDouble();
            clip.transform.rotation = transform.value(numberKeys.at(4)).toDouble();
            clip.transform.radius = transform.value(numberKeys.at(5)).toDouble();
            clip.transform.uniform = transform.value(QStringLiteral("uniform")).toBool();
        }
        return true;
    }

    // Music clips, clip settings documents and fades (version 4 and later).
    bool readMusic()
    {
        const QJsonValue music = m_json.value(QStringLiteral("music"));
        // The list is required from version 4 on, even when it is empty.
        if (!music.isArray()) {
            return fail(QStringLiteral("工程缺少配乐轨道。"));
        }
        // As with the clip volumes below, a missing number turns into -1 rather than into a
        // plausible level.
        m_project.originalVolume = m_json.value(QStringLiteral("originalVolume")).toDouble(-1.0);
        if (m_musicArray.size() > 64) {
            return fail(QStringLiteral("最多支持 64 个配乐片段。"));
        }
        for (const QJsonValue& element : m_musicArray) {
            const QJsonObject object = element.toObject();
            MusicClip clip;
            clip.id = object.value(QStringLiteral("id")).toString();
            clip.assetId = object.value(QStringLiteral("assetId")).toString();
            // Unusable times are stored as -1 and do not stop this loop.
            clip.startMs = integer(object, QStringLiteral("startMs"));
            clip.inMs = integer(object, QStringLiteral("inMs"));
            clip.outMs = integer(object, QStringLiteral("outMs"));
            clip.volume = object.value(QStringLiteral("volume")).toDouble(-1.0);
            clip.fadeInMs = integer(object, QStringLiteral("fadeInMs"));
            clip.fadeOutMs = integer(object, QStringLiteral("fadeOutMs"));
            m_project.music.append(clip);
        }

        // The blocks are not in version order: the settings of version 30 are checked before the
        // fades of version 18, so a file with both damaged gets the settings message.
        if (m_version >= 30) {
            for (qsizetype i = 0; i < m_project.clips.size(); ++i) {
                if (!readSettingsDocuments(
                        clipObject(i), m_project.clips[i].audioSettings, m_project.clips[i].timing)) {
                    return fail(QStringLiteral("视频音频或变速参数错误"));
                }
            }
            for (qsizetype i = 0; i < m_project.music.size(); ++i) {
                if (!readSettingsDocuments(
                        musicObject(i), m_project.music[i].audioSettings, m_project.music[i].timing)) {
                    return fail(QStringLiteral("音频或变速参数错误"));
                }
            }
        }
        if (m_version >= 18) {
            for (qsizetype i = 0; i < m_project.clips.size(); ++i) {
                // Main clips get all their fade fields here; music clips already have their
                // fade-in and fade-out from the loop above and only add the inherited envelopes.
                if (!readFades(clipObject(i), m_project.clips[i])) {
                    return fail(QStringLiteral("视频淡入淡出参数错误。"));
                }
            }
            for (qsizetype i = 0; i < m_project.music.size(); ++i) {
                if (!readFades(musicObject(i), m_project.music[i])) {
                    return fail(QStringLiteral("音频淡入淡出参数错误。"));
                }
            }
        }
        if (m_version >= 15) {
            for (qsizetype i = 0; i < m_project.music.size(); ++i) {
                m_project.music[i].enabled = musicObject(i).value(QStringLiteral("enabled")).toBool(true);
            }
        }
        return true;
    }

    static bool readSettingsDocuments(const QJsonObject& object, QJsonObject& audioSettings, QJsonObject& timing)
    {
        const QJsonValue audio = object.value(QStringLiteral("audioSettings"));
        const QJsonValue speed = object.value(QStringLiteral("timing"));
        // Both documents must be present from version 30 on, though the key may hold an empty
        // object as far as this test goes.
        if (!audio.isObject() || !speed.isObject()) {
            return false;
        }
        // The targets are filled before the documents are validated. The callers abandon the whole
        // read on false, so a rejected document never reaches the output.
        audioSettings = audio.toObject();
        timing = speed.toObject();
        return validAudioSettings(audioSettings) && validSpeedSettings(timing);
    }

    bool readMainTracks()
    {
        const QJsonObject tracks = m_json.value(QStringLiteral("tracks")).toObject();
        // If "tracks" is missing, both lookups find nothing and the flag check in readTrackState()
        // fails, so the file is refused.
        if (!readTrackState(tracks.value(QStringLiteral("video")), m_project.videoTrack)
            || !readTrackState(tracks.value(QStringLiteral("audio")), m_project.audioTrack)) {
            return fail(QStringLiteral("轨道控制状态无效。"));
        }
        return true;
    }

    // The array describes only the lanes after lane 0, whose state came from readMainTracks(). Two
    // entries give a lane count of 3 and states for lanes 1 and 2.
    bool readLaneStates(const QJsonArray& lanes, int& laneCount, QMap<int, TrackState>& states)
    {
        if (lanes.size() > kMaxLaneEntries) {
            return fail(QStringLiteral("轨道数量超限。"));
        }
        laneCount = static_cast<int>(lanes.size()) + 1;
        for (qsizetype j = 0; j < lanes.size(); ++j) {
            TrackState state;
            // An entry that is no object is read as an empty one and fails for its missing flags.
            if (!readTrackState(lanes.at(j).toObject(), state)) {
                return fail(QStringLiteral("轨道状态错误。"));
            }
            // A default state is not stored, because a lane without an entry already means the
            // same.
            if (!(state == TrackState{})) {
                states.insert(static_cast<int>(j) + 1, state);
            }
        }
        return true;
    }

    // Layout, extra lanes and clip lanes (version 8 and later).
    bool readLanes()
    {
        const QJsonValue positioned = m_json.value(QStringLiteral("positioned"));
        const QJsonValue videoLanes = m_json.value(QStringLiteral("videoLanes"));
        const QJsonValue audioLanes = m_json.value(QStringLiteral("audioLanes"));
        if (!positioned.isBool() || !videoLanes.isArray() || !audioLanes.isArray()) {
            return fail(QStringLiteral("轨道布局参数错误。"));
        }
        // Set before the clips are read, since it decides below whether their starts count.
        m_project.positioned = positioned.toBool();
        if (!readLaneStates(videoLanes.toArray(), m_project.videoLaneCount, m_project.videoLaneStates)
            || !readLaneStates(audioLanes.toArray(), m_project.audioLaneCount, m_project.audioLaneStates)) {
            return false;
        }
        for (qsizetype i = 0; i < m_project.clips.size(); ++i) {
            const QJsonObject object = clipObject(i);
            Clip& clip = m_project.clips[i];
            // In sequential layout a start in the file is ignored and -1 is kept, the mark for
            // clips placed end to end.
            clip.startMs = m_project.positioned ? integer(object, QStringLiteral("startMs")) : -1;
            const qint64 lane = integer(object, QStringLiteral("lane"));
            // A missing lane reads as -1, so from version 8 on a clip must name its lane.
            if (lane < 0 || lane > kMaxLane) {
                return fail(QStringLiteral("视频轨道编号错误。"));
            }
            clip.lane = static_cast<int>(lane);
        }
        for (qsizetype i = 0; i < m_project.music.size(); ++i) {
            const qint64 lane = integer(musicObject(i), QStringLiteral("lane"));
            if (lane < 0 || lane > kMaxLane) {
                return fail(QStringLiteral("音频轨道编号错误。"));
            }
            m_project.music[i].lane = static_cast<int>(lane);
        }
        return true;
    }

    bool readTrackOrder()
    {
        const QJsonValue order = m_json.value(QStringLiteral("trackOrder"));
        const QString message = QStringLiteral("轨道顺序参数错误。");
        // 64 entries leave room for lanes 0 to 31 of both kinds.
        if (!order.isArray() || order.toArray().size() > 64) {
            return fail(message);
        }
        for (const QJsonValue& element : order.toArray()) {
            const QJsonObject entry = element.toObject();
            const qint64 lane = integer(entry, QStringLiteral("lane"));
            const QJsonValue audio = entry.value(QStringLiteral("audio"));
            if (!audio.isBool() || lane < 0 || lane > kMaxLane) {
                return fail(message);
            }
            m_project.trackOrder.append(TrackRef{audio.toBool(), static_cast<int>(lane)});
        }
        return true;
    }

    // Timeline identity, switches, markers and other timelines (version 10 and later).
    bool readTimeline()
    {
        const QJsonValue id = m_json.value(QStringLiteral("timelineId"));
        const QJsonValue name = m_json.value(QStringLiteral("timelineName"));
        const QJsonValue others = m_json.value(QStringLiteral("otherTimelines"));
        const QJsonValue markers = m_json.value(QStringLiteral("markers"));
        // Identity, name, other timelines and markers are required from version 10 on; the pinned
        // flag below is optional and defaults to false.
        if (!id.isString() || !name.isString() || !others.isArray() || !markers.isArray()) {
            return fail(QStringLiteral("时间线参数错误。"));
        }
        m_project.timelinePinned = m_json.value(QStringLiteral("timelinePinned")).toBool(false);
        m_project.timelineId = id.toString();
        m_project.timelineName = name.toString();
        const qint64 ordinal = integer(m_json, QStringLiteral("timelineOrdinal"));
        // The project gets the clamped ordinal, while the name check below is given the number as
        // it was read.
        m_project.timelineOrdinal = clampedInt(ordinal);

        const QJsonValue nameDefault = m_json.value(QStringLiteral("timelineNameDefault"));
        // A missing flag is allowed, but one of another type is refused. Without the contains()
        // test the two cases would look the same.
        if (m_json.contains(QStringLiteral("timelineNameDefault")) && !nameDefault.isBool()) {
            return fail(QStringLiteral("时间线参数错误。"));
        }
        // The stored flag wins; only when it is absent does the answer come from comparing name
        // and ordinal.
        m_project.timelineNameDefault
            = nameDefault.toBool(projectmigrations::generatedTimelineName(m_project.timelineName, ordinal));

        static const QStringList switchKeys{QStringLiteral("mainMagnet"), QStringLiteral("autoSnap"),
            QStringLiteral("linkage"), QStringLiteral("previewAxis")};
        for (const QString& key : switchKeys) {
            // The four switches are required, so the false defaults below do not come into play;
            // previewAxisAudio is not checked and falls back to false.
            if (!m_json.value(key).isBool()) {
                return fail(QStringLiteral("时间线开关参数错误。"));
            }
        }
        m_project.mainMagnet = m_json.value(switchKeys.at(0)).toBool(false);
        m_project.autoSnap = m_json.value(switchKeys.at(1)).toBool(false);
        m_project.linkage = m_json.value(switchKeys.at(2)).toBool(false);
        m_project.previewAxis = m_json.value(switchKeys.at(3)).toBool(false);
        m_project.previewAxisAudio = m_json.value(QStringLiteral("previewAxisAudio")).toBool(false);

        for (const QJsonValue& element : markers.toArray()) {
            const qint64 marker = integerValue(element);
            // Negative, fractional and non-numeric markers all arrive as -1 and end the read.
            if (marker < 0) {
                return failQuietly();
            }
            m_project.markers.append(marker);
        }

        for (const QJsonValue& element : others.toArray()) {
            if (!element.isObject()) {
                return failQuietly();
            }
            // The other timelines stay JSON snapshots. This step only requires them to be objects
            // and sends them through timelineVisionPaths() with the project folder.
            m_project.otherTimelines.append(timelineVisionPaths(element.toObject(), m_folder, false));
        }

        // The mirror flag is required only from version 10 on. Checked in readClipTransforms(), it
        // would make files of versions 6 to 9 fail.
        for (qsizetype i = 0; i < m_project.clips.size(); ++i) {
            const QJsonValue mirror
                = clipObject(i).value(QStringLiteral("transform")).toObject().value(QStringLiteral("mirror"));
            if (!mirror.isBool()) {
                return failQuietly();
            }
            m_project.clips[i].transform.mirror = mirror.toBool();
        }
        return true;
    }

    // Reversal and group ids (version 16 and later).
    void readGroups()
    {
        // Nothing is refused here: a missing flag means not reversed, and a missing group id stays
        // empty.
        for (qsizetype i = 0; i < m_project.clips.size(); ++i) {
            const QJsonObject object = clipObject(i);
            m_project.clips[i].reversed = object.value(QStringLiteral("reversed")).toBool(false);
            m_project.clips[i].groupId = object.value(QStringLiteral("groupId")).toString();
        }
        for (qsizetype i = 0; i < m_project.music.size(); ++i) {
            const QJsonObject object = musicObject(i);
            m_project.music[i].reversed = object.value(QStringLiteral("reversed")).toBool(false);
            m_project.music[i].groupId = object.value(QStringLiteral("groupId")).toString();
        }
    }

    bool readPrimaryVideoLane()
    {
        const qint64 lane = integer(m_json, QStringLiteral("primaryVideoLane"));
        // With three video lanes 0 to 2 pass; 3 and the -1 of a missing number are refused.
        if (lane < 0 || lane >= m_project.videoLaneCount) {
            return fail(QStringLiteral("主轨道编号错误。"));
        }
        m_project.primaryVideoLane = static_cast<int>(lane);
        return true;
    }

    // Text lanes and text clips (version 20 and later).
    bool readTexts()
    {
        const QJsonValue texts = m_json.value(QStringLiteral("texts"));
        const QJsonValue textTracks = m_json.value(QStringLiteral("textTracks"));
        // The sizes are checked before an element is converted, so an oversized list costs no
        // further work.
        if (!texts.isArray() || texts.toArray().size() > 4096 || !textTracks.isArray()
            || textTracks.toArray().size() > 256) {
            return fail(QStringLiteral("文字轨道数据错误。"));
        }
        // The lanes come before the clips because readTextClip() checks a clip's lane against the
        // lanes read so far. A file with texts but no text lanes is therefore refused.
        for (const QJsonValue& element : textTracks.toArray()) {
            const QJsonObject object = element.toObject();
            const QJsonValue locked = object.value(QStringLiteral("locked"));
            const QJsonValue visible = object.value(QStringLiteral("visible"));
            if (!locked.isBool() || !visible.isBool()) {
                return failQuietly();
            }
            // Text lanes carry only two flags in the file; muted and solo, the last two values,
            // stay false.
            m_project.textTracks.append(TrackState{locked.toBool(), visible.toBool(), false, false});
        }
        for (const QJsonValue& element : m_textArray) {
            TextClip clip;
            if (!readTextClip(element.toObject(), clip)) {
                return failQuietly();
            }
            m_project.texts.append(clip);
        }
        return true;
    }

    bool readTextClip(const QJsonObject& object, TextClip& clip) const
    {
        const qint64 lane = integer(object, QStringLiteral("lane"));
        const QJsonValue enabled = object.value(QStringLiteral("enabled"));
        const QJsonValue text = object.value(QStringLiteral("text"));
        // Unlike a main clip, whose enabled flag may be missing, a text clip must have one.
        if (!enabled.isBool() || !text.isString() || lane < 0 || lane >= m_project.textTracks.size()) {
            return false;
        }
        clip.id = object.value(QStringLiteral("id")).toString();
        clip.text = text.toString();
        clip.startMs = integer(object, QStringLiteral("startMs"));
        clip.durationMs = integer(object, QStringLiteral("durationMs"));
        clip.lane = static_cast<int>(lane);
        clip.enabled = enabled.toBool();
        // A missing size becomes -1 and is not refused in this method.
        clip.fontSize = object.value(QStringLiteral("fontSize")).toDouble(-1.0);

        // Version 20 texts have no subtitle document or highlights and leave both empty.
        if (m_version >= 21) {
            const QJsonValue subtitle = object.value(QStringLiteral("subtitle"));
            const QJsonValue highlights = object.value(QStringLiteral("highlights"));
            if (!subtitle.isObject() || !highlights.isArray()) {
                return false;
            }
            clip.subtitle = subtitle.toObject();
            const QString graphicKey = QStringLiteral("graphic");
            if (clip.subtitle.contains(graphicKey)) {
                // JSON objects are values, so the graphic is changed as a copy and put back into
                // the subtitle afterwards.
                QJsonObject graphic = clip.subtitle.value(graphicKey).toObject();
                const QString pathKey = QStringLiteral("path");
                // Only a path that exists is resolved; writing one in regardless would add a key
                // the file does not have.
                if (graphic.contains(pathKey)) {
                    graphic.insert(pathKey, resolveProjectPath(graphic.value(pathKey).toString(), m_folder));
                }
                clip.subtitle.insert(graphicKey, graphic);
            }
            for (const QJsonValue& word : highlights.toArray()) {
                if (!word.isString()) {
                    return false;
                }
                clip.highlights.append(word.toString());
            }
        }

        if (m_version >= 22) {
            const QJsonValue transformValue = object.value(QStringLiteral("transform"));
            const QJsonValue groupId = object.value(QStringLiteral("groupId"));
            if (!transformValue.isObject() || !groupId.isString()) {
                return false;
            }
            const QJsonObject transform = transformValue.toObject();
            // The radius is not read for text clips and keeps its default of 0. As with the main
            // clips, the positions are used as indexes below.
            static const QStringList numberKeys{QStringLiteral("scaleX"), QStringLiteral("scaleY"), QStringLiteral("x"),
                QStringLiteral("y"), QStringLiteral("rotation")};
            for (const QString& key : numberKeys) {
                if (!transform.value(key).isDouble()) {
                    return false;
                }
            }
            const QJsonValue uniform = transform.value(QStringLiteral("uniform"));
            if (!uniform.isBool()) {
                return false;
            }
            clip.transform.scaleX = transform.value(numberKeys.at(0)).toDouble();
            clip.transform.scaleY = transform.value(numberKeys.at(1)).toDouble();
            clip.transform.x = transform.value(numberKeys.at(2)).toDouble();
            clip.transform.y = transform.value(numberKeys.at(3)).toDouble();
            clip.transform.rotation = transform.value(numberKeys.at(4)).toDouble();
            clip.transform.uniform = uniform.toBool();
            // The visual document may be missing, which leaves it empty, but a value of another
            // type is refused.
            if (transform.contains(QStringLiteral("visual"))) {
                const QJsonValue visual = transform.value(QStringLiteral("visual"));
                if (!visual.isObject()) {
                    return false;
                }
                clip.transform.visual = visual.toObject();
            }
            clip.groupId = groupId.toString();
        }
        return true;
    }

    // The steps every version ends with.
    bool close(Project& output)
    {
        // The lengths can differ, because a step may not have run: a version 3 file with a music
        // array still has no music clips, so the smaller count keeps both lookups in range.
        const qsizetype clipCount = qMin(m_project.clips.size(), m_clipArray.size());
        for (qsizetype i = 0; i < clipCount; ++i) {
            if (!readClipMarkers(clipObject(i).value(QStringLiteral("markers")), m_project.clips[i].markers)) {
                return failQuietly();
            }
        }
        const qsizetype musicCount = qMin(m_project.music.size(), m_musicArray.size());
        for (qsizetype i = 0; i < musicCount; ++i) {
            if (!readClipMarkers(musicObject(i).value(QStringLiteral("markers")), m_project.music[i].markers)) {
                return failQuietly();
            }
        }
        const qsizetype textCount = qMin(m_project.texts.size(), m_textArray.size());
        for (qsizetype i = 0; i < textCount; ++i) {
            const QJsonValue markers = m_textArray.at(i).toObject().value(QStringLiteral("markers"));
            if (!readClipMarkers(markers, m_project.texts[i].markers)) {
                return failQuietly();
            }
        }

        static const QStringList pathKeys{
            QStringLiteral("visionData"), QStringLiteral("portraitData"), QStringLiteral("gradeLutPath")};
        // Visual documents of main clips are read here for all versions, while text clips got
        // theirs in readTextClip().
        for (qsizetype i = 0; i < clipCount; ++i) {
            const QJsonObject transform = clipObject(i).value(QStringLiteral("transform")).toObject();
            const QJsonValue visualValue = transform.value(QStringLiteral("visual"));
            if (transform.contains(QStringLiteral("visual")) && !visualValue.isObject()) {
                return failQuietly();
            }
            QJsonObject visual = visualValue.toObject();
            for (const QString& key : pathKeys) {
                const QString path = visual.value(key).toString();
                // Empty or missing paths are skipped, so the document gains no keys it did not
                // have.
                if (!path.isEmpty()) {
                    visual.insert(key, resolveProjectPath(path, m_folder));
                }
            }
            m_project.clips[i].transform.visual = visual;
        }

        // Runs after the visual documents are in place, since the adjustment flag is stored in
        // them, and before the gate, so that valid() sees the migrated project.
        projectmigrations::markAdjustmentLayers(m_project);

        if (!m_project.valid()) {
            return fail(QStringLiteral("工程中的素材引用、片段或画布设置无效。"));
        }

        for (const QJsonValue& anchor : m_json.value(QStringLiteral("primaryTrackAnchors")).toArray()) {
            // The limit counts the strings kept, not the elements seen. Anchors beyond it are
            // dropped and other types skipped, so neither makes a file fail.
            if (m_project.primaryTrackAnchors.size() >= kMaxAnchors) {
                break;
            }
            if (anchor.isString()) {
                m_project.primaryTrackAnchors.append(anchor.toString());
            }
        }
        // Replaces the stored lane with the one in effect. It needs the finished project, which is
        // why it comes last.
        m_project.primaryVideoLane = m_project.primaryLane();
        // The only write to the output, so a failure at an earlier check leaves the caller's
        // project as it was.
        output = m_project;
        return true;
    }

    // Held by reference, so the JSON object and the folder must outlive the reader.
    const QJsonObject& m_json;
    const QDir& m_folder;
    QString* m_error;
    int m_version = -1;
    Project m_project;
    QJsonArray m_clipArray;
    QJsonArray m_musicArray;
    QJsonArray m_textArray;
};

} // namespace

qint64 integer(const QJsonObject& object, const QString& key)
{
    // A missing key yields an undefined value, which is no number and gives -1.
    return integerValue(object.value(key));
}

bool readClipMarkers(const QJsonValue& value, QList<qint64>& markers)
{
    // Only an absent value means no markers; a null is neither undefined nor an array and is
    // refused.
    if (value.isUndefined()) {
        return true;
    }
    if (!value.isArray()) {
        return false;
    }
    const QJsonArray array = value.toArray();
    if (array.size() > 1024) {
        return false;
    }
    // Starting below zero lets 0 be the first marker.
    double previous = -1.0;
    for (const QJsonValue& element : array) {
        const double marker = element.toDouble(-1.0);
        // An element that is no number becomes -1 and fails the first test, which is written as a
        // negation so that NaN fails too. For 0, 500, 500 the second 500 is refused, and the two
        // markers before it stay in the list.
        if (!(marker > previous) || marker > kLargestInteger || !settings::wholeNumber(marker)) {
            return false;
        }
        markers.append(static_cast<qint64>(marker));
        previous = marker;
    }
    return true;
}

bool readTrackState(const QJsonValue& value, TrackState& state)
{
    // A value that is no object becomes an empty one and is refused for its missing flags.
    const QJsonObject object = value.toObject();
    const QJsonValue locked = object.value(QStringLiteral("locked"));
    const QJsonValue visible = object.value(QStringLiteral("visible"));
    const QJsonValue muted = object.value(QStringLiteral("muted"));
    const QJsonValue solo = object.value(QStringLiteral("solo"));
    if (!locked.isBool() || !visible.isBool() || !muted.isBool() || !solo.isBool()) {
        return false;
    }
    state = TrackState{locked.toBool(), visible.toBool(), muted.toBool(), solo.toBool()};
    return true;
}

bool readFades(const QJsonObject& object, Clip& clip)
{
    // Unusable fade lengths are stored as -1; the return value speaks only for the envelopes.
    clip.fadeInMs = integer(object, QStringLiteral("fadeInMs"));
    clip.fadeOutMs = integer(object, QStringLiteral("fadeOutMs"));
    return readFadeEnvelopes(object, clip.audioFades);
}

bool readFades(const QJsonObject& object, MusicClip& clip)
{
    return readFadeEnvelopes(object, clip.audioFades);
}

QString resolveProjectPath(const QString& path, const QDir& projectFolder)
{
    // An empty path would otherwise resolve to the project folder itself. With the folder
    // /work/project, ../media/a.mp4 becomes /work/media/a.mp4, and an absolute path is only
    // cleaned.
    return path.isEmpty() ? path : QDir::cleanPath(projectFolder.absoluteFilePath(path));
}

bool readProjectJson(const QJsonObject& json, const QDir& projectFolder, Project& output, QString* error)
{
    // A reader serves one call: its private project fills up step by step and is never reset.
    ProjectReader reader(json, projectFolder, error);
    return reader.read(output);
}

} // namespace tesk
