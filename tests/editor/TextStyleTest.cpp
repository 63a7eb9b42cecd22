/*
 * Calls the functions behind text styling directly on Project values, with no editor, undo history
 * or signals involved. Reading goes through TextStyleCache, which flattens the chosen clips at the
 * playhead and keeps the result while its inputs stay the same. The writing functions change the
 * project they are given in place and answer whether the request was accepted, so tests copy the
 * project first when they need the earlier state. Playheads are timeline times while keyframes are
 * stored in clip time, so expected keyframe times are the playhead minus the start of the clip.
 */
#include "model/settings/TextStyle.h"
#include "../model/RenderingTestSupport.h"
#include "editor/Text/TextAnimationEdit.h"
#include "editor/Text/TextStyleEdit.h"
#include "editor/Text/TextStyleView.h"
#include "model/settings/GraphicStyle.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace tesk {
namespace {

using renderingtest::textOn;

const QString A = QStringLiteral("a");
const QString B = QStringLiteral("b");

// Text "a" on lane 0 at 1000-3000 and "b" on lane 1 at 2000-6000.
Project styleProject()
{
    Project project;
    // The clips overlap only from 2000 to 3000, so tests that need both under the playhead use
    // 2500.
    project.texts = {textOn(A, 0, 1000, 2000), textOn(B, 1, 2000, 4000)};
    project.textTracks = {TrackState{}, TrackState{}};
    EXPECT_TRUE(project.valid());
    return project;
}

// Entries are stored in the order given, and callers list them by ascending time.
QJsonArray keyframes(std::initializer_list<std::pair<qint64, double>> entries)
{
    QJsonArray list;
    for (const auto& [time, value] : entries)
        list.append(QJsonObject{{QStringLiteral("time"), time}, {QStringLiteral("value"), value}});
    return list;
}

// Returns a copy, empty when the clip has no keys. Changing it does not change the clip; setKeys
// shows the write back that is needed.
QJsonObject keysOf(const TextClip& clip)
{
    return clip.transform.visual.value(QStringLiteral("keys")).toObject();
}

// Replaces the whole list of one property and leaves the lists of the others as they are.
void setKeys(TextClip& clip, const QString& property, const QJsonArray& list)
{
    QJsonObject keys = keysOf(clip);
    keys.insert(property, list);
    clip.transform.visual.insert(QStringLiteral("keys"), keys);
}

// Uses a new cache on each call, so the result is always built afresh. That makes it the reference
// for results served by a cache that has been used before.
QVariantMap styleAt(const Project& project, const QStringList& ids, qint64 playhead, bool busy = false,
    std::function<bool(const QString&)> clipBusy = {})
{
    TextStyleCache cache;
    return cache.read(project, ids, TextStyleContext{playhead, busy, std::move(clipBusy)});
}

TEST(TextStyleView, TheEvaluatedStyleHoldsDefaultsKeyframesAndNoAnimation)
{
    TextClip clip = textOn(A, 0, 0, 4000);
    clip.transform.visual.insert(QStringLiteral("textColor"), 0x102030);
    // Time 500 is halfway through both keyframe pairs, giving opacity 50 and x 100.
    setKeys(clip, QStringLiteral("textOpacity"), keyframes({{0, 0}, {1000, 100}}));
    setKeys(clip, QStringLiteral("x"), keyframes({{0, 0}, {1000, 200}}));
    // The entrance lasts 1000, so time 500 falls in the middle of it. An applied slide would show
    // up as an x other than 100.
    clip.transform.visual.insert(QStringLiteral("textAnimations"),
        QJsonObject{{"in", QJsonObject{{"type", 3}, {"duration", 1000}, {"end", 4000}}}});
    const QJsonObject style = flattened(clip, 500);
    EXPECT_EQ(style.value("textColor").toInt(), 0x102030);
    EXPECT_DOUBLE_EQ(style.value("textOpacity").toDouble(), 50) << "keyframes are evaluated";
    EXPECT_DOUBLE_EQ(style.value("x").toDouble(), 100) << "the slide-in is not applied";
    EXPECT_DOUBLE_EQ(style.value("textFontSize").toDouble(), 48) << "the clip's own size";
    EXPECT_EQ(style.value("textShapeWidth"), graphicStyleDefaults().value("textShapeWidth"));
    EXPECT_FALSE(style.contains("textAnimations"));
    EXPECT_TRUE(style.contains("keys"));

    // Until now the visual object had no font size and the field of the clip was used; once the
    // key exists it takes precedence over that field.
    clip.transform.visual.insert(QStringLiteral("textFontSize"), 90);
    EXPECT_DOUBLE_EQ(flattened(clip, 500).value("textFontSize").toDouble(), 90) << "the style's size wins";
}

TEST(TextStyleView, NothingFoundIsExactlyUnavailable)
{
    const Project project = styleProject();
    const QVariantMap unavailable{{"available", false}, {"canKeyframe", false}};
    EXPECT_EQ(styleAt(project, {}, 1500), unavailable);
    EXPECT_EQ(styleAt(project, {QStringLiteral("gone")}, 1500), unavailable);
    // With several ids only the two flags are checked, not the whole map as for a single id.
    const QVariantMap none = styleAt(project, {QStringLiteral("gone"), QStringLiteral("lost")}, 1500);
    EXPECT_FALSE(none.value("available").toBool());
    EXPECT_FALSE(none.value("canKeyframe").toBool()) << "nothing left to keyframe";
}

TEST(TextStyleView, AnEmptyFontShowsTheResolvedFamilyForOneClipOnly)
{
    const Project project = styleProject();
    const QString resolved = QFontInfo(QGuiApplication::font()).family();
    ASSERT_FALSE(resolved.isEmpty());
    EXPECT_EQ(styleAt(project, {A}, 1500).value("textFont").toString(), resolved);
    // At 2500 both clips are under the playhead. With two clips the empty font stays empty instead
    // of being replaced by the resolved family.
    const QVariantMap both = styleAt(project, {A, B}, 2500);
    EXPECT_EQ(both.value("textFont").toString(), QString());
    EXPECT_EQ(both.value("mixed").toStringList(), QStringList()) << "the two clips differ in nothing";
}

TEST(TextStyleView, MixedNamesTheDifferingKeysAndShowsTheFirstClipInProjectOrder)
{
    Project project = styleProject();
    project.texts[0].transform.visual.insert(QStringLiteral("textColor"), 0xFF0000);
    project.texts[1].transform.visual.insert(QStringLiteral("textColor"), 0x00FF00);
    // Gives "b" the size that text clips show by default, so that the colour is the only
    // difference left to report.
    project.texts[1].fontSize = 48;
    // The ids are passed as B, A on purpose: the colour shown must still be that of "a", which
    // comes first in the project.
    const QVariantMap style = styleAt(project, {B, A}, 2500);
    EXPECT_TRUE(style.value("available").toBool());
    EXPECT_EQ(style.value("mixed").toStringList(), QStringList{QStringLiteral("textColor")});
    EXPECT_EQ(style.value("textColor").toInt(), 0xFF0000);
    EXPECT_TRUE(style.value("canKeyframe").toBool());
}

TEST(TextStyleView, CanKeyframeNeedsTheClipUnderThePlayheadOnAFreeLane)
{
    // The lock applies to lane 0 and the clip busy flag to "a", so in the rows with two clips "b"
    // itself is free and one blocked clip is enough to decide the result.
    struct Case {
        const char* name;
        QStringList ids;
        qint64 playhead;
        bool locked;
        bool busy;
        bool clipBusy;
        bool expected;
    };
    // The span includes its start and excludes its end: for "a" at 1000-3000, 1000 counts and 3000
    // does not. A busy clip is treated differently by count: alone it still reads as keyframeable,
    // among several it does not.
    const Case cases[] = {
        {"at the start", {A}, 1000, false, false, false, true},
        {"at the end edge", {A}, 3000, false, false, false, false},
        {"before the clip", {A}, 999, false, false, false, false},
        {"locked lane", {A}, 1500, true, false, false, false},
        {"editor busy", {A}, 1500, false, true, false, false},
        {"single clip busy: the commit refuses it", {A}, 1500, false, false, true, true},
        {"both under the playhead", {A, B}, 2500, false, false, false, true},
        {"one of two past its end", {A, B}, 3000, false, false, false, false},
        {"one of two on a locked lane", {A, B}, 2500, true, false, false, false},
        {"one of two busy", {A, B}, 2500, false, false, true, false},
        {"several with the editor busy", {A, B}, 2500, false, true, false, false},
    };
    for (const Case& c : cases) {
        Project project = styleProject();
        project.textTracks[0].locked = c.locked;
        // Captures the row by reference, which is fine because the predicate is used only within
        // this pass of the loop.
        const auto clipBusy = [&c](const QString& id) { return c.clipBusy && id == A; };
        EXPECT_EQ(styleAt(project, c.ids, c.playhead, c.busy, clipBusy).value("canKeyframe").toBool(), c.expected)
            << c.name;
    }
}

TEST(TextStyleView, ReadsWithNothingChangedAreServedFromTheCache)
{
    Project project = styleProject();
    // builds() counts real evaluations, so a read that leaves it unchanged was answered from the
    // cache.
    TextStyleCache cache;
    TextStyleContext context{1500, false, {}};
    const QVariantMap first = cache.read(project, {A}, context);
    EXPECT_EQ(cache.read(project, {A}, context), first);
    EXPECT_EQ(cache.builds(), 1);

    // An equal list of its own (an edit elsewhere) still holds the same clip.
    Project copy = project;
    // Detaching gives the copy a list at another address. A single clip read must therefore
    // compare the clip itself, not just the storage, to avoid a rebuild; the text of "b" then
    // changes without touching "a".
    copy.texts.detach();
    copy.texts[1].text = QStringLiteral("别处");
    cache.read(copy, {A}, context);
    EXPECT_EQ(cache.builds(), 1);

    struct Step {
        const char* name;
        std::function<void(Project&, TextStyleContext&)> change;
    };
    // The steps add up: project and context are never put back, so each read differs from the one
    // before by exactly one input.
    const Step steps[] = {
        {"playhead", [](Project&, TextStyleContext& c) { c.playhead = 1600; }},
        {"busy", [](Project&, TextStyleContext& c) { c.busy = true; }},
        {"lane lock", [](Project& p, TextStyleContext&) { p.textTracks[0].locked = true; }},
        {"style", [](Project& p, TextStyleContext&) { p.texts[0].transform.visual.insert("textColor", 7); }},
        {"start", [](Project& p, TextStyleContext&) { p.texts[0].startMs = 1100; }},
        {"font size", [](Project& p, TextStyleContext&) { p.texts[0].fontSize = 60; }},
        {"canvas", [](Project& p, TextStyleContext&) { p.canvasWidth = 1280; }},
    };
    int builds = cache.builds();
    for (const Step& step : steps) {
        step.change(project, context);
        const QVariantMap read = cache.read(project, {A}, context);
        // Exactly one more build for each step: fewer would mean a stale result, more would mean
        // wasted work.
        EXPECT_EQ(cache.builds(), ++builds) << step.name;
        // The cached result must equal one built from nothing, so a rebuild that left an old value
        // in place would fail here.
        EXPECT_EQ(read, styleAt(project, {A}, context.playhead, context.busy)) << step.name;
    }
    // Still false because the busy flag and the lane lock from the earlier steps are in force.
    EXPECT_FALSE(cache.read(project, {A}, context).value("canKeyframe").toBool());
    EXPECT_EQ(cache.read(project, {A}, context).value("textColor").toInt(), 7);

    // Several: the very same lists, ids, playhead and busy flag; a list of its own rebuilds.
    cache.read(project, {A, B}, context);
    // The repeated read adds nothing, so the pair of reads costs one build.
    cache.read(project, {A, B}, context);
    EXPECT_EQ(cache.builds(), ++builds);
    cache.read(project, {B, A}, context);
    EXPECT_EQ(cache.builds(), ++builds) << "other ids";
    Project equal = project;
    // The lane states are equal but stored apart. For several clips that is enough to rebuild,
    // unlike the single clip read above, which accepted a detached list.
    equal.textTracks.detach();
    cache.read(equal, {B, A}, context);
    EXPECT_EQ(cache.builds(), ++builds) << "lane states of their own";
}

// ---- Keyframe toggles ----

TEST(TextStyleKeyframes, GroupsThatCannotBeKeyframed)
{
    Project project = styleProject();
    QVariantMap style = styleAt(project, {A}, 1500);
    struct Case {
        const char* group;
        bool strokeOn;
        bool expected;
    };
    // The stroke rows come in pairs to show that a group follows the switch of its section. The
    // later refusals have their sections switched on, so they come from the key itself.
    const Case cases[] = {
        {"text:textStrokeColor", false, false},
        {"text:stroke", false, false},
        {"text:textStrokeColor", true, true},
        {"text:stroke", true, true},
        {"text:textGlowMode", true, false},
        {"text:textBendMode", true, false},
        {"text:textFontSize", true, false},
        {"text:noSuchKey", true, false},
        {"text:keys", true, false},
        {"text:transform", true, true},
        {"text:textColor", true, true},
    };
    for (const Case& c : cases) {
        // The switches are written into the style map alone, since the check takes its answer from
        // that map and not from the project.
        style.insert("textStrokeEnabled", c.strokeOn);
        style.insert("textGlowEnabled", true);
        style.insert("textBendEnabled", true);
        EXPECT_EQ(keyframeableTextGroup(style, QLatin1String(c.group)), c.expected) << c.group << c.strokeOn;
    }
    // A property or a group name leads to the switch of its section; a property outside any such
    // section gives an empty string.
    EXPECT_EQ(textSectionSwitch("text:textShapeFillOpacity"), QStringLiteral("textShapeFillEnabled"));
    EXPECT_EQ(textSectionSwitch("text:shapeShadow"), QStringLiteral("textShapeShadowEnabled"));
    EXPECT_EQ(textSectionSwitch("text:textColor"), QString());
}

TEST(TextStyleKeyframes, ToggleAddsOnEveryClipAndTwiceRemovesThemAgain)
{
    Project project = styleProject();
    const QStringList ids{A, B};
    const QStringList keys = textStyleGroup("text:shadow");
    // "b" already has the shadow colour keyed at its clip time 500; "a" has nothing.
    setKeys(project.texts[1], "textShadowColor", keyframes({{500, 0xABCDEF}, {900, 1}}));
    // Playhead 2500 is clip time 1500 for "a" and 500 for "b". Only one key of one clip is present
    // there, and presence needs every key on every clip.
    EXPECT_FALSE(textKeyframesAt(project, ids, 2500, keys)) << "partial presence";

    Project added = project;
    // The last argument picks the direction: false adds keyframes and true removes them.
    ASSERT_TRUE(toggleTextKeyframesIn(added, ids, 2500, keys, false));
    EXPECT_TRUE(textKeyframesAt(added, ids, 2500, keys));
    EXPECT_TRUE(added.valid());
    const QJsonArray shadow = keysOf(added.texts[1]).value("textShadowColor").toArray();
    // The entries are at 500 and 900; the one at 500 was written over in place.
    ASSERT_EQ(shadow.size(), 2) << "replaced, not duplicated";
    EXPECT_EQ(shadow.at(0).toObject().value("value").toInt(), 0xABCDEF) << "the clip's own evaluated value";
    const QJsonArray opacityA = keysOf(added.texts[0]).value("textShadowOpacity").toArray();
    ASSERT_EQ(opacityA.size(), 1);
    // Playhead 2500 minus the start of "a" at 1000 gives 1500.
    EXPECT_EQ(opacityA.at(0).toObject().value("time").toInteger(), 1500);

    Project removed = added;
    // Removal takes every keyframe at this time, including the one "b" had before the toggle, so
    // adding and removing does not bring back the starting state.
    ASSERT_TRUE(toggleTextKeyframesIn(removed, ids, 2500, keys, true));
    EXPECT_FALSE(textKeyframesAt(removed, {A}, 2500, keys));
    EXPECT_TRUE(removed.texts[0].transform.visual.contains("keys")) << "an empty keys object may stay";
    EXPECT_TRUE(keysOf(removed.texts[0]).isEmpty());
    EXPECT_EQ(keysOf(removed.texts[1]).value("textShadowColor").toArray().size(), 1) << "the one at 900 stays";
}

TEST(TextStyleKeyframes, AFullListRefusesTheWholeToggle)
{
    // The cap is 512 keyframes for one property, so 511 leaves room for one more and 512 leaves
    // none.
    for (const int count : {511, 512}) {
        Project project = styleProject();
        QJsonArray full;
        // Times run from 2000 in steps of 1 and reach at most 2511, inside the 4000 of clip "b".
        for (int i = 0; i < count; ++i)
            full.append(QJsonObject{{"time", 2000 + i}, {"value", 50}});
        setKeys(project.texts[1], "textOpacity", full);
        // A keyframe at the written time does not count against the cap.
        Project atTime = project;
        // Playhead 4000 is clip time 2000 for "b", the time of its first entry. That entry is
        // replaced, so even a list of 512 does not grow.
        EXPECT_TRUE(toggleTextKeyframesIn(atTime, {A, B}, 2000 + 2000, {"textOpacity"}, false)) << count;
        Project other = project;
        // Clip time 3000 has no entry, so 511 grows to 512 and is accepted, while 512 would become
        // 513. "a" has room in both cases but is refused together with "b".
        EXPECT_EQ(toggleTextKeyframesIn(other, {A, B}, 2000 + 3000, {"textOpacity"}, false), count < 512) << count;
    }
}

// ---- Property edits ----

struct PropertyEdit {
    Project project = styleProject();
    // Tells whether the project was altered, which the return value does not: an accepted edit may
    // leave everything as it was.
    bool changed = false;

