/*
 * Checks the cue test, the cache that turns text clips into QVariant lists for clips, cues and
 * lane rows, and the basic contract of the two list models. TextListCache keeps its last result
 * and the list it came from, so the tests compare data pointers and build counters to tell a
 * reused result from an equal one built again. The cue list takes no argument and reflects the
 * clips last passed to clips(), so that call has to come first.
 */
#include "editor/Text/TextLists.h"
#include "../model/RenderingTestSupport.h"
#include "editor/Text/TextListModels.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using renderingtest::textOn;

// The flag is a parameter because "auto" and "imported" each make a clip a cue on their own.
TextClip cue(const QString& id, int lane, qint64 start, const char* flag)
{
    TextClip clip = textOn(id, lane, start, 500);
    clip.subtitle.insert(QLatin1String(flag), true);
    return clip;
}

TextClip graphicOn(const QString& id, int lane, qint64 start)
{
    TextClip clip = textOn(id, lane, start, 500);
    clip.subtitle.insert(QStringLiteral("graphic"), QJsonObject{{QStringLiteral("kind"), "rect"}});
    return clip;
}

QStringList idsOf(const QVariantList& maps)
{
    QStringList ids;
    for (const QVariant& map : maps)
        ids.append(map.toMap().value(QStringLiteral("id")).toString());
    return ids;
}

TEST(TextLists, TheCueTest)
{
    // One flag holding the JSON boolean true is enough, and the other may then be false. The
    // number 1 and the string "true" are not booleans and do not count.
    const struct {
        const char* name;
        QJsonObject subtitle;
        bool cue;
    } rows[] = {
        {"empty", {}, false},
        {"graphicOnly", {{"graphic", QJsonObject{}}}, false},
        {"recognised", {{"auto", true}}, true},
        {"importedNotRecognised", {{"auto", false}, {"imported", true}}, true},
        {"recognisedNotImported", {{"auto", true}, {"imported", false}}, true},
        {"flagsThatAreNoBooleans", {{"auto", 1}, {"imported", "true"}}, false},
        {"bothFalse", {{"auto", false}, {"imported", false}}, false},
    };
    for (const auto& row : rows) {
        TextClip clip = textOn(QStringLiteral("t"), 0, 0, 100);
        clip.subtitle = row.subtitle;
        EXPECT_EQ(SubtitleListModel::isSubtitle(clip), row.cue) << row.name;
    }
}

TEST(TextLists, ClipsInListOrderCuesInStartOrder)
{
    TextListCache cache;
    // An empty list must give empty results even on a cache that has never built anything.
    EXPECT_TRUE(cache.clips({}).isEmpty());
    EXPECT_TRUE(cache.subtitleCorrections().isEmpty());
    EXPECT_TRUE(cache.trackRows({}, {}).isEmpty());

    const QList<TextClip> texts{cue(QStringLiteral("c3"), 1, 3000, "auto"), textOn(QStringLiteral("title"), 0, 0, 100),
        cue(QStringLiteral("c1"), 0, 1000, "imported"), cue(QStringLiteral("c1b"), 1, 1000, "auto"),
        graphicOn(QStringLiteral("shape"), 0, 2000)};
    EXPECT_EQ(idsOf(cache.clips(texts)), (QStringList{"c3", "title", "c1", "c1b", "shape"}));
    // The cues are sorted by start, 1000, 1000 and 3000, while clips() keeps list order. "title"
    // and "shape" carry no cue flag and drop out.
    EXPECT_EQ(idsOf(cache.subtitleCorrections()), (QStringList{"c1", "c1b", "c3"}));

    const QVariantMap map = cache.clips(texts).at(4).toMap();
    EXPECT_EQ(map.keys(),
        (QStringList{
            "enabled", "fontSize", "graphic", "highlights", "id", "lane", "length", "start", "subtitle", "text"}));
    // The top-level "graphic" is only a yes or no; the drawing's own data stays in the nested
    // "subtitle" map, checked below.
    EXPECT_TRUE(map.value(QStringLiteral("graphic")).toBool());
    EXPECT_EQ(map.value(QStringLiteral("start")).toLongLong(), 2000);
    EXPECT_EQ(map.value(QStringLiteral("subtitle")).toMap().value(QStringLiteral("graphic")).toMap().value("kind"),
        QVariant(QStringLiteral("rect")));
}

TEST(TextLists, AnUnchangedListIsServedWithoutARebuild)
{
    TextListCache cache;
    QList<TextClip> texts{cue(QStringLiteral("c"), 0, 0, "auto")};
    const QVariantList first = cache.clips(texts);
    // The same shared list, then an equal copy with data of its own.
    EXPECT_EQ(cache.clips(texts).constData(), first.constData());
    QList<TextClip> equal = texts;
    equal.detach();
    // If both lists still shared their data, the next check would only repeat the one above.
    ASSERT_NE(equal.constData(), texts.constData());
    EXPECT_EQ(cache.clips(equal).constData(), first.constData());
    EXPECT_EQ(cache.clipBuilds(), 1);

    // A style-only edit re-keys the cache; any other change rebuilds it.
    QList<TextClip> styled = equal;
    // The text colour is not among the keys of a clip's map, so the maps already built stay
    // correct for the styled list, and rekey only has to change the list they are matched against.
    styled[0].transform.visual.insert(QStringLiteral("textColor"), 255);
    cache.rekey(equal, styled);
    EXPECT_EQ(cache.clips(styled).constData(), first.constData());
    EXPECT_EQ(cache.clipBuilds(), 1);
    QList<TextClip> retimed = styled;
    retimed[0].startMs = 10;
    EXPECT_EQ(cache.clips(retimed).first().toMap().value(QStringLiteral("start")).toLongLong(), 10);
    EXPECT_EQ(cache.clipBuilds(), 2);
    // A re-key from a list the cache was not built from changes nothing.
    cache.rekey(texts, styled);
    EXPECT_EQ(cache.clips(styled).first().toMap().value(QStringLiteral("start")).toLongLong(), 0);
}

