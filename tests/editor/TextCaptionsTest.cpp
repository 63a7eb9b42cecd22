/*
 * Checks how the captions of a moment are found and turned into frames and picture addresses.
 * CaptionIndex names the texts shown at a time, PreparedTextFrame evaluates a clip's motion for a
 * time counted from its start, and TextImageInputs gathers what the picture depends on and encodes
 * it in a URL. The faster paths are compared with slower references: a plain scan for the index,
 * and the evaluated settings document for the frames. The index and the caches count their builds,
 * so the tests see both that an answer is right and that it was reused.
 */
#include "../model/KeyRows.h"
#include "../model/RenderingTestSupport.h"
#include "TextFrameDocument.h"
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

// Reference for the index: asks textShownAt about each text in turn. Positions come out in
// ascending order, which the index has to match too.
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
    // The numbers are lane, start and duration, so "a" is shown from 1000 to 4000 and "b" from 500
    // to 1500. "beyond" lies on lane 7, for which there is no track state, and still counts as
    // visible.
    project.texts = {textOn(QStringLiteral("a"), 1, 1000, 3000), textOn(QStringLiteral("b"), 0, 500, 1000),
        textOn(QStringLiteral("off"), 2, 0, 9000), textOn(QStringLiteral("hidden"), 3, 0, 9000),
        textOn(QStringLiteral("beyond"), 7, 0, 9000)};
    project.texts[2].enabled = false;
    project.textTracks = {TrackState{}, TrackState{}, TrackState{}, TrackState{}};
    project.textTracks[3].visible = false;
    CaptionIndex index;
    // The start belongs to a clip and the end does not: "a" appears at 1000, is still there at
    // 3999 and is gone at 4000. The disabled text 2 and text 3 on the hidden lane are missing
    // throughout.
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
    // Six questions about the same unchanged list cost one build.
    EXPECT_EQ(index.builds(), 1);
}

TEST(CaptionIndex, MatchesABruteForceScanOverRandomClipSets)
{
    // The fixed seed gives the same clip sets on each run, so a failure can be repeated from the
    // set number and time it prints.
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
            // The bound lanes + 1 also yields the lane just past the last track. Every seventh
            // clip may last up to 15000 ms, so long clips lie under many short ones.
            TextClip clip = textOn(QStringLiteral("t%1").arg(i), random.bounded(lanes + 1), random.bounded(20000),
                1 + random.bounded(i % 7 == 0 ? 15000 : 800));
            clip.enabled = random.bounded(6) != 0;
            project.texts.append(clip);
        }
        CaptionIndex index;
        // Starts before zero and ends after the last possible clip, which is over by 19999 + 15000
        // = 34999, so the empty stretches on both sides are asked for as well.
        for (qint64 time = -100; time < 36000; time += 97)
            ASSERT_EQ(index.shownAt(project, time), bruteForce(project, time)) << "set " << set << " at " << time;
    }
}

TEST(CaptionIndex, ALongClipUnderManyShortOnesIsFound)
{
    Project project;
    project.textTracks = {TrackState{}, TrackState{}};
    project.texts.append(textOn(QStringLiteral("long"), 1, 0, 60000));
    // The short clips start at 100, 200 and so on up to 20000 and last 50 ms each, so at 30000 all
    // of them are over. The clip still shown started before all of them, which a search that
    // looked just at the latest starts would miss.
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
    // Writing to the copy gives it a list of its own, which the index would otherwise take for a
    // new one.
    styled.texts[0].transform.visual.insert(QStringLiteral("textColor"), 1);
    // Tells the index that the second list has the same clips at the same times as the first. That
    // holds for edits of style; a changed start, length, lane or enabled flag would make the
    // answers wrong.
    index.rekey(project.texts, styled.texts);
    EXPECT_EQ(index.shownAt(styled, 10), QList<int>{0});
    EXPECT_EQ(index.builds(), 1);

    // Another list, even of the same clips, is indexed anew.
    Project moved = styled;
    // The clip now starts at 500, so an answer from the old index would still show it at 10.
    moved.texts[0].startMs = 500;
    EXPECT_TRUE(index.shownAt(moved, 10).isEmpty());
    EXPECT_EQ(index.builds(), 2);
}

