/*
 * Covers compound clips: library entries that stand for a whole timeline instead of a media file.
 * The tests check when an entry counts as virtual, where its content is read from, and how
 * migrateCompoundDrafts moves child drafts out of the timeline list. The content can live in two
 * places, the entry's compoundSnapshot or a separate draft timeline that the entry names by id.
 * Migration settles this by storing the draft as the snapshot, and it first returns to the parent
 * timeline if the draft was the active one.
 */
#include "RenderingTestSupport.h"
#include "model/Project.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::renderingtest;

namespace {

const QString kCompound = QStringLiteral("compound");

// Gives an empty object for a missing id or for an entry that is no object, so the callers need no
// check.
QJsonObject libraryEntry(const Project& project, const QString& id)
{
    return project.library.value(id).toObject();
}

TEST(CompoundClips, OnlyTheBooleanTrueMakesAnAssetVirtual)
{
    struct Case {
        const char* name;
        QJsonValue entry;
        bool isVirtual;
    };
    // Only a JSON boolean counts; neither the text "true" nor the number 1 is converted.
    const Case cases[] = {
        {"bool true", QJsonObject{{QStringLiteral("virtualCompound"), true}}, true},
        {"bool false", QJsonObject{{QStringLiteral("virtualCompound"), false}}, false},
        {"text true", QJsonObject{{QStringLiteral("virtualCompound"), QStringLiteral("true")}}, false},
        {"number one", QJsonObject{{QStringLiteral("virtualCompound"), 1}}, false},
        {"flag missing", QJsonObject{{QStringLiteral("name"), QStringLiteral("x")}}, false},
        {"entry not an object", QJsonValue(true), false},
    };
    for (const Case& c : cases) {
        Project project = mediaProject();
        project.library.insert(kCompound, c.entry);
        EXPECT_EQ(project.virtualAsset(kCompound), c.isVirtual) << c.name;
    }
    EXPECT_FALSE(mediaProject().virtualAsset(QStringLiteral("nothing")));
}

TEST(CompoundClips, OnlyMainClipsCountAsUsingVirtualAssets)
{
    Project project = mediaProject();
    const Project content = timelineOf(project, QStringLiteral("draft"), {clipOn(QStringLiteral("x"), 0, 0, 0, 1000)});
    addCompound(project, kCompound, content);
    // The compound is in the library, but no clip uses it yet.
    EXPECT_FALSE(project.hasVirtualAssets());

    // Music that refers to the compound does not count either; only the main clips are looked at.
    project.music = {musicOn(QStringLiteral("m"), 0, 0, 0, 1000, kCompound)};
    EXPECT_FALSE(project.hasVirtualAssets());

    project.clips = {clipOn(QStringLiteral("c"), 0, 0, 0, 1000, kCompound)};
    EXPECT_TRUE(project.hasVirtualAssets());
}

TEST(CompoundClips, StatePrefersTheSnapshotThenTheChildDraft)
{
    Project project = mediaProject();
    const Project content = timelineOf(project, QStringLiteral("draft"), {clipOn(QStringLiteral("x"), 0, 0, 0, 1000)});
    addCompound(project, kCompound, content);
    const QJsonObject stored = libraryEntry(project, kCompound).value(QStringLiteral("compoundSnapshot")).toObject();

    // Same timeline id as the stored content but a different clip and length, so the result shows
    // which of the two sources was read.
    const Project draftTimeline
        = timelineOf(project, QStringLiteral("draft"), {clipOn(QStringLiteral("y"), 0, 0, 0, 2000)});
    const QJsonObject draft = draftTimeline.captureTimeline();
    project.otherTimelines = {draft};
    EXPECT_EQ(project.compoundState(kCompound), stored);

    QJsonObject entry = libraryEntry(project, kCompound);
    // An empty snapshot counts as none, which brings the draft into play. The entry is a copy and
    // has to be put back into the library to take effect.
    entry.insert(QStringLiteral("compoundSnapshot"), QJsonObject());
    project.library.insert(kCompound, entry);
    EXPECT_EQ(project.compoundState(kCompound), draft);

    // The draft is matched by JSON value: a number never equals the text id.
    entry.insert(QStringLiteral("compoundTimeline"), 7);
    project.library.insert(kCompound, entry);
    EXPECT_TRUE(project.compoundState(kCompound).isEmpty());

    EXPECT_TRUE(project.compoundState(QStringLiteral("no-entry")).isEmpty());
}

// A project saved while the compound's child draft was the active timeline:
// the parent "main" waits in otherTimelines.
Project savedInsideDraft()
{
    Project project = mediaProject();
    Project parent
        = timelineOf(project, QStringLiteral("main"), {clipOn(QStringLiteral("c"), 0, 0, 0, 1000, kCompound)});
    Project draft = timelineOf(project, QStringLiteral("draft"), {clipOn(QStringLiteral("x"), 0, 0, 0, 1500)});
    draft.timelineName = QStringLiteral("复合片段");
    addCompound(project, kCompound, draft);
    // Stale content: the open draft is the truth.
    QJsonObject entry = libraryEntry(project, kCompound);
    entry.insert(QStringLiteral("compoundSnapshot"), QJsonObject());
    project.library.insert(kCompound, entry);
    // Copied only after the snapshot was emptied, so that parent and draft agree on the library.
    parent.assets = project.assets;
    parent.library = project.library;

    // The saved project starts as the draft, so the draft's id and clips are the active ones.
    Project saved = draft;
    saved.assets = project.assets;
    saved.library = project.library;
    saved.otherTimelines = {parent.captureTimeline()};
    return saved;
}

TEST(CompoundClips, MigrationReopensTheParentOfAnOpenDraft)
{
    Project project = savedInsideDraft();
    // Captured before migration, since afterwards the active timeline is the parent and this
    // content is found only in the snapshot.
    const QJsonObject draftCapture = project.captureTimeline();
    project.primaryTrackAudio = true;

    project.migrateCompoundDrafts();

    EXPECT_EQ(project.timelineId, QStringLiteral("main"));
    // The parent has become the active timeline, so it must not also stay in the list.
    EXPECT_TRUE(project.otherTimelines.isEmpty());
    ASSERT_EQ(project.clips.size(), 1);
    EXPECT_EQ(project.clips.at(0).id, QStringLiteral("c"));
    EXPECT_EQ(libraryEntry(project, kCompound).value(QStringLiteral("compoundSnapshot")).toObject(), draftCapture);
    EXPECT_FALSE(project.primaryTrackAudio);
}

TEST(CompoundClips, MigrationKeepsAParentThatDoesNotRestore)
{
    Project project = savedInsideDraft();
    QJsonObject parent = project.otherTimelines.at(0);
    // A version that cannot be restored makes switching to the parent fail.
    parent.insert(QStringLiteral("version"), 9);
    project.otherTimelines = {parent};

    project.migrateCompoundDrafts();

    // The draft stays active and the parent is still there to be opened.
    EXPECT_EQ(project.timelineId, QStringLiteral("draft"));
    ASSERT_EQ(project.otherTimelines.size(), 1);
    EXPECT_EQ(project.otherTimelines.at(0), parent);
}

TEST(CompoundClips, MigrationFoldsAStoredDraftIntoItsAsset)
{
    Project project = mediaProject();
    // Registers the compound with an empty timeline, so its snapshot is out of date compared with
    // the draft below.
    addCompound(project, kCompound, timelineOf(project, QStringLiteral("draft"), {}));
    project.clips = {clipOn(QStringLiteral("c"), 0, 0, 0, 1000, kCompound)};
    const QJsonObject draft
        = timelineOf(project, QStringLiteral("draft"), {clipOn(QStringLiteral("x"), 0, 0, 0, 2500)}).captureTimeline();
    const QJsonObject unrelated
        = timelineOf(project, QStringLiteral("other"), {clipOn(QStringLiteral("y"), 0, 0, 0, 500)}).captureTimeline();
    // The draft comes second, so the right timeline must be found by its id and not by its
    // position.
    project.otherTimelines = {unrelated, draft};

    project.migrateCompoundDrafts();

    EXPECT_EQ(project.timelineId, QStringLiteral("main"));
    ASSERT_EQ(project.otherTimelines.size(), 1);
    EXPECT_EQ(project.otherTimelines.at(0), unrelated);
    EXPECT_EQ(libraryEntry(project, kCompound).value(QStringLiteral("compoundSnapshot")).toObject(), draft);
    // The draft is gone from the list, so the content now comes from the snapshot.
    EXPECT_EQ(project.compoundState(kCompound), draft);
}

TEST(CompoundClips, MigrationWithoutDraftsOnlyClearsTheAudioPrimary)
{
    Project project = mediaProject();
    project.clips = {clipOn(QStringLiteral("a"), 0, 0, 0, 1000)};
    project.library.insert(QStringLiteral("a"), QJsonObject{{QStringLiteral("name"), QStringLiteral("素材")}});
    project.otherTimelines
        = {timelineOf(project, QStringLiteral("other"), {clipOn(QStringLiteral("y"), 0, 0, 0, 500)}).captureTimeline()};
    project.primaryTrackAudio = true;
    // Copied after primaryTrackAudio was set. The equality below still holds once migration has
    // cleared the flag, so comparing projects does not take it into account, and it needs its own
    // check.
    const Project before = project;

    project.migrateCompoundDrafts();

    EXPECT_TRUE(project == before);
    // Library and timelines are compared separately, so the test does not depend on what the
    // project comparison covers.
    EXPECT_EQ(project.library, before.library);
    EXPECT_EQ(project.otherTimelines, before.otherTimelines);
    EXPECT_FALSE(project.primaryTrackAudio);
}

} // namespace