TEST(TextLists, LaneRowsFollowLaneFlagsAndGraphicLanes)
{
    TextListCache cache;
    // "beyond" sits on lane 5 while there are two track states. Rows follow the states, so it adds
    // none.
    QList<TextClip> texts{textOn(QStringLiteral("a"), 0, 0, 100), graphicOn(QStringLiteral("g"), 1, 0),
        graphicOn(QStringLiteral("beyond"), 5, 0)};
    texts[1].enabled = false;
    QList<TrackState> tracks{TrackState{}, TrackState{}};
    const QVariantList rows = cache.trackRows(texts, tracks);
    ASSERT_EQ(rows.size(), 2);
    const QVariantMap graphicRow = rows.at(1).toMap();
    EXPECT_EQ(graphicRow.value(QStringLiteral("type")).toString(), QStringLiteral("graphic")) << "disabled counts";
    // Text lane 1 appears as -101 in "lane", and "textLane" keeps its plain index 1.
    EXPECT_EQ(graphicRow.value(QStringLiteral("lane")).toInt(), -101);
    EXPECT_EQ(graphicRow.value(QStringLiteral("textLane")).toInt(), 1);
    EXPECT_EQ(rows.at(0).toMap().value(QStringLiteral("type")).toString(), QStringLiteral("text"));
    EXPECT_EQ(rows.at(0).toMap().keys(),
        (QStringList{"audio", "graphic", "lane", "occupied", "state", "text", "textLane", "type"}));

    // Nothing changed: the same rows, nothing built.
    EXPECT_EQ(cache.trackRows(texts, tracks).constData(), rows.constData());
    EXPECT_EQ(cache.rowBuilds(), 1);

    // A lane flag toggle rebuilds the rows although no clip changed.
    tracks[0].locked = true;
    // Comparing clips alone would miss this change, so the lane states must be part of what the
    // cache checks.
    const QVariantMap locked = cache.trackRows(texts, tracks).at(0).toMap().value(QStringLiteral("state")).toMap();
    EXPECT_TRUE(locked.value(QStringLiteral("locked")).toBool());
    EXPECT_TRUE(locked.value(QStringLiteral("visible")).toBool());
    EXPECT_EQ(cache.rowBuilds(), 2);

    // The graphic clip moved to lane 0 turns that lane into a graphic lane.
    texts[1].lane = 0;
    const QVariantList moved = cache.trackRows(texts, tracks);
    EXPECT_EQ(moved.at(0).toMap().value(QStringLiteral("type")).toString(), QStringLiteral("graphic"));
    EXPECT_EQ(moved.at(1).toMap().value(QStringLiteral("type")).toString(), QStringLiteral("text"));

    // The last lane gone together with its graphic clip: no rows.
    EXPECT_TRUE(cache.trackRows({}, {}).isEmpty());
}

TEST(TextLists, ModelsCountRowsOnlyAtTheRootAndNameTheirRoles)
{
    TimelineTextModel timeline;
    SubtitleListModel subtitles;
    const QList<TextClip> texts{cue(QStringLiteral("a"), 0, 0, "auto"), cue(QStringLiteral("b"), 0, 600, "imported")};
    timeline.setClips(texts);
    subtitles.setClips(texts, {TrackState{}});
    // No viewport or search has been set, and both models list the two clips from the start.
    EXPECT_EQ(timeline.rowCount(), 2);
    EXPECT_EQ(subtitles.rowCount(), 2);
    const QModelIndex row = timeline.index(0);
    ASSERT_TRUE(row.isValid());
    // In a flat list a valid parent must report no children, or a view that walks the tree would
    // find the same rows again under each row.
    EXPECT_EQ(timeline.rowCount(row), 0);
    EXPECT_EQ(subtitles.rowCount(subtitles.index(0)), 0);
    EXPECT_EQ(timeline.roleNames(), (QHash<int, QByteArray>{{256, "clipData"}, {257, "clipSelected"}}));

    EXPECT_EQ(timeline.data(row, 256).toMap().value(QStringLiteral("id")).toString(), QStringLiteral("a"));
    EXPECT_FALSE(timeline.data(row, 257).toBool());
    // Selection is kept apart from the clips: setting it flips role 257 without another setClips
    // call.
    timeline.setSelection({QStringLiteral("a")});
    EXPECT_TRUE(timeline.data(row, 257).toBool());
}

} // namespace
} // namespace tesk
