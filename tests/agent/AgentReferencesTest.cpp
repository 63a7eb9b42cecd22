/*
 * Exercises the references a user attaches to an agent request and the search that offers things
 * to mention. Files go in through addReference, while editor items and resources go in through
 * mention, which also emits the token to insert. Both fill one list, which the tests read through
 * referenceList and entry. The search draws on lists set on the fake host and on catalogue and
 * import files in the cache. Host lists that change after a search have to be announced, and the
 * stored files are written before the agent is built.
 */
#include "agent/AgentReferences.h"
#include "agent/EditorAgent.h"

#include "SessionAgent.h"
#include "TestFiles.h"
#include "app/Preferences.h"
#include "services/resources/UserImports.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

using namespace tesk;
using test::row;

namespace {

// Takes one key from each row in order. A row without the key gives an empty string, so positions
// in the result still match positions in the rows.
QStringList field(const QVariantList& rows, const char* key)
{
    QStringList values;
    for (const QVariant& value : rows)
        values.append(value.toMap().value(QLatin1String(key)).toString());
    return values;
}

} // namespace

TEST(AgentReferences, AFileAttachedTwiceIsListedOnceAndSavedWithTheSession)
{
    test::SessionAgent f;
    ASSERT_FALSE(f.agent->sessionDirectory().isEmpty());
    const QUrl url = f.file(QStringLiteral("notes.txt"), "hello");
    // The spy is made after the file is written and before the first attach, so its count covers
    // just the attaching.
    QSignalSpy changed(f.agent.get(), &EditorAgent::changed);
    EXPECT_TRUE(f.agent->addReference(url));
    EXPECT_EQ(changed.count(), 1);
    // Attaching a known file again still answers true, because the file is in the list, but it
    // emits no second change: the count stays at 1.
    EXPECT_TRUE(f.agent->addReference(url));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(f.agent->referenceList().size(), 1);
    EXPECT_EQ(f.entry(0).value("name").toString(), QStringLiteral("notes.txt"));
    EXPECT_EQ(f.entry(0).value("path").toString(), url.toLocalFile());
    // The size is in bytes: "hello" is 5.
    EXPECT_EQ(f.entry(0).value("size").toLongLong(), 5);
    // No save is called for here, so the session file has to be on disk by the time addReference
    // returns.
    const QByteArray stored = test::readFile(QDir(f.agent->sessionDirectory()).filePath("session.json"));
    EXPECT_TRUE(stored.contains("notes.txt")) << stored.toStdString();

    // With one entry the only valid index is 0. Both 1 and -1 lie outside the list and must leave
    // it as it is.
    f.agent->removeReference(1);
    f.agent->removeReference(-1);
    EXPECT_EQ(f.agent->referenceList().size(), 1);
    f.agent->removeReference(0);
    EXPECT_TRUE(f.agent->referenceList().isEmpty());
}

TEST(AgentReferences, FoldersMissingFilesAndOtherUrlsAreRefused)
{
    test::SessionAgent f;
    // The folder is really created, so its refusal comes from being a folder and not from a
    // missing path.
    QDir().mkpath(f.dir.filePath(QStringLiteral("folder")));
    EXPECT_FALSE(f.agent->addReference(QUrl::fromLocalFile(f.dir.filePath(QStringLiteral("folder")))));
    EXPECT_FALSE(f.agent->addReference(QUrl::fromLocalFile(f.dir.filePath(QStringLiteral("missing.txt")))));
    EXPECT_FALSE(f.agent->addReference(QUrl(QStringLiteral("https://example.com/notes.txt"))));
    EXPECT_FALSE(f.agent->addReference(QUrl()));
    EXPECT_TRUE(f.agent->referenceList().isEmpty());
}

