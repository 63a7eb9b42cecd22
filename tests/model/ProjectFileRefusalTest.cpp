/*
 * Feeds damaged project data to the reader and checks its answer down to the exact error text. A
 * mutation row takes one path: readWith loads a good JSON file, withValue changes or removes one
 * value in a copy, readProjectJson reads the result, and the outcome comes back as one string. The
 * caller's error text is filled in beforehand, which tells a refusal with a message, a silent
 * refusal and an acceptance apart. Rows share no state, as each starts from the file again. The
 * last two tests skip this path and call the reader or its helpers on small hand-made objects.
 */
#include "ProjectFileTestSupport.h"

#include <QJsonArray>

#include <functional>

using namespace tesk;
using namespace tesk::projectfiletest;

namespace {

// What the caller had in its error text; checks without a message keep it.
const QString kCallerText = QStringLiteral("调用方原文");
const QString kAccepted = QStringLiteral("<accepted>");

// Makes a list whose length is the point of the row. With 65 empty objects as music, the reader
// must give the message about the limit of 64 and not one about an entry's missing settings, so
// the count has to be tested before the entries.
QJsonArray repeated(const QJsonValue& value, int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        array.append(value);
    }
    return array;
}

// Yields 0, 1, 2 and so on up to count - 1. The values have to rise strictly, since clip markers
// such as 0, 0 or 5, 3 are refused in their own right; here 1024 markers pass and 1025 fail for
// their number alone.
QJsonArray markerRun(int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        array.append(i);
    }
    return array;
}

// Replaces (or with an undefined value removes) the value at a slash path.
QJsonValue withValue(const QJsonValue& node, QStringList path, const QJsonValue& value)
{
    // The path is this call's own copy, so taking its first step leaves what the deeper call
    // needs, and an empty rest marks the last step. For clips/0/lane the calls handle clips, then
    // 0, then lane, and each level stores the changed child in its own copy.
    const QString step = path.takeFirst();
    if (node.isArray()) {
        QJsonArray array = node.toArray();
        const int index = step.toInt();
        if (path.isEmpty()) {
            if (value.isUndefined()) {
                array.removeAt(index);
            } else {
                array.replace(index, value);
            }
        } else {
            array.replace(index, withValue(array.at(index), path, value));
        }
        return array;
    }
    // A node that is not an array is taken as an object, and a missing or scalar one turns into an
    // empty object. A misspelt key in a row therefore adds a new branch instead of failing, so
    // paths must match the fixture's keys.
    QJsonObject object = node.toObject();
    if (path.isEmpty()) {
        if (value.isUndefined()) {
            object.remove(step);
        } else {
            object.insert(step, value);
        }
    } else {
        object.insert(step, withValue(object.value(step), path, value));
    }
    return object;
}

struct Mutation {
    const char* path;
    QJsonValue value; // undefined: the key is removed
    QString expected;
};

// Differs from QJsonValue::Null, which stays in the file as a key holding null; the rows for solo
// and groupId use that. Undefined makes withValue delete the key or array entry.
const QJsonValue kRemoved = QJsonValue(QJsonValue::Undefined);

// Turns the outcome into one comparable string. Both the error and the project's name are filled
// in first: an accepted read that writes an error, or a refusal that has already changed the name,
// returns a text of its own and so fails its row. A refusal without a message returns kCallerText.
// The expected field is not looked at here; the tests compare it.
QString readWith(const Mutation& mutation)
{
    const QJsonObject base = fixtureJson(QStringLiteral("base.tesk"));
    const QJsonObject json
        = withValue(base, QString::fromLatin1(mutation.path).split(QLatin1Char('/')), mutation.value).toObject();
    Project project;
    project.name = QStringLiteral("untouched");
    QString error = kCallerText;
    const bool ok = readProjectJson(json, QDir(QStringLiteral("/projects/base")), project, &error);
    if (ok) {
        return error == kCallerText ? kAccepted : QStringLiteral("accepted but wrote: ") + error;
    }
    if (project.name != QStringLiteral("untouched")) {
        return QStringLiteral("refusal changed the output");
    }
    return error;
}

} // namespace

