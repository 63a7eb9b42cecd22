/*
 * Checks the retiming of a clip directly on a project, without an editor. A table of cases
 * prepares a new fixture, applies settings through speed::retimeClip and inspects the clip, its
 * timed content and the other clips of its lane. Two further tests map a trimmed, retimed clip
 * back to its source, and compare edits that share one map cache with edits that start from an
 * empty one. Much of the arithmetic rests on one range: source time t of the clip lands at (t - 4
 * 000) / rate.
 */
#include "editor/Speed/SpeedRetime.h"
#include "TimelineBuilder.h"
#include "model/settings/Speed.h"

#include <QJsonArray>
#include <functional>

namespace tesk {
namespace {

// Starts from the full defaults and changes the rate alone, so cases differ from normal speed in
// nothing else.
QJsonObject rate(double value)
{
    QJsonObject settings = speedDefaults();
    settings.insert(QStringLiteral("rate"), value);
    return settings;
}

// Keys of one setting as (time, value) pairs.
QList<QPair<qint64, double>> keysOf(const QJsonObject& document, const QString& name)
{
    // A missing setting reads as an empty list, because Qt's JSON lookups give an empty object or
    // array for an absent value.
    QList<QPair<qint64, double>> keys;
    for (const QJsonValue& key : document.value(QStringLiteral("keys")).toObject().value(name).toArray())
        keys.append(
            {key.toObject().value(QStringLiteral("time")).toInteger(), key.toObject().value("value").toDouble()});
    return keys;
}

// Counterpart of keysOf: it writes the pairs in the order given and neither sorts nor merges, so
// cases can feed in any keys they like.
QJsonArray keyList(const QList<QPair<qint64, double>>& keys)
{
    QJsonArray list;
    for (const auto& [time, value] : keys)
        list.append(QJsonObject{{"time", time}, {"value", value}});
    return list;
}

// Hands back a reference into the list, which callers use to edit the clip in place; it holds
// until the list is changed. An unknown id marks the test as failed but lets it run on with the
// first clip, so the list must not be empty.
template <class C> C& named(QList<C>& clips, const QString& id)
{
    for (C& clip : clips) {
        if (clip.id == id)
            return clip;
    }
    ADD_FAILURE() << "no clip " << id.toStdString();
    return clips.first();
}

template <class C> const C& named(const QList<C>& clips, const QString& id)
{
    return named(const_cast<QList<C>&>(clips), id);
}

// The clip "speed" shows 4 000 to 14 000 ms of a 20 000 ms asset from 30 000 ms on the main
// track; "after" starts at its end, "early" 1 ms before it, "upper" on lane 1, "tune" on audio
// lane 0 and "later" after it on that lane, "other" on audio lane 1.
Project retimeFixture()
{
    Timeline timeline;
    timeline.withAsset(QStringLiteral("twenty"), 20000)
        .clip(QStringLiteral("before"), 0, 0, 30000)
        .clip(QStringLiteral("speed"), 0, 30000, 10000)
        .clip(QStringLiteral("after"), 0, 40000, 5000)
        .clip(QStringLiteral("early"), 0, 39999, 1)
        .clip(QStringLiteral("upper"), 1, 45000, 5000)
        .audio(QStringLiteral("tune"), 0, 30000, 10000)
        .audio(QStringLiteral("later"), 0, 40000, 5000)
        .audio(QStringLiteral("other"), 1, 40000, 5000);
    Clip& clip = named(timeline.project.clips, QStringLiteral("speed"));
    clip.assetId = QStringLiteral("twenty");
    clip.inMs = 4000;
    clip.outMs = 14000;
    // The audio clip gets the same source range as "speed", so the same figures hold for both: 6
    // 000 becomes 1 000 at rate 2.
    MusicClip& tune = named(timeline.project.music, QStringLiteral("tune"));
    tune.assetId = QStringLiteral("twenty");
    tune.inMs = 4000;
    tune.outMs = 14000;
    return timeline.project;
}

// One row of the table. "before" alters the fixture ahead of the retime and "check" looks at the
// result; either may be left empty. "retimed" is the return value expected, false for refused
// rows.
struct RetimeCase {
    const char* reason;
    QString clipId;
    QJsonObject settings;
    std::function<void(Project&)> before;
    std::function<void(const Project&)> check;
    bool retimed = true;
};

Clip speedClipOf(const Project& project)
{
    return named(project.clips, QStringLiteral("speed"));
}

TEST(SpeedRetime, ClipsKeepTheirSourceAndCarryTheirTimedContent)
{
    const QString speed = QStringLiteral("speed");
    const QString tune = QStringLiteral("tune");
    // Returns a function that runs later, from the table loop, so the keys are captured by value
    // and not by reference.
    const auto opacityKeys = [](const QList<QPair<qint64, double>>& keys) {
        return [keys](Project& project) {
            named(project.clips, QStringLiteral("speed"))
                .transform.visual.insert("keys", QJsonObject{{"opacity", keyList(keys)}});
        };
    };
    // Every effect gets the same id, so whole objects can be compared after the remap and only
    // their times tell them apart.
    const auto effect = [](qint64 start, qint64 end) {
        return QJsonObject{{"id", "e"}, {"start", start}, {"end", end}};
    };
    QJsonObject retro = rate(2);
    retro.insert("beatEffect", "retro");
    retro.insert("beats", QJsonArray{0.5});

    const QList<RetimeCase> rows{
        {"rate 2 halves the clip, and only later clips of its lane move, by the change of length", speed, rate(2), {},
            [](const Project& p) {
                // The clip now runs from 0 over its retimed length, 10 000 / 2 = 5 000, and the
                // range it had in the asset moves into the timing. "after" shifts by the lost 5
                // 000 ms.
                const Clip clip = speedClipOf(p);
                EXPECT_EQ(clip.assetId, QStringLiteral("twenty"));
                EXPECT_EQ(clip.inMs, 0);
                EXPECT_EQ(clip.outMs, 5000);
                EXPECT_EQ(clip.timing.value("sourceAsset").toString(), QStringLiteral("twenty"));
                EXPECT_EQ(clip.timing.value("sourceIn").toInteger(), 4000);
                EXPECT_EQ(clip.timing.value("sourceOut").toInteger(), 14000);
                EXPECT_TRUE(clip.timing.value("live").toBool());
                EXPECT_FALSE(clip.timing.value("sourceReversed").toBool());
                EXPECT_EQ(named(p.clips, "after").startMs, 35000) << "starts exactly at the old end";
                EXPECT_EQ(named(p.clips, "early").startMs, 39999) << "starts 1 ms before the old end";
                EXPECT_EQ(named(p.clips, "before").startMs, 0);
                EXPECT_EQ(named(p.clips, "upper").startMs, 45000) << "another lane";
                EXPECT_EQ(named(p.music, "later").startMs, 40000) << "an audio lane";
            }},
        {"a second apply at rate 1 finds the same source and gives the 10 s back", speed, rate(1),
            [](Project& p) {
                // The clip enters the second retime with 0 to 5 000 as its own range. Rate 1 must
                // take 4 000 to 14 000 from the timing; going by the clip's own range would leave
                // it 5 000 ms long.
                SpeedMapCache maps;
                ASSERT_TRUE(speed::retimeClip(p, "speed", rate(2), maps));
            },
            [](const Project& p) {
                const Clip clip = speedClipOf(p);
                EXPECT_EQ(clip.outMs, 10000);
                EXPECT_EQ(clip.timing.value("sourceIn").toInteger(), 4000);
                EXPECT_EQ(clip.timing.value("sourceOut").toInteger(), 14000);
                EXPECT_EQ(named(p.clips, "after").startMs, 40000);
            }},
        {"a key inside moves, keys at the old in minus 1 and at the old out are dropped", speed, rate(2),
            opacityKeys({{3999, 0.1}, {6000, 0.2}, {14000, 0.3}}),
            [](const Project& p) {
                // (6 000 - 4 000) / 2 = 1 000. The range does not include its out point, so the
                // key at 14 000 goes, as does the one at 3 999.
                EXPECT_EQ(
                    keysOf(speedClipOf(p).transform.visual, "opacity"), (QList<QPair<qint64, double>>{{1000, 0.2}}));
            }},
        {"keys 1 ms apart land on successive milliseconds, halves away from zero", speed, rate(2),
            opacityKeys({{6000, 0.2}, {6001, 0.4}}),
            [](const Project& p) {
                // 2 001 / 2 = 1 000.5 goes up to 1 001. Rounding halves to the even number would
                // put both keys at 1 000 and lose one.
                EXPECT_EQ(keysOf(speedClipOf(p).transform.visual, "opacity"),
                    (QList<QPair<qint64, double>>{{1000, 0.2}, {1001, 0.4}}));
            }},
        {"at rate 4 keys 1 ms apart share a millisecond and the later one wins", speed, rate(4),
            opacityKeys({{6000, 0.2}, {6001, 0.4}}),
            [](const Project& p) {
                // 2 000 / 4 = 500 and 2 001 / 4 = 500.25 both round to 500, where one key may
                // stand; the value 0.4 of the later one stays.
                EXPECT_EQ(
                    keysOf(speedClipOf(p).transform.visual, "opacity"), (QList<QPair<qint64, double>>{{500, 0.4}}));
            }},
        {"markers move, those outside are pulled to the nearest end, repeats drop", speed, rate(2),
            [](Project& p) {
                named(p.clips, "speed").markers = {100000, 6000, 1000, 3000};
            },
            [](const Project& p) {
                // 1 000 and 3 000 lie before the in point, both become 0 and one remains. 100 000
                // lies past the end and stops at 4 999, the last millisecond of a 5 000 ms clip.
                // The result is in ascending order although the input was not.
                EXPECT_EQ(speedClipOf(p).markers, (QList<qint64>{0, 1000, 4999}));
            }},
        {"clip effects are cut to the visible range and remapped, empty ones go", speed, rate(2),
            [effect](Project& p) {
                named(p.clips, "speed")
                    .transform.visual.insert(
                        "clipEffects", QJsonArray{effect(2000, 6000), effect(1000, 3000), effect(4000, 4001)});
            },
            [effect](const Project& p) {
                // The first effect is cut to 4 000 to 6 000 and becomes 0 to 1 000. The second
                // ends before the in point and goes. The third is half a millisecond long at rate
                // 2, and its end rounds up to 1, so it stays.
                EXPECT_EQ(speedClipOf(p).transform.visual.value("clipEffects").toArray(),
                    (QJsonArray{effect(0, 1000), effect(0, 1)}));
            }},
        {"fades are held to the new length, envelopes emptied", speed, rate(2),
            [](Project& p) {
                Clip& clip = named(p.clips, "speed");
                clip.fadeInMs = 8000;
                clip.fadeOutMs = 8000;
                clip.audioFades = {AudioFadeEnvelope{0, 1000, 100, 100}};
            },
            [](const Project& p) {
                // Both fades of 8 000 exceed the new length. The fade in takes all 5 000 ms first,
                // which leaves 0 for the fade out.
                EXPECT_EQ(speedClipOf(p).fadeInMs, 5000);
                EXPECT_EQ(speedClipOf(p).fadeOutMs, 0);
                EXPECT_TRUE(speedClipOf(p).audioFades.isEmpty());
            }},
        {"a beat effect writes its pulse style and the beats' output times", speed, retro, {},
            [](const Project& p) {
                const QJsonObject visual = speedClipOf(p).transform.visual;
                EXPECT_TRUE(visual.value("gradeBeatEnabled").toBool());
                EXPECT_EQ(visual.value("gradeBeatStyle").toInt(), 4);
                EXPECT_EQ(visual.value("gradeBeatStrength").toDouble(), 50);
                // The beat at 0.5 lies halfway through the clip, which is 2 500 ms into its new
                // length of 5 000.
                EXPECT_EQ(visual.value("gradeBeatHits").toArray(), QJsonArray{2500.0});
                const QJsonObject map = visual.value("sourceTimeMap").toObject();
                EXPECT_EQ(map.value("sourceIn").toInteger(), 4000);
                EXPECT_EQ(map.value("sourceOut").toInteger(), 14000);
                EXPECT_EQ(map.value("beatEffect").toString(), QStringLiteral("retro"));
            }},
        {"without keys, the clip gains empty key objects and no beat pulse", speed, rate(2), {},
            [](const Project& p) {
                const Clip clip = speedClipOf(p);
                EXPECT_EQ(clip.audioSettings.value("keys"), QJsonObject());
                EXPECT_EQ(clip.transform.visual.value("keys"), QJsonObject());
                // The fallbacks true and -1 differ from the values expected, so an entry that was
                // not written at all fails here instead of passing as "off".
                EXPECT_FALSE(clip.transform.visual.value("gradeBeatEnabled").toBool(true));
                EXPECT_EQ(clip.transform.visual.value("gradeBeatStyle").toInt(-1), 0);
            }},
        {"a reversed clip plays the same range with the direction in its timing", speed, rate(2),
            [](Project& p) { named(p.clips, "speed").reversed = true; },
            [](const Project& p) {
                const Clip clip = speedClipOf(p);
                // The direction moves from the clip's flag into its timing. The stored source
                // range still runs upwards, 4 000 to 14 000, whichever way it is played.
                EXPECT_FALSE(clip.reversed);
                EXPECT_TRUE(clip.timing.value("sourceReversed").toBool());
                EXPECT_EQ(clip.timing.value("sourceIn").toInteger(), 4000);
                EXPECT_EQ(clip.timing.value("sourceOut").toInteger(), 14000);
            }},
        {"an audio-lane clip remaps its sound content and moves only its own lane", tune, rate(2),
            [](Project& p) {
                MusicClip& clip = named(p.music, "tune");
                clip.audioSettings.insert("keys", QJsonObject{{"volumeDb", keyList({{6000, -6}})}});
                clip.markers = {6000};
                clip.fadeInMs = 8000;
                clip.audioFades = {AudioFadeEnvelope{0, 1000, 100, 100}};
            },
            [](const Project& p) {
                const MusicClip clip = named(p.music, "tune");
                EXPECT_EQ(clip.outMs, 5000);
                EXPECT_EQ(keysOf(clip.audioSettings, "volumeDb"), (QList<QPair<qint64, double>>{{1000, -6}}));
                EXPECT_EQ(clip.markers, QList<qint64>{1000});
                EXPECT_EQ(clip.fadeInMs, 5000);
                EXPECT_TRUE(clip.audioFades.isEmpty());
                // Lanes of the two kinds are counted apart: "later" shares audio lane 0 with the
                // clip and moves by 5 000 ms, while "after" on the main track stays, as does audio
                // lane 1.
                EXPECT_EQ(named(p.music, "later").startMs, 35000);
                EXPECT_EQ(named(p.music, "other").startMs, 40000) << "another audio lane";
                EXPECT_EQ(named(p.clips, "after").startMs, 40000) << "the main track";
            }},
        {"a clip on a locked lane is not retimed", speed, rate(2), [](Project& p) { p.videoTrack.locked = true; }, {},
            false},
        {"a clip whose asset is gone is not retimed", speed, rate(2), [](Project& p) { p.assets.removeLast(); }, {},
            false},
    };
    for (const RetimeCase& row : rows) {
        SCOPED_TRACE(row.reason);
        // Each row gets its own project and map cache, so no row depends on what an earlier one
        // left behind.
        Project project = retimeFixture();
        if (row.before)
            row.before(project);
        SpeedMapCache maps;
        // A wrong return value ends the whole test, so the rows after it do not run; SCOPED_TRACE
        // names the row at fault.
        ASSERT_EQ(speed::retimeClip(project, row.clipId, row.settings, maps), row.retimed);
        if (row.check)
            row.check(project);
    }
}

TEST(SpeedRetime, ARetimedClipTrimmedToItsMiddleMapsBackToTheSourceItShows)
{
    Project project = retimeFixture();
    SpeedMapCache maps;
    ASSERT_TRUE(speed::retimeClip(project, QStringLiteral("speed"), rate(2), maps));
    Clip clip = speedClipOf(project);
    // Trims the retimed clip, so these are times at rate 2: 1 000 stands for 4 000 + 2 000 = 6 000
    // in the asset and 4 000 for 4 000 + 8 000 = 12 000.
    clip.inMs = 1000;
    clip.outMs = 4000;
    const speed::Source source = speed::originalSource(clip);
    EXPECT_EQ(source.assetId, QStringLiteral("twenty"));
    EXPECT_EQ(source.inMs, 6000);
    EXPECT_EQ(source.outMs, 12000);
    EXPECT_DOUBLE_EQ(source.offsetMs, 2000);
    // 2 500 lies 1 500 ms after the trimmed in point, which is 3 000 ms of source at rate 2. The
    // offset counts from the start of what is shown, not from the start of the asset.
    EXPECT_DOUBLE_EQ(speed::originalOffset(clip, 2500), 3000);

    // 1 000 to 4 000 sits in the middle of the 5 000 ms and maps to the same source range in both
    // directions. Ending at 3 000 makes them differ: forwards 6 000 to 10 000, reversed 14 000 - 6
    // 000 = 8 000 to 14 000 - 2 000 = 12 000.
    clip.outMs = 3000;
    EXPECT_EQ(speed::originalSource(clip).outMs, 10000);
    clip.timing.insert("sourceReversed", true);
    const speed::Source reversed = speed::originalSource(clip);
    EXPECT_EQ(reversed.inMs, 8000) << "counted back from the source end";
    EXPECT_EQ(reversed.outMs, 12000);
    EXPECT_TRUE(reversed.reversed);
}

// Edits one after another through the maps the last retime kept: each retimes the clip as one
// that reads every map afresh and keeps its new map, and the clip's length follows its curve.
TEST(SpeedRetime, KeptMapsRetimeAsMapsReadAfresh)
{
    QJsonObject hero = speedDefaults();
    hero.insert(QStringLiteral("preset"), QStringLiteral("hero"));
    // The nodes are put in beside the preset's name, so that the settings handed to retimeClip
    // carry the curve itself.
    hero.insert(QStringLiteral("nodes"), speedPreset(QStringLiteral("hero")));
    QJsonObject faster = hero;
    faster.insert(QStringLiteral("rate"), 2);
    Project kept = retimeFixture();
    Project fresh = kept;
    SpeedMapCache maps;
    // The same curve comes at two rates and then returns to the first, so a kept map that was
    // picked by its nodes alone, or left over from the edit before, would make the two projects
    // differ.
    for (const QJsonObject& settings : {rate(2), hero, faster, hero, rate(1)}) {
        ASSERT_TRUE(speed::retimeClip(kept, QStringLiteral("speed"), settings, maps));
        // An empty cache for each edit forces the maps to be built anew, while "maps" carries over
        // from one edit to the next.
        SpeedMapCache none;
        ASSERT_TRUE(speed::retimeClip(fresh, QStringLiteral("speed"), settings, none));
        EXPECT_TRUE(kept == fresh);
        // The lookup goes by the source length, 10 000 ms at any speed, together with the timing
        // the clip has just been given.
        EXPECT_NE(maps.find(10000, speedClipOf(kept).timing), nullptr) << "the new map is kept for what reads next";
    }
    // After five edits in a row the clip is back at its full length and "after" at its first
    // place, so no rounding has built up along the way.
    EXPECT_EQ(speedClipOf(kept).outMs, 10000) << "rate 1 gives the 10 s back";
    EXPECT_EQ(named(kept.clips, "after").startMs, 40000);
}

} // namespace
} // namespace tesk