TEST(AgentReferences, TwentyEntriesEndAttachingWhileMentionsGoOnToFifty)
{
    test::SessionAgent f;
    // The ids differ, so the tokens differ too and no two mentions merge into one entry. That
    // brings the list to exactly 20.
    for (int i = 0; i < 20; ++i)
        f.agent->mention(QStringLiteral("clip"), QStringLiteral("c%1").arg(i), QStringLiteral("Clip"));
    ASSERT_EQ(f.agent->referenceList().size(), 20);
    EXPECT_FALSE(f.agent->addReference(f.file(QStringLiteral("late.txt"))));
    // These are 40 more mentions on top of 20 entries. The first 30 bring the list to 50 and the
    // last 10 add nothing.
    for (int i = 20; i < 60; ++i)
        f.agent->mention(QStringLiteral("asset"), QStringLiteral("a%1").arg(i), QStringLiteral("Asset"));
    EXPECT_EQ(f.agent->referenceList().size(), 50);
}

TEST(AgentReferences, TokensShowTheFirstTwelveCharactersOfTheId)
{
    test::SessionAgent f;
    QSignalSpy requested(f.agent.get(), &EditorAgent::mentionRequested);
    // Set before the mention, since the clip's entry records the timeline that is open when it is
    // made.
    f.host.timelineId = QStringLiteral("tl-7");
    f.agent->mention(QStringLiteral("clip"), QStringLiteral("abcdefgh"), QStringLiteral("Intro"));
    f.agent->mention(
        QStringLiteral("resource"), QStringLiteral("0123456789ab-cdef-0123-4567-89abcdef0123"), QStringLiteral("Rain"));
    ASSERT_EQ(f.agent->referenceList().size(), 2);
    // An id of 8 characters is shorter than the limit and stands whole in the token.
    EXPECT_EQ(f.entry(0).value("token").toString(), QStringLiteral("@Intro [abcdefgh]"));
    EXPECT_EQ(f.entry(0).value("timelineId").toString(), QStringLiteral("tl-7"));
    EXPECT_EQ(f.entry(0).value("kind").toString(), QStringLiteral("clip"));
    EXPECT_EQ(f.entry(1).value("token").toString(), QStringLiteral("@Rain [0123456789ab]"));
    // Just the token is shortened. The entry keeps the full id, so the resource can still be found
    // by it.
    EXPECT_EQ(f.entry(1).value("id").toString(), QStringLiteral("0123456789ab-cdef-0123-4567-89abcdef0123"));
    ASSERT_EQ(requested.count(), 2);
    EXPECT_EQ(requested.at(1).at(0).toString(), QStringLiteral("@Rain [0123456789ab]"));
}

TEST(AgentReferences, OneTokenIsOneEntryAndEveryMentionAsksForItsToken)
{
    test::SessionAgent f;
    QSignalSpy requested(f.agent.get(), &EditorAgent::mentionRequested);
    f.agent->mention(QStringLiteral("asset"), QStringLiteral("aaaabbbbcccc-1"), QStringLiteral("Beach"));
    // This id differs from the one before it after the twelfth character, so both give "@Beach
    // [aaaabbbbcccc]". Entries are told apart by token, so the second and third calls add none,
    // yet each call still emits its request: 1 entry, 3 requests.
    f.agent->mention(QStringLiteral("asset"), QStringLiteral("aaaabbbbcccc-2"), QStringLiteral("Beach"));
    f.agent->mention(QStringLiteral("asset"), QStringLiteral("aaaabbbbcccc-1"), QStringLiteral("Beach"));
    EXPECT_EQ(f.agent->referenceList().size(), 1);
    ASSERT_EQ(requested.count(), 3);
    for (const QList<QVariant>& call : requested)
        EXPECT_EQ(call.at(0).toString(), QStringLiteral("@Beach [aaaabbbbcccc]"));

    // Unknown kinds, empty ids or labels are ignored without a request.
    f.agent->mention(QStringLiteral("Clip"), QStringLiteral("x"), QStringLiteral("X"));
    f.agent->mention(QStringLiteral("clip"), QString(), QStringLiteral("X"));
    f.agent->mention(QStringLiteral("clip"), QStringLiteral("x"), QString());
    // The kind is compared with its case, so "Clip" counts as unknown. None of the three calls
    // changes the earlier counts of 1 entry and 3 requests.
    EXPECT_EQ(f.agent->referenceList().size(), 1);
    EXPECT_EQ(requested.count(), 3);
}