// The mutation table rests on this: if the fixture were refused with a harmless name, a refused
// row would say nothing about its own change.
TEST(ProjectFileRefusal, BaseFileIsValid)
{
    EXPECT_EQ(readWith({"name", QStringLiteral("基础工程"), kAccepted}), kAccepted);
}

TEST(ProjectFileRefusal, OneKeyMutationsGiveTheirMessage)
{
    const QString version = QStringLiteral("不支持的工程格式或版本。");
    const QString missing = QStringLiteral("工程缺少素材、片段或画布设置。");
    // Given for sizes that are not whole numbers from 2 to 8192: 1, 8193, 1.5 and the string 1920
    // are refused with it, while 8192 and 2 are accepted at the two ends.
    const QString canvas = QStringLiteral("画布尺寸无效。");
    const QString assetSize = QStringLiteral("素材尺寸无效。");
    const QString code = QStringLiteral("代码动画文档无效");
    const QString transform = QStringLiteral("片段变换参数错误。");
    const QString clipSettings = QStringLiteral("视频音频或变速参数错误");
    const QString musicSettings = QStringLiteral("音频或变速参数错误");
    const QString clipFades = QStringLiteral("视频淡入淡出参数错误。");
    const QString musicFades = QStringLiteral("音频淡入淡出参数错误。");
    const QString tracks = QStringLiteral("轨道控制状态无效。");
    const QString layout = QStringLiteral("轨道布局参数错误。");
    // A list of 31 lanes passes and one of 32 draws this message. Lane numbers on clips stop at 31
    // as well, but 32 there gets the message about the lane number instead.
    const QString laneCount = QStringLiteral("轨道数量超限。");
    const QString order = QStringLiteral("轨道顺序参数错误。");
    const QString timeline = QStringLiteral("时间线参数错误。");
    const QString switches = QStringLiteral("时间线开关参数错误。");
    const QString primary = QStringLiteral("主轨道编号错误。");
    // Covers lists of the wrong type and lists that are too long. A fault inside a text, such as a
    // missing enabled key, keeps the caller's text instead, so 4097 empty objects can draw this
    // message just because their number is tested before their content.
    const QString textData = QStringLiteral("文字轨道数据错误。");
    // The message of the check on the project as a whole. Some wrong types end up here too, such
    // as a frame rate or original volume given as a string: no message of their own is expected
    // for them, unlike a clip's volume.
    const QString invalid = QStringLiteral("工程中的素材引用、片段或画布设置无效。");
    const QJsonObject visibleOnly = trackStateJson(TrackState{});
    const QJsonObject asset
        = fixtureJson(QStringLiteral("base.tesk")).value(QStringLiteral("assets")).toArray().at(0).toObject();
    const QJsonObject fade{{QStringLiteral("offset"), 0}, {QStringLiteral("length"), 10}, {QStringLiteral("in"), 0},
        {QStringLiteral("out"), 0}};

    const QList<Mutation> table = {
        {"version", 0, version},
        {"version", 38, version},
        {"version", QStringLiteral("37"), version},
        {"version", 36.5, version},
        {"version", kRemoved, version},
        {"assets", QStringLiteral("x"), missing},
        {"clips", QJsonObject(), missing},
        {"canvas", QJsonArray(), missing},
        {"canvas", kRemoved, missing},
        {"canvas/width", 1, canvas},
        {"canvas/width", 8193, canvas},
        {"canvas/width", QStringLiteral("1920"), canvas},
        {"canvas/height", 1.5, canvas},
        {"canvas/width", 8192, kAccepted},
        {"canvas/height", 2, kAccepted},
        {"canvas/width", 1921, invalid}, // odd sizes are for the validity check
        {"canvas/frameRate", QStringLiteral("30"), invalid},
        {"assets", repeated(asset, 129), QStringLiteral("最多支持 128 份素材。")},
        {"assets/0/width", kRemoved, assetSize},
        {"assets/0/width", 32769, assetSize},
        {"assets/0/height", QStringLiteral("1080"), assetSize},
        {"assets/1/height", -1, assetSize},
        {"assets/0/durationMs", kRemoved, invalid},
        {"clips/0/codeAnimation", kRemoved, code},
        {"clips/0/codeAnimation", QJsonArray(), code},
        {"clips/0/codeAnimation", QJsonObject{{QStringLiteral("version"), 2}, {QStringLiteral("engine"), 5}}, code},
        {"clips/0/transform/scaleX", QStringLiteral("1"), transform},
        {"clips/0/transform/radius", kRemoved, transform},
        {"clips/0/transform", 5, transform},
        {"clips/0/transform/uniform", 1, QStringLiteral("等比缩放参数错误。")},
        {"clips/0/volume", QStringLiteral("1"), QStringLiteral("片段音量参数错误。")},
        {"music", kRemoved, QStringLiteral("工程缺少配乐轨道。")},
        {"music", QJsonObject(), QStringLiteral("工程缺少配乐轨道。")},
        {"music", repeated(QJsonObject(), 65), QStringLiteral("最多支持 64 个配乐片段。")},
        {"originalVolume", QStringLiteral("1"), invalid},
        {"clips/0/audioSettings", kRemoved, clipSettings},
        {"clips/0/timing", QJsonArray(), clipSettings},
        {"clips/0/timing", QJsonObject{{QStringLiteral("bogus"), 1}}, clipSettings},
        {"clips/0/audioSettings", QJsonObject{{QStringLiteral("bogus"), 1}}, clipSettings},
        {"music/0/timing", kRemoved, musicSettings},
        {"music/0/audioSettings", QJsonObject{{QStringLiteral("bogus"), 1}}, musicSettings},
        {"clips/0/audioFades", QStringLiteral("x"), clipFades},
        {"clips/0/audioFades/0/length", 1000.5, clipFades},
        {"clips/0/audioFades/0/out", 901, clipFades},
        {"clips/0/audioFades", repeated(fade, 33), clipFades},
        {"clips/0/audioFades", repeated(fade, 32), kAccepted},
        {"clips/0/audioFades", kRemoved, kAccepted},
        {"clips/0/audioFades/0/offset", -200, kAccepted},
        {"clips/0/fadeInMs", -1, invalid},
        {"music/0/audioFades/0/in", QStringLiteral("1"), musicFades},
        {"music/0/audioFades/0/length", 0, musicFades},
        {"tracks/video/locked", QStringLiteral("no"), tracks},
        {"tracks/audio", kRemoved, tracks},
        {"tracks", kRemoved, tracks},
        {"positioned", QStringLiteral("true"), layout},
        {"videoLanes", QJsonObject(), layout},
        {"audioLanes", kRemoved, layout},
        {"videoLanes", repeated(visibleOnly, 31), kAccepted},
        {"videoLanes", repeated(visibleOnly, 32), laneCount},
        {"audioLanes", repeated(visibleOnly, 32), laneCount},
        {"videoLanes/0/solo", QJsonValue(QJsonValue::Null), QStringLiteral("轨道状态错误。")},
        {"clips/0/lane", 32, QStringLiteral("视频轨道编号错误。")},
        {"clips/0/lane", -1, QStringLiteral("视频轨道编号错误。")},
        {"clips/0/lane", kRemoved, QStringLiteral("视频轨道编号错误。")},
        {"clips/0/lane", 31, invalid}, // within the file's range, above the lane count
        {"music/0/lane", 32, QStringLiteral("音频轨道编号错误。")},
        {"trackOrder", QJsonObject(), order},
        {"trackOrder", repeated(QJsonObject{{QStringLiteral("audio"), false}, {QStringLiteral("lane"), 0}}, 65), order},
        {"trackOrder/0/audio", QStringLiteral("false"), order},
        {"trackOrder/0/lane", 32, order},
        {"timelineId", 5, timeline},
        {"timelineName", kRemoved, timeline},
        {"otherTimelines", QJsonObject(), timeline},
        {"markers", QStringLiteral("x"), timeline},
        {"timelineNameDefault", QStringLiteral("true"), timeline},
        {"timelineNameDefault", kRemoved, kAccepted},
        {"mainMagnet", kRemoved, switches},
        {"autoSnap", QStringLiteral("true"), switches},
        {"linkage", 0, switches},
        {"previewAxis", QStringLiteral("yes"), switches},
        {"previewAxisAudio", QStringLiteral("yes"), kAccepted},
        {"timelinePinned", QStringLiteral("yes"), kAccepted},
        {"timelineOrdinal", 4294967296.0 + 5, invalid}, // must not wrap into range
        {"primaryVideoLane", 2, primary},
        {"primaryVideoLane", -1, primary},
        {"primaryVideoLane", QStringLiteral("0"), primary},
        {"primaryVideoLane", kRemoved, primary},
        {"primaryVideoLane", 1, kAccepted},
        {"texts", QJsonObject(), textData},
        {"texts", repeated(QJsonObject(), 4097), textData},
        {"textTracks", repeated(visibleOnly, 257), textData},
        {"textTracks", kRemoved, textData},
        {"clips/0/assetId", QStringLiteral("nope"), invalid},
        {"clips/0/markers", QJsonArray{0, 5}, kAccepted},
        {"primaryTrack", 5, kAccepted},
        {"library", QStringLiteral("x"), kAccepted},
        // Checks without a message of their own keep the caller's text.
        {"markers", QJsonArray{-1}, kCallerText},
        {"markers", QJsonArray{1.5}, kCallerText},
        {"otherTimelines", QJsonArray{5}, kCallerText},
        {"clips/0/transform/mirror", kRemoved, kCallerText},
        {"textTracks/0/visible", QStringLiteral("1"), kCallerText},
        {"texts/0/enabled", kRemoved, kCallerText},
        {"texts/0/text", 5, kCallerText},
        {"texts/0/lane", 1, kCallerText},
        {"texts/0/subtitle", QJsonArray(), kCallerText},
        {"texts/0/highlights", QStringLiteral("x"), kCallerText},
        {"texts/0/highlights", QJsonArray{5}, kCallerText},
        {"texts/0/transform", kRemoved, kCallerText},
        {"texts/0/groupId", QJsonValue(QJsonValue::Null), kCallerText},
        {"texts/0/transform/rotation", QStringLiteral("0"), kCallerText},
        {"texts/0/transform/uniform", 1, kCallerText},
        {"texts/0/transform/visual", QJsonArray(), kCallerText},
        {"clips/0/markers", QJsonArray{0, 0}, kCallerText},
        {"clips/0/markers", QJsonArray{5, 3}, kCallerText},
        {"clips/0/markers", markerRun(1025), kCallerText},
        {"clips/0/markers", markerRun(1024), kAccepted},
        {"music/0/markers", QStringLiteral("x"), kCallerText},
        {"texts/0/markers", QJsonArray{-1}, kCallerText},
        {"clips/0/transform/visual", 5, kCallerText},
    };
    // EXPECT and not ASSERT, so one wrong row does not hide the rest. The value is wrapped in an
    // array because a QJsonDocument holds an array or an object at its root, not a bare value.
    for (const Mutation& mutation : table) {
        EXPECT_EQ(readWith(mutation), mutation.expected)
            << mutation.path << " = "
            << QJsonDocument(QJsonArray{mutation.value}).toJson(QJsonDocument::Compact).constData();
    }
}

