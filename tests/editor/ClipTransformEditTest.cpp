#include "editor/Selection/ClipTransformEdit.h"

#include "EditorTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <optional>

namespace tesk {
namespace {

QJsonObject keysOf(const Clip& clip)
{
    return clip.transform.visual.value(QLatin1String("keys")).toObject();
}

// Clips 0-2 of 4 s each, end to end: clip 0 covers 0-4 s, clip 1 4-8 s.
Project threeClips()
{
    Project project = projectWithClips(3);
    project.clips[0].inMs = 1000;
    project.clips[0].outMs = 5000;
    return project;
}

ClipTransformRequest request(const QVariantMap& values, qint64 playhead, QList<int> targets = {0})
{
    ClipTransformRequest r;
    r.targets = targets;
    r.values = values;
    r.playhead = playhead;
    r.videoOnly = true;
    r.switchOff = switchOffRequest(values);
    return r;
}

struct WriteRow {
    const char* name;
    QJsonObject visual;
    bool uniform;
    QVariantMap values;
    qint64 playhead;
    bool accepted;
    double scaleX, scaleY, x, rotation;
    QJsonObject visualAfter; // keys expected in visual (Undefined: absent)
};

TEST(ClipTransformEdit, WritesFieldsVisualKeysAndKeyframes)
{
    const QJsonObject keyedX{
        {QStringLiteral("keys"), QJsonObject{{QStringLiteral("x"), test::keyframeTrack({{1000, 0}, {3000, 100}})}}}};
    const QJsonObject corners{{QStringLiteral("radiusTL"), 4}, {QStringLiteral("radiusBR"), 6}};
    const WriteRow rows[] = {
        {"plainRotation", {}, true, {{"rotation", 30}}, 500, true, 1, 1, 0, 30, {}},
        {"rotationGivenAsText", {}, true, {{"rotation", "15"}}, 500, true, 1, 1, 0, 15, {}},
        {"keyInsertedAtTheSourceTime", keyedX, true, {{"x", 40}}, 1000, true, 1, 1, 40, 0,
            {{QStringLiteral("keys"),
                QJsonObject{{QStringLiteral("x"), test::keyframeTrack({{1000, 0}, {2000, 40}, {3000, 100}})}}}}},
        {"keyReplacedAtExactlyThatTime", keyedX, true, {{"x", 70}}, 2000, true, 1, 1, 70, 0,
            {{QStringLiteral("keys"),
                QJsonObject{{QStringLiteral("x"), test::keyframeTrack({{1000, 0}, {3000, 70}})}}}}},
        {"outsideTheClipOnlyThePlainValue", keyedX, true, {{"x", 70}}, 6000, true, 1, 1, 70, 0, keyedX},
        {"uniformScaleYAloneSetsBoth", {}, true, {{"scaleY", 2}}, 0, true, 2, 2, 0, 0, {}},
        {"uniformBothTakeScaleX", {}, true, {{"scaleX", 3}, {"scaleY", 2}}, 0, true, 3, 3, 0, 0, {}},
        {"freeScaleKeepsBoth", {}, false, {{"scaleX", 3}, {"scaleY", 2}}, 0, true, 3, 2, 0, 0, {}},
        {"radiusClearsTheFourCorners", corners, true, {{"radius", 8}}, 0, true, 1, 1, 0, 0,
            {{QStringLiteral("radiusTL"), QJsonValue(QJsonValue::Undefined)},
                {QStringLiteral("radiusBR"), QJsonValue(QJsonValue::Undefined)}}},
        {"cornersAndBlendWrittenUnchanged", {}, true, {{"radiusTL", 5}, {"opacity", 40}, {"blendMode", 3}}, 0, true, 1,
            1, 0, 0,
            {{QStringLiteral("radiusTL"), 5}, {QStringLiteral("opacity"), 40}, {QStringLiteral("blendMode"), 3}}},
        {"unknownKeysIgnored", {}, true, {{"notAKey", 5}}, 0, true, 1, 1, 0, 0,
            {{QStringLiteral("notAKey"), QJsonValue(QJsonValue::Undefined)}}},
        {"textForXRefusesEverything", {}, true, {{"x", "left"}, {"rotation", 10}}, 0, false, 1, 1, 0, 0, {}},
        {"infiniteRefuses", {}, true, {{"y", qInf()}}, 0, false, 1, 1, 0, 0, {}},
    };
    for (const WriteRow& row : rows) {
        SCOPED_TRACE(row.name);
        Project project = threeClips();
        project.clips[0].transform.visual = row.visual;
        project.clips[0].transform.uniform = row.uniform;
        const ClipTransformOutcome outcome = editClipTransforms(project, request(row.values, row.playhead));
        ASSERT_EQ(outcome.accepted, row.accepted);
        if (!row.accepted)
            continue;
        const ClipTransform& t = project.clips[0].transform;
        EXPECT_DOUBLE_EQ(t.scaleX, row.scaleX);
        EXPECT_DOUBLE_EQ(t.scaleY, row.scaleY);
        EXPECT_DOUBLE_EQ(t.x, row.x);
        EXPECT_DOUBLE_EQ(t.rotation, row.rotation);
        for (auto it = row.visualAfter.constBegin(); it != row.visualAfter.constEnd(); ++it)
            EXPECT_EQ(t.visual.value(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(project.clips[1], threeClips().clips[1]);
    }
}

TEST(ClipTransformEdit, UniformScaleAndRadiusKeyTheirFollowers)
{
    Project project = threeClips();
    ClipTransform& t = project.clips[0].transform;
    t.visual.insert(QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("scaleY"), test::keyframeTrack({{1000, 1}})},
            {QStringLiteral("radiusTL"), test::keyframeTrack({{1000, 0}})}});
    ASSERT_TRUE(editClipTransforms(project, request({{"scaleX", 2}, {"radius", 9}}, 1000)).accepted);
    const QJsonObject keys = keysOf(project.clips[0]);
    // Playhead 1 s is source time 2 s; scaleY follows scaleX and is keyed too.
    EXPECT_EQ(keys.value(QLatin1String("scaleY")).toArray(), test::keyframeTrack({{1000, 1}, {2000, 2}}));
    // A corner without a stored value takes the radius.
    EXPECT_EQ(keys.value(QLatin1String("radiusTL")).toArray(), test::keyframeTrack({{1000, 0}, {2000, 9}}));
}

struct RefusalRow {
    const char* name;
    bool compound;
    bool locked;
    bool videoOnly;
    QVariantMap values;
    QString error;
    bool accepted;
};

TEST(ClipTransformEdit, RefusesLockedCompoundAndNonVideoTargets)
{
    const RefusalRow rows[] = {
        {"lockedLane", false, true, true, {{"rotation", 5}}, {}, false},
        {"compoundEffect", true, false, true, {{"strokeEnabled", true}},
            QStringLiteral("请先解除复合片段，再设置画面效果。"), false},
        {"compoundOpacity", true, false, true, {{"opacity", 50}},
            QStringLiteral("请先解除复合片段，再设置四角圆角或混合效果。"), false},
        {"compoundGeometryAllowed", true, false, true, {{"x", 5}}, {}, true},
        {"stabiliseNeedsVideo", false, false, false, {{"stabilizeEnabled", true}},
            QStringLiteral("防抖和运动模糊仅用于视频素材。"), false},
        {"motionNeedsVideo", false, false, false, {{"motionEnabled", true}},
            QStringLiteral("防抖和运动模糊仅用于视频素材。"), false},
        {"stabiliseOnVideo", false, false, true, {{"stabilizeEnabled", true}}, {}, true},
    };
    for (const RefusalRow& row : rows) {
        SCOPED_TRACE(row.name);
        Project project = threeClips();
        if (row.compound)
            project.library.insert(QStringLiteral("asset-0"), QJsonObject{{QStringLiteral("virtualCompound"), true}});
        if (row.locked)
            project.videoTrack.locked = true;
        const Project before = project;
        ClipTransformRequest r = request(row.values, 500);
        r.videoOnly = row.videoOnly;
        const ClipTransformOutcome outcome = editClipTransforms(project, r);
        EXPECT_EQ(outcome.accepted, row.accepted);
        EXPECT_EQ(outcome.error, row.error);
        EXPECT_EQ(clipTransformRefusal(before, r).accepted, row.accepted);
    }
}

TEST(ClipTransformEdit, TrackedMaskPointLandsWhereItWasDropped)
{
    struct Row {
        const char* reason;
        bool listOn;
        // A key of the point at the playhead's source time, or none.
        std::optional<double> keyed;
        // The point stored (and keyed) once it is dropped at 30.
        double stored;
        double shown;
    };
    // Playhead 1 s: source time 2000, tracked offset 10.
    const Row rows[] = {
        {"the tracked offset comes off the point dropped", true, std::nullopt, 20, 30},
        {"a list that is off tracks nothing", false, std::nullopt, 30, 30},
        {"a keyed point keys the point less the offset", true, 5.0, 20, 30},
    };
    for (const QString& prefix : {QStringLiteral("mask"), QStringLiteral("gradeMask")}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(prefix.toStdString() + ": " + row.reason);
            Project project = threeClips();
            ClipTransform& t = project.clips[0].transform;
            t.visual.insert(prefix + QStringLiteral("Enabled"), row.listOn);
            t.visual.insert(prefix + QStringLiteral("Tracking"),
                QJsonObject{{QStringLiteral("s1"),
                    QJsonObject{{QStringLiteral("x"), test::keyframeTrack({{1000, 0}, {3000, 20}})}}}});
            const QString key = prefix + QStringLiteral(":s1:x");
            if (row.keyed)
                t.visual.insert(QStringLiteral("keys"), QJsonObject{{key, test::keyframeTrack({{2000, *row.keyed}})}});
            ASSERT_TRUE(editClipTransforms(project, request({{key, 30}}, 1000)).accepted);
            const QJsonObject& after = project.clips[0].transform.visual;
            EXPECT_DOUBLE_EQ(after.value(key).toDouble(), row.stored);
            if (row.keyed) {
                EXPECT_EQ(keysOf(project.clips[0]).value(key).toArray(), test::keyframeTrack({{2000, row.stored}}));
            }
            EXPECT_DOUBLE_EQ(transformAtPlayhead(project, 0, 1000).visual.value(key).toDouble(), row.shown);
        }
    }
}

TEST(ClipTransformEdit, RemovingTheSecondOfThreeHslColoursMovesTheThird)
{
    Project project = threeClips();
    QJsonObject& v = project.clips[0].transform.visual;
    v.insert(QStringLiteral("gradeHslColors"), QJsonArray{0, 30, 60});
    for (int i = 0; i < 3; ++i) {
        v.insert(QStringLiteral("gradeHsl%1Hue").arg(i), 10 * (i + 1));
        v.insert(QStringLiteral("gradeHsl%1Sat").arg(i), 20 * (i + 1));
    }
    v.insert(QStringLiteral("keys"), QJsonObject{{QStringLiteral("gradeHsl2Light"), test::keyframeTrack({{1000, 7}})}});
    ASSERT_TRUE(editClipTransforms(project, request({{"gradeHslColors", QVariantList{0, 60}}}, 0)).accepted);
    const QJsonObject& after = project.clips[0].transform.visual;
    EXPECT_EQ(after.value(QLatin1String("gradeHslColors")).toArray(), (QJsonArray{0, 60}));
    EXPECT_EQ(after.value(QLatin1String("gradeHsl0Hue")).toDouble(), 10);
    EXPECT_EQ(after.value(QLatin1String("gradeHsl1Hue")).toDouble(), 30);
    EXPECT_EQ(after.value(QLatin1String("gradeHsl1Sat")).toDouble(), 60);
    EXPECT_FALSE(after.contains(QLatin1String("gradeHsl2Hue")));
    EXPECT_FALSE(after.contains(QLatin1String("gradeHsl2Sat")));
    const QJsonObject keys = keysOf(project.clips[0]);
    EXPECT_EQ(keys.value(QLatin1String("gradeHsl1Light")).toArray(), test::keyframeTrack({{1000, 7}}));
    EXPECT_FALSE(keys.contains(QLatin1String("gradeHsl2Light")));
}

TEST(ClipTransformEdit, CrossedOrCoincidingDeformCornersAreRefused)
{
    struct Row {
        const char* name;
        QVariantMap values;
        bool accepted;
        // Keys the clip holds already.
        QJsonObject keys = {};
    };
    const QJsonObject rightPulledIn{{"deformTRX", test::keyframeTrack({{0, -1500}})}};
    const Row rows[] = {
        {"smallPull", {{"deformEnabled", true}, {"deformTLX", 50}, {"deformTLY", 30}}, true},
        {"offWhileCrossed", {{"deformEnabled", false}, {"deformTLX", 4000}}, true},
        {"topLeftPastTopRight", {{"deformEnabled", true}, {"deformTLX", 2500}}, false},
        {"topLeftOnTopRight", {{"deformEnabled", true}, {"deformTLX", 1920}}, false},
        {"pullBesideAKeyedCorner", {{"deformEnabled", true}, {"deformTLX", 300}}, true, rightPulledIn},
        {"topLeftPastAKeyedTopRight", {{"deformEnabled", true}, {"deformTLX", 600}}, false, rightPulledIn},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project project = threeClips();
        if (!row.keys.isEmpty())
            project.clips[0].transform.visual.insert(QStringLiteral("keys"), row.keys);
        const ClipTransformOutcome outcome = editClipTransforms(project, request(row.values, 0));
        EXPECT_EQ(outcome.accepted, row.accepted);
        EXPECT_EQ(outcome.status, row.accepted ? QString() : QStringLiteral("变形角点不能交叉或重合"));
    }
}

TEST(ClipTransformEdit, SwitchOffRestoresTheSourceAsset)
{
    Project project = threeClips();
    project.library.insert(QStringLiteral("asset-0"),
        QJsonObject{{QStringLiteral("effectStabilized"), true}, {QStringLiteral("effectSourceAsset"), "asset-2"}});
    const QVariantMap off{{"stabilizeEnabled", false}};
    ASSERT_TRUE(switchOffRequest(off));
    EXPECT_FALSE(switchOffRequest({{"stabilizeEnabled", true}}));
    EXPECT_FALSE(switchOffRequest({{"stabilizeEnabled", false}, {"x", 1}}));
    const ClipTransformOutcome outcome = editClipTransforms(project, request(off, 0));
    ASSERT_TRUE(outcome.accepted);
    EXPECT_TRUE(outcome.assetChanged);
    EXPECT_EQ(project.clips[0].assetId, QStringLiteral("asset-2"));
    // The motion flag does not restore a stabilised asset.
    Project other = threeClips();
    other.library = project.library;
    EXPECT_FALSE(editClipTransforms(other, request({{"motionEnabled", false}}, 0)).assetChanged);
    EXPECT_EQ(other.clips[0].assetId, QStringLiteral("asset-0"));
}

TEST(ClipTransformEdit, CombinedPathMovesClipsAndTexts)
{
    Project project = threeClips();
    TextClip text;
    text.id = QStringLiteral("t");
    text.startMs = 500;
    text.durationMs = 2000;
    text.transform.visual.insert(QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("textOpacity"), test::keyframeTrack({{0, 100}, {1000, 80}})}});
    project.texts = {text};
    ASSERT_TRUE(editCombinedTransforms(project, {0}, {QStringLiteral("t")}, {{"x", 12}, {"opacity", 50}}, 1000));
    EXPECT_DOUBLE_EQ(project.clips[0].transform.x, 12);
    EXPECT_EQ(project.clips[0].transform.visual.value(QLatin1String("opacity")).toDouble(), 50);
    EXPECT_DOUBLE_EQ(project.texts[0].transform.x, 12);
    EXPECT_EQ(project.texts[0].transform.visual.value(QLatin1String("textOpacity")).toDouble(), 50);
    EXPECT_EQ(
        project.texts[0].transform.visual.value(QLatin1String("keys")).toObject().value(QLatin1String("textOpacity")),
        test::keyframeTrack({{0, 100}, {500, 50}, {1000, 80}}));
    Project untouched = threeClips();
    EXPECT_FALSE(editCombinedTransforms(untouched, {0}, {}, {{"blendMode", 2}}, 0));
    EXPECT_FALSE(editCombinedTransforms(untouched, {0}, {}, {{"x", "a"}}, 0));
}