TEST(AgentReferences, CandidatesComeInSourceOrderUpToThirtyTwo)
{
    test::SessionAgent f;
    // The sources before the adjustment presets offer 10 video clips, 1 music clip, 1 text, 1
    // named asset, 1 LUT and 1 text preset, 15 in all. That leaves 17 of the 32 places for the 30
    // presets, so j0 to j16 get in.
    for (int i = 0; i < 10; ++i)
        f.host.clips.append(row(QStringLiteral("v%1").arg(i), QStringLiteral("Video %1").arg(i)));
    f.host.musicClips = {row(QStringLiteral("m1"), QStringLiteral("Song"))};
    TextClip text;
    text.id = QStringLiteral("t1");
    text.text = QString(100, QLatin1Char('w'));
    f.host.texts = {text};
    // A row without a name is never offered.
    f.host.assets = {row(QStringLiteral("a0"), QString()), row(QStringLiteral("a1"), QStringLiteral("Beach"))};
    f.host.luts = {row(QStringLiteral("l1"), QStringLiteral("Warm"))};
    f.host.textPresets = {row(QStringLiteral("p1"), QStringLiteral("Title"))};
    for (int i = 0; i < 30; ++i)
        f.host.adjustmentPresets.append(row(QStringLiteral("j%1").arg(i), QStringLiteral("Grade %1").arg(i)));

    const QVariantList all = f.agent->mentionCandidates(QString());
    ASSERT_EQ(all.size(), 32);
    const QStringList ids = field(all, "id");
    EXPECT_EQ(ids.mid(0, 17),
        (QStringList{
            "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9", "m1", "t1", "a1", "l1", "p1", "j0", "j1"}));
    // The seven rows from index 9 are v9, m1, t1, a1, l1, p1 and j0. Video, music and text rows
    // all have the kind "clip", while LUTs and presets of both sorts are "import".
    EXPECT_EQ(
        field(all, "kind").mid(9, 7), (QStringList{"clip", "clip", "clip", "asset", "import", "import", "import"}));
    // Index 11 is the text clip. Its name is its text of 100 letters cut to 80, so a long text
    // can't fill the list.
    EXPECT_EQ(all.at(11).toMap().value("name").toString(), QString(80, QLatin1Char('w')));
    EXPECT_EQ(ids.constLast(), QStringLiteral("j16"));
}

TEST(AgentReferences, AQueryMatchesNamesOrElseIdsInAnyCase)
{
    test::SessionAgent f;
    // The first clip matches by its id alone and the second by its name alone. They come back in
    // the order of the host's list, so a match in the name isn't moved ahead of one in the id.
    f.host.clips = {row(QStringLiteral("Clip-XY7"), QStringLiteral("Opening")),
        row(QStringLiteral("c2"), QStringLiteral("Harbour xy7 at dusk"))};
    f.host.assets = {row(QStringLiteral("a1"), QStringLiteral("Beach"))};
    const QVariantList found = f.agent->mentionCandidates(QStringLiteral("xY7"));
    EXPECT_EQ(field(found, "id"), (QStringList{"Clip-XY7", "c2"}));
    EXPECT_TRUE(f.agent->mentionCandidates(QStringLiteral("nothing like it")).isEmpty());
}