TEST(TextFrame, OpacityRasterAndPlacementOfAMoment)
{
    TextClip plain = textOn(QStringLiteral("t"), 2, 1000, 2000);
    // scaleX runs from 1 to 3 in the first 1000 ms of the clip, so it is 2 half way.
    plain.transform.visual.insert(QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("scaleX"),
            QJsonArray{QJsonObject{{QStringLiteral("time"), 0}, {QStringLiteral("value"), 1}},
                QJsonObject{{QStringLiteral("time"), 1000}, {QStringLiteral("value"), 3}}}}});
    const PreparedTextFrame prepared(plain);
    // The 500 counts from the start of the clip, not of the timeline, where this clip starts at
    // 1000.
    const QVariantMap frame = textFrameMap(prepared, prepared.motion.at(500, 1920, 1080), QStringLiteral("image://x"));
    EXPECT_DOUBLE_EQ(frame.value(QStringLiteral("transform")).toMap().value(QStringLiteral("scaleX")).toDouble(), 2);
    // A plain text reports no raster size and no graphic data. Those are filled for graphics, as
    // the last part of the test shows.
    EXPECT_EQ(frame.value(QStringLiteral("rasterWidth")).toInt(), 0);
    EXPECT_EQ(frame.value(QStringLiteral("rasterHeight")).toInt(), 0);
    EXPECT_FALSE(frame.value(QStringLiteral("graphicData")).isValid());
    EXPECT_DOUBLE_EQ(frame.value(QStringLiteral("shapeWidth")).toDouble(), 320);
    EXPECT_DOUBLE_EQ(frame.value(QStringLiteral("opacity")).toDouble(), 1);
    EXPECT_EQ(frame.value(QStringLiteral("lane")).toInt(), 2);
    EXPECT_EQ(frame.value(QStringLiteral("image")).toString(), QStringLiteral("image://x"));

    // A fade-in of one second is half way (smoothstep 0.5) at 500 ms.
    const struct {
        const char* name;
        // Decides whether the clipEffects key is present. The opacity of 50 is set in both rows
        // but applies only with the key: 0.5 x 0.5 = 0.25, against 0.5 from the animation alone.
        bool effects;
        double opacity;
    } rows[] = {{"clipEffectsApplyTheClipOpacity", true, 0.25}, {"withoutClipEffectsOnlyTheAnimation", false, 0.5}};
    for (const auto& row : rows) {
        TextClip shown = plain;
        shown.transform.visual = {{QStringLiteral("textAnimations"),
                                      QJsonObject{{"in", QJsonObject{{"type", 1}, {"duration", 1000}, {"end", 2000}}}}},
            {QStringLiteral("opacity"), 50}};
        // An empty list is enough, as the presence of the key matters here and not its content.
        if (row.effects)
            shown.transform.visual.insert(QStringLiteral("clipEffects"), QJsonArray{});
        const PreparedTextFrame faded(shown);
        EXPECT_DOUBLE_EQ(
            textFrameMap(faded, faded.motion.at(500, 1920, 1080), {}).value("opacity").toDouble(), row.opacity)
            << row.name;
    }

    TextClip shape = plain;
    shape.transform.visual = {{QStringLiteral("textShapeWidth"), 100}, {QStringLiteral("textShapeHeight"), 60}};
    shape.subtitle.insert(QStringLiteral("graphic"), QJsonObject{{QStringLiteral("kind"), "circle"}});
    const PreparedTextFrame graphicFrame(shape);
    const QVariantMap graphic = textFrameMap(graphicFrame, graphicFrame.motion.at(0, 1920, 1080), {});
    EXPECT_TRUE(graphic.value(QStringLiteral("graphic")).toBool());
    // The raster may be larger than the shape but never smaller, or the shape would be cut off.
    // The shape's own size is reported unchanged.
    EXPECT_GE(graphic.value(QStringLiteral("rasterWidth")).toInt(), 100);
    EXPECT_GE(graphic.value(QStringLiteral("rasterHeight")).toInt(), 60);
    EXPECT_DOUBLE_EQ(graphic.value(QStringLiteral("shapeWidth")).toDouble(), 100);
    EXPECT_EQ(graphic.value(QStringLiteral("graphicData")).toMap().value("kind"), QVariant(QStringLiteral("circle")));
}