TEST(ClipTransformEdit, MappedTransformsShareMatteListsAndNameMixedKeys)
{
    ClipTransform t;
    const QJsonArray shapes{QJsonObject{{QStringLiteral("id"), "s1"}, {QStringLiteral("type"), "rect"}}};
    t.visual.insert(QStringLiteral("maskShapes"), shapes);
    t.visual.insert(QStringLiteral("keys"), QJsonObject{{QStringLiteral("x"), test::keyframeTrack({{0, 1}})}});
    t.visual.insert(QStringLiteral("maskTracking"), QJsonObject{});
    const QVariantMap a = mapTransform(t);
    EXPECT_FALSE(a.contains(QStringLiteral("keys")));
    EXPECT_FALSE(a.contains(QStringLiteral("maskTracking")));
    EXPECT_EQ(a.value(QStringLiteral("scaleX")).toDouble(), 1.0);
    const QVariantMap b = mapTransform(t);
    // The same shared list: one conversion for both reads.
    EXPECT_EQ(a.value(QStringLiteral("maskShapes")).toList().constData(),
        b.value(QStringLiteral("maskShapes")).toList().constData());

    ClipTransform faded = t;
    faded.visual.insert(QStringLiteral("opacity"), 40);
    faded.rotation = 3;
    QStringList mixed;
    addMixedKeys(a, mapTransform(faded), mixed);
    addMixedKeys(a, mapTransform(faded), mixed);
    EXPECT_EQ(mixed, (QStringList{QStringLiteral("opacity"), QStringLiteral("rotation")}));
}

TEST(ClipTransformEdit, MatteListCacheKeepsEightEntriesWithoutReordering)
{
    const auto list = [](int n) { return QJsonArray{QJsonObject{{QStringLiteral("n"), n}}}; };
    const QVariantList first = sharedMatteList(list(0));
    for (int n = 1; n < 8; ++n)
        sharedMatteList(list(n));
    // A hit does not move the first entry to the back...
    EXPECT_EQ(sharedMatteList(list(0)).constData(), first.constData());
    sharedMatteList(list(8));
    // ...so the ninth conversion drops it.
    EXPECT_NE(sharedMatteList(list(0)).constData(), first.constData());
}

} // namespace
} // namespace tesk