    // By default it edits "a" alone at 1500, where only "a" is under the playhead.
    bool edit(const QVariantMap& values, qint64 playhead = 1500, const QStringList& ids = {A},
        std::function<bool(const QString&)> busy = {})
    {
        return editTextProperties(project, ids, playhead, values, busy, &changed);
    }
    const TextClip& a() const { return project.texts.at(0); }
    // A missing key reads as 0, so tests that care about absence ask contains() instead.
    double visual(const char* key) const { return a().transform.visual.value(QLatin1String(key)).toDouble(); }
};

TEST(TextStyleProperties, ProportionalShapesAndScales)
{
    struct Case {
        const char* name;
        bool uniform;
        double width;
        double height;
        QVariantMap values;
        double expectedWidth;
        double expectedHeight;
    };
    // The missing side is scaled by the ratio of the given one, then held to 1-8192. From 100 x
    // 50, width 200 gives 50 * 200 / 100 = 100 and width 1 gives 0.5, raised to 1. From 10 x 100,
    // width 1000 gives 10000, lowered to 8192. When both sides are given, neither is derived.
    const Case cases[] = {
        {"width keeps the aspect", true, 100, 50, {{"textShapeWidth", 200}}, 200, 100},
        {"height keeps the aspect", true, 100, 50, {{"textShapeHeight", 100}}, 200, 100},
        {"non-uniform width alone", false, 100, 50, {{"textShapeWidth", 200}}, 200, 50},
        {"both given", true, 100, 50, {{"textShapeWidth", 300}, {"textShapeHeight", 30}}, 300, 30},
        {"below 1", true, 100, 50, {{"textShapeWidth", 1}}, 1, 1},
        {"above 8192", true, 10, 100, {{"textShapeWidth", 1000}}, 1000, 8192},
        {"a side of 1 does not divide", true, 1, 50, {{"textShapeWidth", 20}}, 20, 1000},
    };
    for (const Case& c : cases) {
        PropertyEdit e;
        TextClip& clip = e.project.texts[0];
        clip.transform.uniform = c.uniform;
        clip.transform.visual.insert("textShapeWidth", c.width);
        clip.transform.visual.insert("textShapeHeight", c.height);
        ASSERT_TRUE(e.edit(c.values)) << c.name;
        EXPECT_DOUBLE_EQ(e.visual("textShapeWidth"), c.expectedWidth) << c.name;
        EXPECT_DOUBLE_EQ(e.visual("textShapeHeight"), c.expectedHeight) << c.name;
        EXPECT_TRUE(e.changed) << c.name;
    }

    PropertyEdit e;
    ASSERT_TRUE(e.a().transform.uniform);
    // With both scales given on a proportional clip, scaleX wins and scaleY 3 is dropped.
    ASSERT_TRUE(e.edit({{"scaleX", 2}, {"scaleY", 3}}));
    EXPECT_DOUBLE_EQ(e.a().transform.scaleX, 2);
    EXPECT_DOUBLE_EQ(e.a().transform.scaleY, 2);
    // The link is judged by its state before the call, so scaleY still moves scaleX although the
    // same call switches the link off. Only the next edit treats the two apart.
    ASSERT_TRUE(e.edit({{"scaleY", 0.5}, {"uniform", false}}));
    EXPECT_DOUBLE_EQ(e.a().transform.scaleX, 0.5) << "proportional when the call began";
    ASSERT_TRUE(e.edit({{"scaleY", 3}}));
    EXPECT_DOUBLE_EQ(e.a().transform.scaleX, 0.5);
    EXPECT_DOUBLE_EQ(e.a().transform.scaleY, 3);
    EXPECT_FALSE(e.a().transform.uniform);
}

TEST(TextStyleProperties, RefusedKeysAndValuesRefuseTheWholeEdit)
{
    // 0x1000000 is one above the largest 24-bit colour. The last row pairs a good value with an
    // unknown key, which must sink the good one too.
    const QVariantMap refused[] = {
        {{"radius", 5}},
        {{"mirror", true}},
        {{"opacity", 50}},
        {{"textOpacity", "half"}},
        {{"textColor", 0x1000000}},
        {{"x", "left"}},
        {{"rotation", qInf()}},
        {{"textColor", 255}, {"textNoSuchKey", 1}},
    };
    for (const QVariantMap& values : refused) {
        PropertyEdit e;
        EXPECT_FALSE(e.edit(values, 1500, {A, B}))
            << QJsonObject::fromVariantMap(values).keys().join(',').toStdString();
    }
    PropertyEdit e;
    ASSERT_TRUE(e.edit({{"textFont", "Noto Serif"}, {"x", 12}, {"rotation", 30}, {"uniform", true}}));
    EXPECT_EQ(e.a().transform.visual.value("textFont").toString(), QStringLiteral("Noto Serif"));
    EXPECT_DOUBLE_EQ(e.a().transform.x, 12);
    EXPECT_DOUBLE_EQ(e.a().transform.rotation, 30);
}

TEST(TextStyleProperties, KeyframedValuesMoveTheirKeyframeOnlyInsideTheClip)
{
    PropertyEdit e;
    setKeys(e.project.texts[0], "textColor", keyframes({{0, 1}, {500, 2}}));
    // "a" ends at 3000, so playhead 4000 lies outside it and neither keyframe is touched.
    ASSERT_TRUE(e.edit({{"textColor", 9}}, 4000));
    EXPECT_EQ(e.visual("textColor"), 9);
    EXPECT_EQ(keysOf(e.a()).value("textColor").toArray(), keyframes({{0, 1}, {500, 2}})) << "outside: base only";
    // Playhead 1500 is clip time 500, so the second keyframe goes from 2 to 7 and the list keeps
    // its length.
    ASSERT_TRUE(e.edit({{"textColor", 7}, {"textOpacity", 40}}, 1500));
    EXPECT_EQ(keysOf(e.a()).value("textColor").toArray(), keyframes({{0, 1}, {500, 7}})) << "replaced, not doubled";
    EXPECT_FALSE(keysOf(e.a()).contains("textOpacity")) << "an unkeyed property gets no keyframe";
    EXPECT_TRUE(e.project.valid());
}

TEST(TextStyleProperties, LockedAndBusyClipsAreSkipped)
{
    PropertyEdit e;
    e.project.textTracks[1].locked = true;
    // The locked clip is passed over and the edit still succeeds for "a". Resets and animations
    // differ: one locked lane refuses them for all the clips.
    ASSERT_TRUE(e.edit({{"textColor", 5}}, 2500, {A, B}));
    EXPECT_EQ(e.visual("textColor"), 5);
    EXPECT_FALSE(e.project.texts[1].transform.visual.contains("textColor"));

    PropertyEdit busy;
    // The predicate marks "a" as busy, so "b" alone is written.
    ASSERT_TRUE(busy.edit({{"textColor", 5}}, 2500, {A, B}, [](const QString& id) { return id == A; }));
    EXPECT_FALSE(busy.a().transform.visual.contains("textColor"));
    EXPECT_EQ(busy.project.texts[1].transform.visual.value("textColor").toInt(), 5);

    // Equal values still write the keys object, so only a clip that had one is unchanged.
    PropertyEdit same;
    same.project.texts[0].transform.visual.insert("keys", QJsonObject{});
    // x is already 0 and a keys object is present, so the edit is accepted without altering
    // anything.
    ASSERT_TRUE(same.edit({{"x", 0}}));
    EXPECT_FALSE(same.changed);
}

// ---- Resets ----

TEST(TextStyleReset, GroupsAndTheirExtras)
{
    Project project = styleProject();
    TextClip& clip = project.texts[0];
    // These references reach into the project itself, so the set-up has to be finished before the
    // copies below are taken.
    QJsonObject& visual = clip.transform.visual;
    for (const char* key :
        {"textBackgroundColor", "textBubbleTail", "textBubbleOutline", "textBubbleAccentColor", "textGlowColor"})
        visual.insert(QLatin1String(key), 3);
    visual.insert("textBubbleType", 2);
    visual.insert("textGlowMode", 1);
    visual.insert("textBendMode", 1);
    clip.transform.scaleX = clip.transform.scaleY = 2;
    clip.transform.x = 30;
    clip.transform.rotation = 45;
    // Set only to show later that the transform reset leaves it alone.
    clip.transform.radius = 12;
    setKeys(clip, "x", keyframes({{0, 1}, {100, 2}}));
    setKeys(clip, "textBackgroundColor", keyframes({{0, 1}}));
    setKeys(clip, "textColor", keyframes({{0, 1}}));
    ASSERT_TRUE(project.valid());
    const QJsonObject defaults = textStyleDefaults();

    Project background = project;
    // The background group also brings back the bubble keys, including the type, which the name of
    // the group does not show.
    ASSERT_TRUE(resetTextPropertiesIn(background, {A}, "text:background"));
    for (const char* key :
        {"textBackgroundColor", "textBubbleTail", "textBubbleOutline", "textBubbleAccentColor", "textBubbleType"})
        EXPECT_EQ(background.texts[0].transform.visual.value(QLatin1String(key)), defaults.value(QLatin1String(key)))
            << key;
    // Keyframes of the reset keys go as well, since a remaining one would go on driving the value.
    // Those of other groups stay.
    EXPECT_FALSE(keysOf(background.texts[0]).contains("textBackgroundColor"));
    EXPECT_TRUE(keysOf(background.texts[0]).contains("textColor"));
    EXPECT_EQ(background.texts[0].transform.visual.value("textGlowColor").toInt(), 3);

    Project glow = project;
    // The mode goes back with its section even though a mode cannot be keyframed.
    ASSERT_TRUE(resetTextPropertiesIn(glow, {A}, "text:glow"));
    EXPECT_EQ(glow.texts[0].transform.visual.value("textGlowMode"), defaults.value("textGlowMode"));
    Project bend = project;
    ASSERT_TRUE(resetTextPropertiesIn(bend, {A}, "text:bend"));
    EXPECT_EQ(bend.texts[0].transform.visual.value("textBendMode"), defaults.value("textBendMode"));

    Project transform = project;
    ASSERT_TRUE(resetTextPropertiesIn(transform, {A}, "text:transform"));
    const ClipTransform& t = transform.texts[0].transform;
    EXPECT_DOUBLE_EQ(t.scaleX, 1);
    EXPECT_DOUBLE_EQ(t.scaleY, 1);
    EXPECT_DOUBLE_EQ(t.x, 0);
    EXPECT_DOUBLE_EQ(t.rotation, 0);
    EXPECT_DOUBLE_EQ(t.radius, 12) << "the corner radius is not reset";
    // The x keyframes must go with the base value, or the clip would still move.
    EXPECT_FALSE(keysOf(transform.texts[0]).contains("x"));
    EXPECT_TRUE(transform.valid());

    Project locked = project;
    locked.textTracks[1].locked = true;
    // "a" is on a free lane, but nothing is reset unless all the chosen clips can be.
    EXPECT_FALSE(resetTextPropertiesIn(locked, {A, B}, "text:transform")) << "a locked lane refuses the reset";
}

// ---- Animations ----

TEST(TextAnimations, EntrancesAndExitsAreCappedAtHalfTheClip)
{
    struct Case {
        qint64 length;
        const char* phase;
        int duration;
        qint64 stored;
    };
    // Half is taken in whole milliseconds: 3 / 2 gives 1 and 5 / 2 gives 2. A loop is not capped,
    // so a clip of 1 ms keeps its 500.
    const Case cases[] = {
        {3000, "in", 2000, 1500},
        {3000, "out", 2000, 1500},
        {3000, "in", 800, 800},
        {3000, "loop", 2000, 2000},
        {3, "in", 500, 1},
        {5, "out", 500, 2},
        {1, "loop", 500, 500},
    };
    for (const Case& c : cases) {
        Project project;
        project.texts = {textOn(A, 0, 0, c.length)};
        project.textTracks = {TrackState{}};
        ASSERT_TRUE(setTextAnimationIn(project, {A}, QLatin1String(c.phase), 4, c.duration, {}));
        const QJsonObject phase = project.texts[0]
                                      .transform.visual.value("textAnimations")
                                      .toObject()
                                      .value(QLatin1String(c.phase))
                                      .toObject();
        // "end" holds the length of the clip, and the duration stored is the capped one rather
        // than the one asked for.
        EXPECT_EQ(phase, (QJsonObject{{"type", 4}, {"duration", c.stored}, {"end", c.length}})) << c.length << c.phase;
        EXPECT_TRUE(project.valid());
    }
}

TEST(TextAnimations, RefusedArgumentsLanesAndTrackedClips)
{
    struct Case {
        const char* phase;
        int type;
        int duration;
    };
    // Types run from 0 to 5 and durations from 1 to 3600000; the accepted call below uses both
    // upper limits. Phase names are exact, and an empty one is refused even for type 0, which
    // removes.
    const Case cases[] = {{"in", 6, 500}, {"in", -1, 500}, {"in", 1, 0}, {"in", 1, 3600001}, {"In", 1, 500},
        {"middle", 1, 500}, {"", 0, 500}};
    for (const Case& c : cases) {
        Project project = styleProject();
        EXPECT_FALSE(setTextAnimationIn(project, {A}, QLatin1String(c.phase), c.type, c.duration, {}))
            << c.phase << c.type << c.duration;
    }
    Project accepted = styleProject();
    EXPECT_TRUE(setTextAnimationIn(accepted, {A}, "loop", 5, 3600000, {}));

    Project locked = styleProject();
    locked.textTracks[1].locked = true;
    EXPECT_FALSE(setTextAnimationIn(locked, {A, B}, "in", 1, 500, {}));

    // The thread is never started: a pointer to it and the clip id are enough to mark "b" as being
    // tracked. The job holds a plain pointer, so the thread is declared first and outlives it.
    const auto thread = std::make_unique<QThread>();
    TextTrackingJob tracking;
    tracking.textTrackingThread = thread.get();
    tracking.trackedTextId = B;
    Project tracked = styleProject();
    // "a" is not tracked, yet it is refused along with "b", because the call writes all its clips
    // or none.
    EXPECT_FALSE(setTextAnimationIn(tracked, {A, B}, "in", 1, 500, tracking));
    EXPECT_TRUE(setTextAnimationIn(tracked, {A}, "in", 1, 500, tracking)) << "another clip goes on";
}

TEST(TextAnimations, WritingRemovingAndTheView)
{
    Project project = styleProject();
    QJsonObject& visual = project.texts[0].transform.visual;
    // The extra "offset" serves two checks: the view passes it on, and writing the phase again
    // drops it.
    visual.insert("textAnimations",
        QJsonObject{{"in", QJsonObject{{"type", 2}, {"duration", 700}, {"end", 2000}, {"offset", 300}}}});
    const QVariantMap view = textAnimationView(project, {A});
    EXPECT_EQ(view.value("in").toMap().value("duration").toInt(), 700);
    EXPECT_EQ(view.value("in").toMap().value("offset").toInt(), 300);
    // What a phase that is not set looks like to the reader: type 0 with a duration of 500.
    const QVariantMap unset{{"type", 0}, {"duration", 500}};
    EXPECT_EQ(view.value("out").toMap(), unset);
    EXPECT_EQ(view.value("loop").toMap(), unset);
    // "a" does have an entrance, but with more than one clip the view shows defaults instead of
    // the values of either.
    EXPECT_EQ(textAnimationView(project, {A, B}), (QVariantMap{{"in", unset}, {"out", unset}, {"loop", unset}}));
    EXPECT_EQ(textAnimationView(project, {QStringLiteral("gone")}).value("in").toMap(), unset);

    Project rewritten = project;
    // Same type and duration as before, yet the offset disappears: a phase is replaced whole, not
    // merged into the old one.
    ASSERT_TRUE(setTextAnimationIn(rewritten, {A, B}, "in", 2, 700, {}));
    EXPECT_FALSE(rewritten.texts[0]
                     .transform.visual.value("textAnimations")
                     .toObject()
                     .value("in")
                     .toObject()
                     .contains("offset"));
    EXPECT_TRUE(rewritten.texts[1].transform.visual.contains("textAnimations")) << "both clips are written";

    Project removed = project;
    // Type 0 removes the phase. It was the only one, so the whole textAnimations object goes with
    // it.
    ASSERT_TRUE(setTextAnimationIn(removed, {A}, "in", 0, 500, {}));
    EXPECT_FALSE(removed.texts[0].transform.visual.contains("textAnimations")) << "no phase left";
    Project nothing = removed;
    // Accepted rather than refused, so a caller who needs to know whether anything happened has to
    // compare the projects.
    ASSERT_TRUE(setTextAnimationIn(nothing, {A}, "out", 0, 500, {}));
    EXPECT_TRUE(nothing == removed) << "removing a phase that is not set changes nothing";
}

} // namespace
} // namespace tesk