// The keys whose values differ between two frame maps, the picture's address left out.
std::string differences(const QVariantMap& a, const QVariantMap& b)
{
    // Takes the keys of both maps, so a key that exists on one side only also counts as a
    // difference: the missing value reads as an invalid QVariant.
    QStringList keys = a.keys();
    for (const QString& key : b.keys()) {
        if (!keys.contains(key))
            keys.append(key);
    }
    QStringList differ;
    for (const QString& key : std::as_const(keys)) {
        if (key != QLatin1String("image") && a.value(key) != b.value(key))
            differ.append(key);
    }
    return differ.join(QLatin1Char(',')).toStdString();
}

// The monitor's frames from the prepared motion equal those read from the settings document
// evaluated at each tick, for keyed, animated, tracked and effected texts and graphics; the
// picture addresses of both draw the same inputs, the ones the prepared address is cached under.
TEST(TextFrame, PreparedFramesEqualTheEvaluatedDocumentsAtEveryTime)
{
    using keyrows::twoKeys;
    // An entrance shared by several cases. It lasts 800 ms, which is why the times below include
    // 799 and 800.
    const QJsonObject rampIn{{"type", 2}, {"duration", 800}, {"offset", 0}, {"end", 5000}};
    const struct {
        const char* name;
        QJsonObject visual;
        bool graphic = false;
        bool bilingual = false;
    } cases[] = {
        {"a styled text that nothing moves", {{"textColor", 0x336699}, {"textBold", false}, {"textFontSize", 70}}},
        {"keyed placement and style",
            {{"keys",
                QJsonObject{{"x", twoKeys(1000, -200, 3000, 200)}, {"rotation", twoKeys(0, 0, 4000, 90)},
                    {"scaleY", twoKeys(500, 1, 2500, 2)}, {"textColor", twoKeys(1000, 0xFF0000, 3000, 0x0000FF)},
                    {"textFontSize", twoKeys(1000, 40, 2000, 90)}, {"textBold", twoKeys(1000, false, 2000, true)}}}}},
        {"in, loop and out animations",
            {{"textAnimations",
                QJsonObject{{"in", rampIn},
                    {"loop", QJsonObject{{"type", 4}, {"duration", 700}, {"offset", 0}, {"end", 5000}}},
                    {"out", QJsonObject{{"type", 5}, {"duration", 1000}, {"offset", 0}, {"end", 5000}}}}}}},
        {"tracking under a spinning loop and keyed opacity",
            {{"textTrackingEnabled", true}, {"textTrackData", keyrows::movingTextTrackData()},
                {"textAnimations",
                    QJsonObject{{"loop", QJsonObject{{"type", 5}, {"duration", 1600}, {"offset", 0}, {"end", 5000}}}}},
                {"keys", QJsonObject{{"opacity", twoKeys(1000, 20, 3000, 100)}}}}},
        {"clip effects fading a text with passes, over an entrance",
            {{"clipEffects",
                 QJsonArray{QJsonObject{{"id", "a"}, {"type", 0}, {"start", 1000}, {"end", 3000}},
                     QJsonObject{{"id", "b"}, {"type", 65}, {"start", 1500}, {"end", 2500}}}},
                {"textAnimations", QJsonObject{{"in", rampIn}}}, {"opacity", 60}}},
        {"a graphic keyed in size and fill under an entrance",
            {{"textShapeFillEnabled", true},
                {"keys",
                    QJsonObject{{"textShapeWidth", twoKeys(1000, 100, 3000, 400)},
                        {"textShapeFillColor", twoKeys(1000, 0xFF0000, 2000, 0x0000FF)}}},
                {"textAnimations", QJsonObject{{"in", rampIn}}}},
            true},
        {"a bilingual cue with highlights, keyed in place", {{"keys", QJsonObject{{"y", twoKeys(0, 0, 5000, -300)}}}},
            false, true},
    };
    QList<TextClip> texts;
    for (const auto& c : cases) {
        TextClip clip = textOn(QString::fromLatin1(c.name), 0, 2000, 5000);
        clip.text = QStringLiteral("字幕 text");
        clip.highlights = {QStringLiteral("字幕")};
        // Placement and scale differ from the defaults, so a frame that ignored the clip's own
        // transform would not match.
        clip.transform.x = 40;
        clip.transform.scaleX = 1.25;
        clip.transform.visual = c.visual;
        if (c.graphic)
            clip.subtitle.insert(QStringLiteral("graphic"),
                QJsonObject{{"kind", "custom"},
                    {"points", QJsonArray{QJsonArray{0, 0}, QJsonArray{1, 0.5}, QJsonArray{0.2, 1}}}});
        // The second text and the flag sit in the subtitle record, not in the visual settings, so
        // the two paths must both read them from there.
        if (c.bilingual) {
            clip.subtitle.insert(QStringLiteral("bilingual"), true);
            clip.subtitle.insert(QStringLiteral("sourceText"), QStringLiteral("subtitle"));
        }
        texts.append(clip);
    }
    // These live across all clips and times, because the counts at the end are about reuse from
    // one tick to the next.
    TextMotionCache motions;
    TextImageUrlCache urls;
    textdocument::ImageUrls documentUrls;
    for (const TextClip& clip : std::as_const(texts)) {
        SCOPED_TRACE(clip.id.toStdString());
        for (const qint64 local :
            {0, 1, 250, 400, 799, 800, 999, 1000, 1001, 1500, 1999, 2000, 2500, 3000, 3999, 4200, 4500, 4999}) {
            // The same list is passed at each tick, so a clip is prepared at its first time and
            // found again for the rest.
            const PreparedTextFrame& prepared = motions.prepared(texts, clip);
            const TextMoment moment = prepared.motion.at(local, 1920, 1080);
            const TextImageInputs inputs = textImageInputs(prepared, moment, 1920, 1080);
            const QVariantMap typed = textFrameMap(prepared, moment, urls.url(inputs));
            // The document side takes a timeline time, so the start of the clip is added back to
            // the local one.
            const QVariantMap document = textdocument::frameAt(clip, clip.startMs + local, 1920, 1080, documentUrls);
            EXPECT_EQ(differences(typed, document), "") << "at " << local;
            // The address is decoded back to its inputs instead of being compared as a string,
            // since the two sides may write the same inputs differently.
            const TextImageInputs drawn = textdocument::drawnInputs(typed.value(QStringLiteral("image")).toString());
            EXPECT_EQ(drawn, inputs) << "at " << local;
            EXPECT_EQ(drawn, textdocument::drawnInputs(document.value(QStringLiteral("image")).toString()))
                << "at " << local;
        }
    }
    EXPECT_EQ(motions.builds(), texts.size()) << "each clip is prepared once";
    // There are eighteen times per clip, so a new address at each of them would reach this number.
    // Cases whose picture does not change must stay below it.
    EXPECT_LT(urls.builds(), texts.size() * 18) << "a picture that stays the same keeps its address";
}

