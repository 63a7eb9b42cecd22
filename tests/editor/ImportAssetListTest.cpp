/*
 * Checks the rows that assetList builds from a project and a map of thumbnail paths. A row merges
 * the asset itself, its optional entry in project.library and the state of its file on disk at the
 * time of the call. The helpers make assets in a temporary folder, with or without a real file
 * behind them. The tests cover the fallbacks for absent or ill-typed library values, the kinds of
 * use that mark an asset as added, and a file that vanishes between two calls.
 */
#include "TestProject.h"
#include "editor/Import/AssetList.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace tesk {
namespace {

Asset assetAt(const QString& id, const QString& path)
{
    return test::TestAsset(id, path).lasting(2000).picture(640, 360).rate(25);
}

// Makes a one-byte file, so that an asset with this path is not reported as missing. The open is
// checked with EXPECT because gtest's ASSERT macros return without a value and do not compile in a
// function that returns a string.
QString touch(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    return path;
}

TEST(AssetList, RowsCarryTheAssetAndItsLibraryEntry)
{
    QTemporaryDir dir;
    Project project;
    project.assets = {assetAt(QStringLiteral("a"), touch(dir, QStringLiteral("Clip.MP4"))),
        assetAt(QStringLiteral("b"), touch(dir, QStringLiteral("noext"))),
        assetAt(QStringLiteral("c"), dir.filePath(QStringLiteral("gone.wav")))};
    project.assets[2].audioOnly = true;
    project.assets[2].hasAudio = true;
    // "b" has a full entry, "c" below has one with a name of the wrong type, and "a" has none, so
    // the three rows show stored values, a rejected value and plain defaults.
    project.library.insert(QStringLiteral("b"),
        QJsonObject{{QStringLiteral("name"), QString()}, {QStringLiteral("folder"), QStringLiteral("f1")},
            {QStringLiteral("lut"), QStringLiteral("/luts/x.cube")}, {QStringLiteral("imported"), 1700000000000.0}});
    project.library.insert(QStringLiteral("c"), QJsonObject{{QStringLiteral("name"), 5}});
    const QVariantList list
        = assetList(project, {{QStringLiteral("a"), dir.filePath(QStringLiteral("t.png"))}, {QStringLiteral("b"), {}}});
    ASSERT_EQ(list.size(), 3);

    const QVariantMap a = list.at(0).toMap();
    // Pins the number of keys in a row: adding or dropping a field means changing this count too.
    EXPECT_EQ(a.size(), 19);
    EXPECT_EQ(a.value(QStringLiteral("index")).toInt(), 0);
    EXPECT_EQ(a.value(QStringLiteral("id")).toString(), QStringLiteral("a"));
    EXPECT_EQ(a.value(QStringLiteral("source")).toUrl(), QUrl::fromLocalFile(project.assets[0].path));
    // Without a library entry the name falls back to the file name, in its original case, while
    // fileType below is the suffix in lower case.
    EXPECT_EQ(a.value(QStringLiteral("name")).toString(), QStringLiteral("Clip.MP4"));
    EXPECT_EQ(a.value(QStringLiteral("folder")).toString(), QString());
    EXPECT_EQ(a.value(QStringLiteral("lut")).toString(), QString());
    EXPECT_FALSE(a.value(QStringLiteral("missing")).toBool());
    // With no stored import time the row's index takes its place: 0 here and 2 for the third
    // asset.
    EXPECT_EQ(a.value(QStringLiteral("imported")).toDouble(), 0.0);
    EXPECT_EQ(a.value(QStringLiteral("fileType")).toString(), QStringLiteral("mp4"));
    EXPECT_EQ(a.value(QStringLiteral("duration")).toLongLong(), 2000);
    EXPECT_EQ(a.value(QStringLiteral("width")).toInt(), 640);
    EXPECT_EQ(a.value(QStringLiteral("height")).toInt(), 360);
    EXPECT_EQ(a.value(QStringLiteral("thumbnail")).toUrl(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("t.png"))));
    EXPECT_FALSE(a.value(QStringLiteral("added")).toBool());

