#include "../model/RenderingTestSupport.h"
#include "editor/Text/CaptionIndex.h"
#include "editor/Text/TextFrame.h"
#include "editor/Text/TextImageUrl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using renderingtest::textOn;

QList<int> bruteForce(const Project& project, qint64 time)
{
    QList<int> shown;
    for (int i = 0; i < project.texts.size(); ++i) {
        if (textShownAt(project, project.texts.at(i), time))
            shown.append(i);
    }
    return shown;
}

TEST(CaptionIndex, EdgesLanesAndFlags)
{
    Project project;
    project.texts = {textOn(QStringLiteral("a"), 1, 1000, 3000), textOn(QStringLiteral("b"), 0, 500, 1000),
        textOn(QStringLiteral("off"), 2, 0, 9000), textOn(QStringLiteral("hidden"), 3, 0, 9000),
        textOn(QStringLiteral("beyond"), 7, 0, 9000)};
    project.texts[2].enabled = false;
    project.textTracks = {TrackState{}, TrackState{}, TrackState{}, TrackState{}};
    project.textTracks[3].visible = false;
    CaptionIndex index;
    const struct {
        qint64 time;
        QList<int> shown;
    } rows[] = {
        {999, {1, 4}},
        {1000, {0, 1, 4}},
        {1499, {0, 1, 4}},
        {3999, {0, 4}},
        {4000, {4}},
        {9000, {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(index.shownAt(project, row.time), row.shown) << row.time;
    EXPECT_EQ(index.builds(), 1);
}

TEST(CaptionIndex, MatchesABruteForceScanOverRandomClipSets)
{
    QRandomGenerator random(59);
    for (int set = 0; set < 40; ++set) {
        Project project;
        const int lanes = 1 + random.bounded(4);
        for (int lane = 0; lane < lanes; ++lane) {
            TrackState state;
            state.visible = random.bounded(5) != 0;
            project.textTracks.append(state);
        }
        const int count = random.bounded(60);
        for (int i = 0; i < count; ++i) {
            TextClip clip = textOn(QStringLiteral("t%1").arg(i), random.bounded(lanes + 1), random.bounded(20000),
                1 + random.bounded(i % 7 == 0 ? 15000 : 800));
            clip.enabled = random.bounded(6) != 0;
            project.texts.append(clip);
        }
        CaptionIndex index;
        for (qint64 time = -100; time < 36000; time += 97)
            ASSERT_EQ(index.shownAt(project, time), bruteForce(project, time)) << "set " << set << " at " << time;
    }
}

TEST(CaptionIndex, ALongClipUnderManyShortOnesIsFound)
{
    Project project;
    project.textTracks = {TrackState{}, TrackState{}};
    project.texts.append(textOn(QStringLiteral("long"), 1, 0, 60000));
    for (int i = 0; i < 200; ++i)
        project.texts.append(textOn(QStringLiteral("s%1").arg(i), 0, 100 + i * 100, 50));
    CaptionIndex index;
    EXPECT_EQ(index.shownAt(project, 30000), QList<int>{0});
    EXPECT_EQ(index.shownAt(project, 120), (QList<int>{0, 1}));
}

TEST(CaptionIndex, RebuildsOnlyForAnotherList)
{
    Project project;
    project.textTracks = {TrackState{}};
    project.texts = {textOn(QStringLiteral("a"), 0, 0, 1000)};
    CaptionIndex index;
    index.shownAt(project, 10);
    index.shownAt(project, 20);
    EXPECT_EQ(index.builds(), 1);

    // A style-only edit re-keys it; the edited list is served without a rebuild.
    Project styled = project;
    styled.texts[0].transform.visual.insert(QStringLiteral("textColor"), 1);
    index.rekey(project.texts, styled.texts);
    EXPECT_EQ(index.shownAt(styled, 10), QList<int>{0});
    EXPECT_EQ(index.builds(), 1);

    // Another list, even of the same clips, is indexed anew.
    Project moved = styled;
    moved.texts[0].startMs = 500;
    EXPECT_TRUE(index.shownAt(moved, 10).isEmpty());
    EXPECT_EQ(index.builds(), 2);
}

TEST(TextFrame, OpacityRasterAndEvaluatedPlacement)
{
    TextClip plain = textOn(QStringLiteral("t"), 2, 1000, 2000);
    plain.transform.visual.insert(QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("scaleX"),
            QJsonArray{QJsonObject{{QStringLiteral("time"), 0}, {QStringLiteral("value"), 1}},
                QJsonObject{{QStringLiteral("time"), 1000}, {QStringLiteral("value"), 3}}}}});
    const QVariantMap frame = textFrameMap(evaluatedTextClip(plain, 500, 1920, 1080), QStringLiteral("image://x"));
    EXPECT_DOUBLE_EQ(frame.value(QStringLiteral("transform")).toMap().value(QStringLiteral("scaleX")).toDouble(), 2);
    EXPECT_EQ(frame.value(QStringLiteral("rasterWidth")).toInt(), 0);
    EXPECT_EQ(frame.value(QStringLiteral("rasterHeight")).toInt(), 0);
    EXPECT_FALSE(frame.value(QStringLiteral("graphicData")).isValid());
    EXPECT_DOUBLE_EQ(frame.value(QStringLiteral("shapeWidth")).toDouble(), 320);
    EXPECT_DOUBLE_EQ(frame.value(QStringLiteral("opacity")).toDouble(), 1);
    EXPECT_EQ(frame.value(QStringLiteral("lane")).toInt(), 2);
    EXPECT_EQ(frame.value(QStringLiteral("image")).toString(), QStringLiteral("image://x"));

    const struct {
        const char* name;
        bool effects;
        double opacity;
    } rows[] = {{"clipEffectsApplyTheClipOpacity", true, 0.4}, {"withoutClipEffectsOnlyTheAnimation", false, 0.8}};
    for (const auto& row : rows) {
        TextClip shown = plain;
        shown.transform.visual = {{QStringLiteral("textAnimationOpacity"), 0.8}, {QStringLiteral("opacity"), 50}};
        if (row.effects)
            shown.transform.visual.insert(QStringLiteral("clipEffects"), QJsonArray{});
        EXPECT_DOUBLE_EQ(textFrameMap(shown, {}).value(QStringLiteral("opacity")).toDouble(), row.opacity) << row.name;
    }

    TextClip shape = plain;
    shape.transform.visual = {{QStringLiteral("textShapeWidth"), 100}, {QStringLiteral("textShapeHeight"), 60}};
    shape.subtitle.insert(QStringLiteral("graphic"), QJsonObject{{QStringLiteral("kind"), "circle"}});
    const QVariantMap graphic = textFrameMap(shape, {});
    EXPECT_TRUE(graphic.value(QStringLiteral("graphic")).toBool());
    EXPECT_GE(graphic.value(QStringLiteral("rasterWidth")).toInt(), 100);
    EXPECT_GE(graphic.value(QStringLiteral("rasterHeight")).toInt(), 60);
    EXPECT_EQ(graphic.value(QStringLiteral("graphicData")).toMap().value("kind"), QVariant(QStringLiteral("circle")));
}

QJsonObject payloadOf(const QString& url)
{
    const QString prefix = QStringLiteral("image://captions/");
    EXPECT_TRUE(url.startsWith(prefix));
    return QJsonDocument::fromJson(QByteArray::fromBase64(url.mid(prefix.size()).toLatin1(),
                                       QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors))
        .object();
}

TEST(TextImageUrl, DrawnInputsChangeTheUrlAndNothingElseDoes)
{
    TextClip base = textOn(QStringLiteral("t"), 0, 0, 1000);
    base.highlights = {QStringLiteral("标")};
    base.transform.visual = {{QStringLiteral("textColor"), 16711680}};
    const QString url = TextImageInputs::of(base, 1920, 1080).url();
    using Change = void (*)(TextClip&);
    const struct {
        const char* name;
        Change change;
        bool same;
    } rows[] = {
        {"anotherIdAndTime",
            [](TextClip& c) {
                c.id = QStringLiteral("u");
                c.startMs = 500;
            },
            true},
        {"keyframes",
            [](TextClip& c) {
                c.transform.visual.insert(QStringLiteral("keys"), QJsonObject{{QStringLiteral("x"), QJsonArray{}}});
            },
            true},
        {"animations",
            [](TextClip& c) {
                c.transform.visual.insert(QStringLiteral("textAnimations"), QJsonObject{{"in", QJsonObject{}}});
            },
            true},
        {"masks", [](TextClip& c) { c.transform.visual.insert(QStringLiteral("maskEnabled"), true); }, true},
        {"anEmptyPassList", [](TextClip& c) { c.transform.visual.insert(QStringLiteral("fxPasses"), QJsonArray{}); },
            true},
        {"placement", [](TextClip& c) { c.transform.x = 40; }, true},
        {"aStyleKey", [](TextClip& c) { c.transform.visual.insert(QStringLiteral("textColor"), 255); }, false},
        {"passes",
            [](TextClip& c) { c.transform.visual.insert(QStringLiteral("fxPasses"), QJsonArray{QJsonObject{}}); },
            false},
        {"text", [](TextClip& c) { c.text = QStringLiteral("别的"); }, false},
        {"fontSize", [](TextClip& c) { c.fontSize = 56.5; }, false},
        {"highlights", [](TextClip& c) { c.highlights.clear(); }, false},
        {"graphic",
            [](TextClip& c) {
                c.subtitle.insert(QStringLiteral("graphic"), QJsonObject{{"kind", "rect"}});
            },
            false},
    };
    for (const auto& row : rows) {
        TextClip changed = base;
        row.change(changed);
        EXPECT_EQ(TextImageInputs::of(changed, 1920, 1080).url() == url, row.same) << row.name;
    }
    EXPECT_NE(TextImageInputs::of(base, 1280, 720).url(), url) << "another canvas";

    const QJsonObject payload = payloadOf(url);
    EXPECT_EQ(payload.keys(), (QStringList{"font", "graphic", "h", "style", "text", "w", "words"}));
    EXPECT_EQ(payload.value(QStringLiteral("graphic")), QJsonObject{});
    EXPECT_EQ(payload.value(QStringLiteral("w")).toInt(), 1920);
    EXPECT_EQ(payload.value(QStringLiteral("words")), QJsonArray{QStringLiteral("标")});
    EXPECT_EQ(payload.value(QStringLiteral("style")), base.transform.visual);
}

TEST(TextImageUrl, NoPlusSlashOrPaddingAndCachedAnswersMatch)
{
    TextImageUrlCache cache;
    // Texts whose encodings need padding and hit the two URL-safe letters.
    for (const QString& text :
        {QStringLiteral("?"), QStringLiteral(">>>"), QStringLiteral("ÿÿ"), QStringLiteral("字幕~")}) {
        TextClip clip = textOn(QStringLiteral("t"), 0, 0, 1000);
        clip.text = text;
        const QString url = TextImageInputs::of(clip, 1920, 1080).url();
        const QString encoded = url.mid(QStringLiteral("image://captions/").size());
        EXPECT_FALSE(encoded.contains('+') || encoded.contains('/') || encoded.contains('=')) << encoded.toStdString();
        EXPECT_EQ(payloadOf(url).value(QStringLiteral("text")).toString(), text);
        EXPECT_EQ(cache.url(clip, 1920, 1080), url);
        EXPECT_EQ(cache.url(clip, 1920, 1080), url);
    }
}

} // namespace
} // namespace tesk