TEST(TextMotionCache, PreparesAClipOncePerChangeAndForgetsClipsNoLongerShown)
{
    QList<TextClip> texts = {textOn(QStringLiteral("a"), 0, 0, 1000), textOn(QStringLiteral("b"), 0, 1000, 1000),
        textOn(QStringLiteral("c"), 1, 0, 3000)};
    TextMotionCache cache;
    // Five ticks ask for the first and the third clip, so two are prepared. "b" is never asked for
    // and costs nothing.
    for (int tick = 0; tick < 5; ++tick) {
        cache.prepared(texts, texts.at(0));
        cache.prepared(texts, texts.at(2));
    }
    EXPECT_EQ(cache.builds(), 2);

    // An edit of one clip makes another list: the edited clip is prepared again, the other kept.
    QList<TextClip> edited = texts;
    // Writing through the index detaches the copy, so the cache sees another list, while "c" in it
    // still equals the clip prepared before.
    edited[0].transform.x = 80;
    EXPECT_DOUBLE_EQ(cache.prepared(edited, edited.at(0)).motion.at(0, 1920, 1080).transform.x, 80);
    cache.prepared(edited, edited.at(2));
    EXPECT_EQ(cache.builds(), 3);

    // While a list is shown its entries hold; one no lookup asked for goes with the next list.
    QList<TextClip> later = edited;
    later[1].text = QStringLiteral("later");
    cache.prepared(later, later.at(1));
    EXPECT_EQ(cache.builds(), 4);
    // "a" and "c" were asked for during the previous list and are carried over; the changed "b" is
    // the third.
    EXPECT_EQ(cache.size(), 3);
    QList<TextClip> again = later;
    // Gives the same clips storage of their own, so this counts as another list although no clip
    // differs. It is what makes the cache drop the entries not asked for.
    again.detach();
    cache.prepared(again, again.at(1));
    EXPECT_EQ(cache.size(), 1) << "a and c were not asked for while the last list was shown";
    EXPECT_EQ(cache.builds(), 4) << "an equal clip of another list is not prepared again";
}