    const QVariantMap b = list.at(1).toMap();
    EXPECT_EQ(b.value(QStringLiteral("name")).toString(), QString()) << "an empty library name stays empty";
    EXPECT_EQ(b.value(QStringLiteral("folder")).toString(), QStringLiteral("f1"));
    EXPECT_EQ(b.value(QStringLiteral("lut")).toString(), QStringLiteral("/luts/x.cube"));
    // The stored number is too large for a 32-bit integer, so it has to be read as a double.
    EXPECT_EQ(b.value(QStringLiteral("imported")).toDouble(), 1700000000000.0);
    EXPECT_EQ(b.value(QStringLiteral("fileType")).toString(), QString());
    // "b" is in the thumbnail map without a path and "c" is not in it; both rows end up with an
    // empty URL.
    EXPECT_TRUE(b.value(QStringLiteral("thumbnail")).toUrl().isEmpty());

    const QVariantMap c = list.at(2).toMap();
    // Only a string counts as a stored name. The number 5 is passed over in favour of the file
    // name, whereas the empty string of "b" is kept.
    EXPECT_EQ(c.value(QStringLiteral("name")).toString(), QStringLiteral("gone.wav")) << "a non-string name";
    EXPECT_TRUE(c.value(QStringLiteral("missing")).toBool());
    EXPECT_TRUE(c.value(QStringLiteral("audioOnly")).toBool());
    EXPECT_TRUE(c.value(QStringLiteral("thumbnail")).toUrl().isEmpty());
    EXPECT_EQ(c.value(QStringLiteral("imported")).toDouble(), 2.0);
}

// An asset counts as added when a clip or a music clip of the active timeline plays it, when it is
// named as the sourceAsset in such a clip's timing, or when the library entry of a played asset
// names it as effectSourceAsset.
TEST(AssetList, AddedFollowsTheActiveTimelineOnly)
{
    QTemporaryDir dir;
    Project project;
    for (const char* id : {"played", "speedSource", "effectOrigin", "music", "musicSource", "otherTimeline", "idle"})
        project.assets.append(assetAt(QString::fromLatin1(id), touch(dir, QString::fromLatin1(id) + ".mp4")));
    Clip clip = makeClip(QStringLiteral("played"), 0, 1000);
    clip.timing.insert(QStringLiteral("sourceAsset"), QStringLiteral("speedSource"));
    project.clips.append(clip);
    // This link takes two steps: the clip plays "played", and the library entry of "played" leads
    // on to "effectOrigin", which no clip mentions.
    project.library.insert(
        QStringLiteral("played"), QJsonObject{{QStringLiteral("effectSourceAsset"), QStringLiteral("effectOrigin")}});
    MusicClip music;
    music.id = newId();
    music.assetId = QStringLiteral("music");
    music.outMs = 1000;
    music.timing.insert(QStringLiteral("sourceAsset"), QStringLiteral("musicSource"));
    project.music.append(music);
    project.otherTimelines.append(QJsonObject{{QStringLiteral("clips"),
        QJsonArray{QJsonObject{{QStringLiteral("assetId"), QStringLiteral("otherTimeline")}}}}});

    const QVariantList list = assetList(project, {});
    // Keyed by id, so the checks below do not depend on the order of the rows.
    QMap<QString, bool> added;
    for (const QVariant& row : list)
        added.insert(
            row.toMap().value(QStringLiteral("id")).toString(), row.toMap().value(QStringLiteral("added")).toBool());
    EXPECT_TRUE(added.value(QStringLiteral("played")));
    EXPECT_TRUE(added.value(QStringLiteral("speedSource")));
    EXPECT_TRUE(added.value(QStringLiteral("effectOrigin")));
    EXPECT_TRUE(added.value(QStringLiteral("music")));
    EXPECT_TRUE(added.value(QStringLiteral("musicSource")));
    EXPECT_FALSE(added.value(QStringLiteral("otherTimeline")));
    EXPECT_FALSE(added.value(QStringLiteral("idle")));
}

TEST(AssetList, DeletedFileShowsAsMissingOnTheNextBuild)
{
    QTemporaryDir dir;
    Project project;
    project.assets.append(assetAt(QStringLiteral("a"), touch(dir, QStringLiteral("a.png"))));
    EXPECT_FALSE(assetList(project, {}).at(0).toMap().value(QStringLiteral("missing")).toBool());
    ASSERT_TRUE(QFile::remove(project.assets[0].path));
    // The project is the same as in the first call, so the change can only come from looking at
    // the disk again.
    EXPECT_TRUE(assetList(project, {}).at(0).toMap().value(QStringLiteral("missing")).toBool());
}

} // namespace
} // namespace tesk