TEST(AgentReferences, TheSearchReadsTheEditorsListsAgainAfterEachAnnouncedChange)
{
    test::SessionAgent f;
    f.host.clips = {row(QStringLiteral("c1"), QStringLiteral("Harbour"))};
    // This first search reads the host's lists before they change. The rounds below would fail if
    // its reading were kept after an announcement.
    EXPECT_EQ(field(f.agent->mentionCandidates(QStringLiteral("HARB")), "id"), (QStringList{"c1"}));
    // Letters beyond ASCII are compared in any case too.
    EXPECT_TRUE(f.agent->mentionCandidates(QStringLiteral("ärger")).isEmpty());

    // Either announcement alone has to make the next search read the lists again, so each gets a
    // round of its own.
    const std::function<void(EditorAgent&)> announcements[] = {
        [](EditorAgent& agent) { agent.editorChanged(); },
        [](EditorAgent& agent) { agent.mentionSourcesChanged(); },
    };
    int round = 0;
    for (const auto& announce : announcements) {
        // The id changes with the round, t1 and then t2. Rows kept from the first round would
        // therefore show up as a wrong id in the second.
        const QString id = QStringLiteral("t%1").arg(++round);
        TextClip text;
        text.id = id;
        text.text = QStringLiteral("Großer ÄRGER im Hafen");
        f.host.texts = {text};
        // The announcement comes after the host's list is replaced, so the next search finds the
        // new text.
        announce(*f.agent);
        EXPECT_EQ(field(f.agent->mentionCandidates(QStringLiteral("ärger")), "id"), (QStringList{id})) << round;
        // The clip list wasn't touched, and its row must still be found after the reading is
        // renewed.
        EXPECT_EQ(field(f.agent->mentionCandidates(QStringLiteral("harb")), "id"), (QStringList{"c1"})) << round;
    }
}

TEST(AgentReferences, OnlineImportsAndCatalogueEntriesFollowKindByKind)
{
    // Stored before the client is made: one audio import and one catalogue item of each of two kinds.
    const QString cache = Preferences::cacheRoot() + QStringLiteral("/Resources");
    // Builds a catalogue item whose title is given under "zh" alone. The searches below still find
    // it by that title.
    const auto item = [](const char* id, const char* kind, const char* title) {
        return QJsonObject{{"id", id}, {"kind", kind}, {"version", "1.0"}, {"name", QJsonObject{{"zh", title}}}};
    };
    test::writeFile(cache + QStringLiteral("/catalog.json"),
        QJsonDocument(
            QJsonObject{{"revision", 1},
                {"items",
                    QJsonArray{item("r-sticker", "sticker", "Rain sticker"), item("r-video", "video", "Rain video")}}})
            .toJson(QJsonDocument::Compact));
    test::writeFile(resources::importsFile(resources::dataRoot()),
        QJsonDocument(QJsonArray{QJsonObject{{"id", "i-audio"}, {"kind", "audio"}, {"name", "Rain loop"}}})
            .toJson(QJsonDocument::Compact));

    // The agent is built after both files are written, so the catalogue and the imports are there
    // for it to load.
    test::SessionAgent f;
    f.host.clips = {row(QStringLiteral("c1"), QStringLiteral("Rain on glass"))};
    const QVariantList found = f.agent->mentionCandidates(QStringLiteral("rain"));
    // The catalogue file lists the sticker before the video, yet the video comes first here and
    // the imported audio stands between them. The order follows the kinds, not the file, and an
    // import takes its place within its own kind.
    EXPECT_EQ(field(found, "id"), (QStringList{"c1", "r-video", "i-audio", "r-sticker"}));
    EXPECT_EQ(field(found, "kind"), (QStringList{"clip", "resource", "import", "resource"}));

    // Once the result is all but full the online part ends after the kind that fills it; the
    // editor's lists are still read whole.
    for (int i = 0; i < 30; ++i)
        f.host.assets.append(row(QStringLiteral("a%1").arg(i), QStringLiteral("Rain %1").arg(i)));
    // The assets were added after a search had already read the host's lists, so the change has to
    // be announced before the next one.
    f.agent->mentionSourcesChanged();
    const QStringList full = field(f.agent->mentionCandidates(QStringLiteral("rain")), "id");
    // One clip and 30 assets make 31 matches. The video takes place 32, which leaves none for the
    // audio import or the sticker.
    ASSERT_EQ(full.size(), 32);
    EXPECT_EQ(full.constLast(), QStringLiteral("r-video"));
    EXPECT_FALSE(full.contains(QStringLiteral("i-audio")));
}