QJsonObject payloadOf(const QString& url)
{
    const QString prefix = QStringLiteral("image://captions/");
    // A non-fatal check, because the fatal kind cannot be used in a function that returns a value.
    // Bad Base64 further down gives an empty object, which then fails in the caller.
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
        // True where the change must keep the address. The address stands for the drawn picture,
        // so a move, a keyframe or an animation has to reuse it, while a changed style, text,
        // size, word list or graphic has to give another.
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
    // A QJsonObject lists its keys in alphabetical order, so this pins the whole set. An input
    // that affects the drawing has to be added here too, or two different pictures would share one
    // address.
    EXPECT_EQ(payload.keys(), (QStringList{"font", "graphic", "h", "style", "text", "w", "words"}));
    EXPECT_EQ(payload.value(QStringLiteral("graphic")), QJsonObject{});
    EXPECT_EQ(payload.value(QStringLiteral("w")).toInt(), 1920);
    EXPECT_EQ(payload.value(QStringLiteral("words")), QJsonArray{QStringLiteral("标")});
    // The style is written whole from the look and reads back as it.
    const QJsonObject style = payload.value(QStringLiteral("style")).toObject();
    // Compares the looks and not the raw objects: the base sets a single key, while the payload
    // spells the style out in full.
    EXPECT_EQ(textStyleLook(style, payload.value(QStringLiteral("font")).toDouble()),
        textStyleLook(base.transform.visual, base.fontSize));
    EXPECT_EQ(style.value(QStringLiteral("textColor")).toInt(), 16711680);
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
        // Plus and slash have their own meaning in a URL, and so does the equals sign used for
        // padding, so the URL-safe alphabet without padding is required.
        EXPECT_FALSE(encoded.contains('+') || encoded.contains('/') || encoded.contains('=')) << encoded.toStdString();
        EXPECT_EQ(payloadOf(url).value(QStringLiteral("text")).toString(), text);
        // Read again for each text, because the cache is shared by the loop and keeps counting.
        const int builds = cache.builds();
        EXPECT_EQ(cache.url(TextImageInputs::of(clip, 1920, 1080)), url);
        EXPECT_EQ(cache.url(TextImageInputs::of(clip, 1920, 1080)), url);
        EXPECT_EQ(cache.builds(), builds + 1) << "the second answer is the cached one";
    }
}

} // namespace
} // namespace tesk