// The version is judged first and then decides which lists are asked for. Version 2 with nothing
// else is told that its clip list is missing, version 3 that assets, clips or canvas are, and an
// object without a version never gets that far.
TEST(ProjectFileRefusal, OldFilesWithoutTheirListsAreRefused)
{
    const auto refusal = [](const QJsonObject& json) {
        Project project;
        QString error = kCallerText;
        return readProjectJson(json, QDir(QStringLiteral("/p")), project, &error) ? kAccepted : error;
    };
    EXPECT_EQ(refusal(QJsonObject{{QStringLiteral("version"), 2}}), QStringLiteral("工程缺少片段列表。"));
    EXPECT_EQ(refusal(QJsonObject{{QStringLiteral("version"), 3}}), QStringLiteral("工程缺少素材、片段或画布设置。"));
    EXPECT_EQ(refusal(QJsonObject()), QStringLiteral("不支持的工程格式或版本。"));
}

TEST(ProjectFileRefusal, ReaderHelpersFollowTheirRules)
{
    // integer() answers -1 for whatever is not a whole number from 0 to 9007199254740991, which is
    // 2^53 - 1. From 2^53 on a double no longer tells neighbouring whole numbers apart. A caller
    // cannot distinguish a missing key from -3 or from the string 5.
    const QJsonObject object{{QStringLiteral("whole"), 5}, {QStringLiteral("big"), 9007199254740991.0},
        {QStringLiteral("over"), 9007199254740992.0}, {QStringLiteral("fraction"), 2.5},
        {QStringLiteral("negative"), -3}, {QStringLiteral("text"), QStringLiteral("5")}};
    EXPECT_EQ(integer(object, QStringLiteral("whole")), 5);
    EXPECT_EQ(integer(object, QStringLiteral("big")), 9007199254740991LL);
    EXPECT_EQ(integer(object, QStringLiteral("over")), -1);
    EXPECT_EQ(integer(object, QStringLiteral("fraction")), -1);
    EXPECT_EQ(integer(object, QStringLiteral("negative")), -1);
    EXPECT_EQ(integer(object, QStringLiteral("text")), -1);
    EXPECT_EQ(integer(object, QStringLiteral("missing")), -1);

    // The object holds one key of the state and lacks the others, so the read must fail without
    // leaving a half-written state behind.
    TrackState state{true, false, true, true};
    EXPECT_FALSE(readTrackState(QJsonObject{{QStringLiteral("locked"), false}}, state));
    EXPECT_EQ(state, (TrackState{true, false, true, true}));

    // A missing key counts as having no markers and is fine, but an explicit null is refused. The
    // last call shows that accepted values reach the list.
    QList<qint64> markers;
    EXPECT_TRUE(readClipMarkers(QJsonValue(QJsonValue::Undefined), markers));
    EXPECT_FALSE(readClipMarkers(QJsonValue(QJsonValue::Null), markers));
    EXPECT_TRUE(readClipMarkers(QJsonArray{0, 5}, markers));
    EXPECT_EQ(markers, (QList<qint64>{0, 5}));

    // The same JSON goes to both overloads. A clip takes fadeInMs as 100 and gets -1 for the
    // absent fadeOutMs, yet the read succeeds; the table shows a negative fade being refused
    // later, as an invalid project. The envelope's fades of 5 and 5 fill its length of 10 exactly.
    MusicClip music;
    const QJsonObject fades{{QStringLiteral("fadeInMs"), 100},
        {QStringLiteral("audioFades"),
            QJsonArray{QJsonObject{{QStringLiteral("offset"), -5}, {QStringLiteral("length"), 10},
                {QStringLiteral("in"), 5}, {QStringLiteral("out"), 5}}}}};
    EXPECT_TRUE(readFades(fades, music));
    EXPECT_EQ(music.fadeInMs, 0); // a music clip's fades are read with the clip
    EXPECT_EQ(music.audioFades, (QList<AudioFadeEnvelope>{{-5, 10, 5, 5}}));
    Clip clip;
    EXPECT_TRUE(readFades(fades, clip));
    EXPECT_EQ(clip.fadeInMs, 100);
    EXPECT_EQ(clip.fadeOutMs, -1);

    // An empty path must stay empty and not turn into the project folder. Relative paths are
    // joined to the folder and then cleaned, and absolute ones ignore the folder but are cleaned
    // all the same.
    EXPECT_EQ(resolveProjectPath(QString(), QDir(QStringLiteral("/p"))), QString());
    EXPECT_EQ(
        resolveProjectPath(QStringLiteral("a/../b//c.mp4"), QDir(QStringLiteral("/p"))), QStringLiteral("/p/b/c.mp4"));
    EXPECT_EQ(
        resolveProjectPath(QStringLiteral("/abs/./x.mp4"), QDir(QStringLiteral("/p"))), QStringLiteral("/abs/x.mp4"));
}
