/*
 * Runs the editor's clip-effect commands on a project built in memory and checks what each leaves
 * behind: the JSON stored on the owner, the applied rows, the selection, the signals and the undo
 * depth. Stored entries are read straight from the project and use media time, while the applied
 * rows come from the editor and describe the selected owner, so tests that read rows select the
 * owner first. Commands take clip-relative ranges, except for adding and placement, which take
 * timeline positions. A refused command returns false or an empty map and must leave the history
 * as it was.
 */
#include "../support/TestFiles.h"
#include "TimelineBuilder.h"
#include "app/Preferences.h"
#include "model/settings/ClipEffects.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace tesk {
namespace {

const QString kMain = QStringLiteral("main");
const QString kShort = QStringLiteral("short");
const QString kLong = QStringLiteral("long");
const QString kTitle = QStringLiteral("title");

// A main clip over the first 30 s; on lane 1 a 3 s clip and on lane 2 a 12 s clip showing media
// from 2 s, both from 10 s; a text clip on the second text lane from 10 s for 4 s.
Project effectsProject()
{
    Project project = Timeline()
                          .clip(kMain, 0, 0, 30000)
                          .clip(kShort, 1, 10000, 3000)
                          .clip(kLong, 2, 10000, 12000)
                          .text(QStringLiteral("other"), 0, 0, 1000)
                          .text(kTitle, 1, 10000, 4000)
                          .project;
    // Index 2 is the third clip added, kLong. The out point must stay 12000 ms after the in point
    // to match the clip's length on the timeline. The in point of 2000 makes media time and clip
    // time differ, so a missed conversion can't pass unnoticed.
    Clip& clip = project.clips[2];
    clip.inMs = 2000;
    clip.outMs = 14000;
    EXPECT_TRUE(project.valid());
    return project;
}

// Reads the stored entries, including those the clip's visible range hides. The result is empty
// for an unknown id as well as for an owner without effects, so a size of 0 alone doesn't prove
// that the owner exists.
QJsonArray effectsOf(const Project& project, const QString& id)
{
    for (const Clip& clip : project.clips) {
        if (clip.id == id)
            return clip.transform.visual.value(QStringLiteral("clipEffects")).toArray();
    }
    for (const TextClip& text : project.texts) {
        if (text.id == id)
            return text.transform.visual.value(QStringLiteral("clipEffects")).toArray();
    }
    return {};
}

// A project whose clip `id` already holds `count` effects, over media 2..3 s.
Project withEffects(Project project, const QString& id, int count)
{
    // The ids are "0" to count - 1. On kLong, whose media starts at 2000, each entry covers 0 to
    // 1000 in clip time. With a count of 0 the clip still gets the key, holding an empty array.
    QJsonArray effects;
    for (int i = 0; i < count; ++i)
        effects.append(QJsonObject{{"id", QString::number(i)}, {"type", 1}, {"start", 2000}, {"end", 3000}});
    for (Clip& clip : project.clips) {
        if (clip.id == id)
            clip.transform.visual.insert(QStringLiteral("clipEffects"), effects);
    }
    return project;
}

// Searches only what the editor currently lists. An empty map means that the entry is gone, is
// trimmed out of view, or belongs to an owner that isn't selected.
QVariantMap appliedEntry(const EditorController& editor, const QString& id)
{
    for (const QVariant& row : editor.appliedClipEffects()) {
        if (row.toMap().value("id").toString() == id)
            return row.toMap();
    }
    return {};
}

TEST(ClipEffectsCommand, TheCatalogueListsAnimationsBeforeEffectsWithTheirTypes)
{
    // Builds one catalogue item. The metadata key is left out when empty, which gives the items
    // without an effectType.
    const auto item = [](const char* id, const char* kind, const QJsonObject& metadata) {
        QJsonObject entry{{"id", id}, {"kind", kind}, {"version", "1"},
            {"name",
                QJsonObject{{"zh", QString::fromLatin1(id) + "-name"}, {"en", QString::fromLatin1(id) + "-name"}}}};
        if (!metadata.isEmpty())
            entry.insert("metadata", metadata);
        return entry;
    };
    // Built-in types (49 and below) and items without a type are the catalogue's own to leave out.
    const QJsonArray items{item("e1", "effect", {{"effectType", 60}}), item("a1", "animation", {{"effectType", 55}}),
        item("s1", "sticker", {}), item("e2", "effect", {{"effectType", 150}}), item("e3", "effect", {}),
        item("a2", "animation", {{"effectType", 120}})};
    // The file has to be on disk before the editor is created, so that the catalogue is there
    // whenever the editor reads it.
    test::writeFile(Preferences::cacheRoot() + "/Resources/catalog.json",
        QJsonDocument(QJsonObject{{"revision", 1}, {"etag", ""}, {"items", items}}).toJson(QJsonDocument::Compact));
    EditorFixture editor;
    const QVariantList rows = editor->clipEffectCatalog();
    ASSERT_EQ(rows.size(), 4);
    QStringList ids;
    for (const QVariant& row : rows)
        ids.append(row.toMap().value("id").toString());
    // Animations move ahead of effects, and within each kind the file's order stays: a1 comes
    // before a2 although e1 is first in the file. The sticker and e3, which has no type, are
    // dropped.
    EXPECT_EQ(ids, (QStringList{"a1", "a2", "e1", "e2"}));
    EXPECT_EQ(rows.at(0).toMap().value("type").toInt(), 55);
    EXPECT_EQ(rows.at(0).toMap().value("name"), rows.at(0).toMap().value("title"));
    EXPECT_EQ(rows.at(0).toMap().value("name").toString(), "a1-name");
    EXPECT_EQ(rows.at(1).toMap().value("type").toInt(), 120);
    EXPECT_EQ(rows.at(2).toMap().value("type").toInt(), 60);
    EXPECT_EQ(rows.at(3).toMap().value("name").toString(), "e2-name");
}

TEST(ClipEffectsCommand, ThePlacementAnswersForTheOwnerUnderTheDrop)
{
    Project project = effectsProject();
    // Lane 1 holds kShort, so only that owner is closed to edits.
    project.track(false, 1).locked = true;
    OpenedEditor editor(project);
    editor->seekTimeline(15000);

    // The arguments are owner, position, snap distance and type. With no position the playhead at
    // 15000 is used, which lies inside kLong's 10000 to 22000 and leaves room for the full 5000. A
    // type of -1 still gets a placement here, though adding an effect of that type is refused.
    const QVariantMap placed = editor->clipEffectPlacement(kLong, -1, 0, -1);
    EXPECT_EQ(placed,
        (QVariantMap{{"valid", true}, {"start", qint64(15000)}, {"length", qint64(5000)}, {"lane", 2},
            {"previewLane", 2}, {"audio", false}, {"text", false}, {"clipId", kLong}, {"snapped", false}}));

    const QVariantMap text = editor->clipEffectPlacement(kTitle, 13500, 600, 3);
    EXPECT_EQ(text.value("lane").toInt(), -101) << "text lanes count down from -100";
    EXPECT_TRUE(text.value("text").toBool());
    EXPECT_EQ(text.value("start").toLongLong(), 13500) << "the playhead lies past the text clip";
    // The text clip ends at 14000, so 500 ms are left after 13500.
    EXPECT_EQ(text.value("length").toLongLong(), 500);

    EXPECT_TRUE(editor->clipEffectPlacement(kShort, 11000, 0, 3).isEmpty()) << "its lane is locked";
    EXPECT_TRUE(editor->clipEffectPlacement(QStringLiteral("nobody"), 11000, 0, 3).isEmpty());
    // Adding refuses the same locked owner that the placement query answers with an empty map.
    EXPECT_FALSE(editor->addClipEffect(3, kShort, 11000));
}

TEST(ClipEffectsCommand, AddingStoresMediaTimeSelectsTheOwnerAndTheNewEntry)
{
    OpenedEditor editor(effectsProject());
    // Starting with another clip selected makes the later selection check meaningful: the command
    // itself must move the selection to kLong.
    editor->selectIndices({0}, {}, {});
    // Created after the selection call, so the counts below cover the add alone.
    SignalRecorder spy(editor.editor.get());

    ASSERT_TRUE(editor->addClipEffect(3, kLong, 10000));
    const QJsonArray effects = effectsOf(editor.current(), kLong);
    ASSERT_EQ(effects.size(), 1);
    const QJsonObject entry = effects.at(0).toObject();
    // The effect starts at the clip's own start, so 10000 - 10000 + 2000 = 2000, and 5000 more
    // gives the end.
    EXPECT_EQ(entry.value("start").toInteger(), 2000) << "media time of the clip's source";
    EXPECT_EQ(entry.value("end").toInteger(), 7000);
    EXPECT_EQ(entry.value("name").toString(), clipEffectCatalog().at(3).toObject().value("name").toString());
    EXPECT_EQ(entry.keys(), (QStringList{"end", "id", "name", "start", "type"}));
    EXPECT_EQ(editor->selectedEffectId(), entry.value("id").toString());
    EXPECT_EQ(editor->selectedClipVariants(), (QVariantList{2})) << "the named owner alone";
    EXPECT_EQ(spy.count("changed"), 1);
    EXPECT_GE(spy.count("clipEffectsChanged"), 1);
    EXPECT_EQ(editor.undoDepth(), 1);

    // The same entry read through the editor is relative to the clip, so the media offset of 2000
    // is gone again. The length in the row is the clip's, not the effect's.
    const QVariantMap applied = appliedEntry(*editor, entry.value("id").toString());
    EXPECT_EQ(applied.value("start").toLongLong(), 0);
    EXPECT_EQ(applied.value("end").toLongLong(), 5000);
    EXPECT_EQ(applied.value("length").toLongLong(), 12000);
    EXPECT_EQ(applied.value("clipId").toString(), kLong);

    ASSERT_TRUE(editor->addClipEffect(120, kTitle, -1));
    const QJsonArray titleEffects = effectsOf(editor.current(), kTitle);
    ASSERT_EQ(titleEffects.size(), 1);
    EXPECT_EQ(titleEffects.at(0).toObject().value("name").toString(), "120");
    // A text clip has no media in point to add, so its stored time equals the clip-relative time.
    EXPECT_EQ(titleEffects.at(0).toObject().value("start").toInteger(), 0) << "offset from the text clip's start";
    EXPECT_EQ(editor->selectedTextIdList(), (QStringList{kTitle}));
    EXPECT_EQ(editor->appliedClipEffects().size(), 1) << "the selected text clip's list";
}

TEST(ClipEffectsCommand, AddingToTheSelectionIsOneStepOrNothing)
{
    // An owner holds at most 64 effects. longHolds fills kLong beforehand, so 63 leaves room for
    // one more and 64 leaves none.
    struct Case {
        const char* name;
        int type;
        int longHolds;
        bool added;
    } const cases[] = {
        {"both owners get an entry", 60, 0, true},
        {"type 274 is no type", 274, 0, false},
        {"type -1 is no type", -1, 0, false},
        {"an owner one short of full", 60, 63, true},
        {"one owner full: neither gets one", 60, 64, false},
    };
    for (const Case& c : cases) {
        OpenedEditor editor(withEffects(effectsProject(), kLong, c.longHolds));
        // Selects kMain, kLong and the text clip. kMain and kTitle have room in every row, so a
        // refusal caused by kLong shows that all owners are checked before any is written.
        editor->selectIndices({0, 2}, {}, {kTitle});
        // A full copy of the project lets the refused rows prove that nothing changed, not just
        // the effect lists.
        const Project before = editor.current();
        EXPECT_EQ(editor->addClipEffect(c.type), c.added) << c.name;
        if (!c.added) {
            EXPECT_TRUE(editor.current() == before) << c.name;
            EXPECT_EQ(editor.undoDepth(), 0) << c.name;
            continue;
        }
        EXPECT_EQ(effectsOf(editor.current(), kMain).size(), 1) << c.name;
        EXPECT_EQ(effectsOf(editor.current(), kLong).size(), c.longHolds + 1) << c.name;
        EXPECT_EQ(effectsOf(editor.current(), kTitle).size(), 1) << c.name;
        // Three entries were added but only one can be the selected effect; the text clip comes
        // after the clips, so its entry wins.
        EXPECT_EQ(
            editor->selectedEffectId(), effectsOf(editor.current(), kTitle).last().toObject().value("id").toString())
            << "the last owner's entry: " << c.name;
        EXPECT_EQ(editor->selectedClipVariants(), (QVariantList{0, 2})) << "the selection stays: " << c.name;
        EXPECT_EQ(editor.undoDepth(), 1) << c.name;
    }
    // The limit also holds when the owner is named, not only when it comes from the selection.
    OpenedEditor editor(withEffects(effectsProject(), kLong, 64));
    EXPECT_FALSE(editor->addClipEffect(3, kLong, 10000)) << "a 65th entry";
    editor->selectIndices({}, {}, {});
    EXPECT_FALSE(editor->addClipEffect(3)) << "no owner";
}

TEST(ClipEffectsCommand, RangeEditsKeepOneFrameAtTheCanvasRate)
{
    for (const double rate : {30.0, 24.0}) {
        Project project = withEffects(effectsProject(), kLong, 1);
        project.canvasFrameRate = rate;
        OpenedEditor editor(project);
        // One frame in whole milliseconds: 1000 / 30 is 33.3 and gives 33, 1000 / 24 is 41.7 and
        // gives 42.
        const qint64 frame = rate == 30.0 ? 33 : 42;
        // One millisecond below a frame is refused, and the next line accepts exactly one frame,
        // which pins the border for both rates.
        EXPECT_FALSE(editor->editClipEffect(kLong, "0", 100, 100 + frame - 1)) << rate;
        ASSERT_TRUE(editor->editClipEffect(kLong, "0", 100, 100 + frame)) << rate;
        const QJsonObject entry = effectsOf(editor.current(), kLong).at(0).toObject();
        EXPECT_EQ(entry.value("start").toInteger(), 2100) << "stored in media time";
        // The first accepted edit saved the range that withEffects stored, 2000 to 3000, in media
        // time.
        EXPECT_EQ(entry.value("initialStart").toInteger(), 2000);
        EXPECT_EQ(entry.value("initialEnd").toInteger(), 3000);
        EXPECT_FALSE(editor->editClipEffect(kLong, "0", -1, 1000));
        EXPECT_FALSE(editor->editClipEffect(kLong, "0", 11000, 12001)) << "past the clip's end";
        // The end may equal the clip's length of 12000, the last value that fits.
        EXPECT_TRUE(editor->editClipEffect(kLong, "0", 11000, 12000));
        EXPECT_FALSE(editor->editClipEffect(kLong, "none", 0, 1000));
        // Two edits were accepted; the four refused ones recorded nothing.
        EXPECT_EQ(editor.undoDepth(), 2) << rate;
    }
}

TEST(ClipEffectsCommand, TheRangeIsMarkedModifiedUntilItIsEditedBack)
{
    Project project = effectsProject();
    // Media 3000 to 4000 is 1000 to 2000 in clip time, the range that the first edit below
    // repeats.
    project.clips[2].transform.visual.insert(QStringLiteral("clipEffects"),
        QJsonArray{QJsonObject{{"id", "e"}, {"type", 3}, {"start", 3000}, {"end", 4000}}});
    OpenedEditor editor(project);
    editor->selectIndices({2}, {}, {});
    // Reads the flag from the applied row, which depends on the selection made just above. It asks
    // the editor afresh on each call.
    const auto modified = [&] { return appliedEntry(*editor, "e").value("rangeModified").toBool(); };
    ASSERT_TRUE(editor->editClipEffect(kLong, "e", 1000, 2000)) << "the same range";
    EXPECT_FALSE(modified());
    ASSERT_TRUE(editor->editClipEffect(kLong, "e", 1500, 2500));
    EXPECT_TRUE(modified());
    ASSERT_TRUE(editor->editClipEffect(kLong, "e", 1000, 2000));
    EXPECT_FALSE(modified());
    EXPECT_EQ(editor.undoDepth(), 3) << "every accepted edit is a step";
}

TEST(ClipEffectsCommand, AnEffectTrimmedOutOfViewComesBackWithTheUndo)
{
    Project project = effectsProject();
    project.clips[2].transform.visual.insert(QStringLiteral("clipEffects"),
        QJsonArray{QJsonObject{{"id", "e"}, {"type", 3}, {"start", 2000}, {"end", 3000}}});
    OpenedEditor editor(project);
    editor->selectIndices({2}, {}, {});
    ASSERT_EQ(editor->appliedClipEffects().size(), 1);
    // 11500 is 1500 ms into the clip, so the visible media now starts at 2000 + 1500 = 3500. The
    // entry ends at 3000 and falls wholly before it.
    ASSERT_TRUE(editor->trimClip(kLong, false, true, 11500));
    // Selecting again makes the list describe this clip whatever the trim did to the selection;
    // the same is done after the undo.
    editor->selectIndices({2}, {}, {});
    EXPECT_TRUE(editor->appliedClipEffects().isEmpty());
    EXPECT_EQ(effectsOf(editor.current(), kLong).size(), 1) << "the entry stays";
    editor->undo();
    editor->selectIndices({2}, {}, {});
    // With the in point back at 2000, the stored end of 3000 reads as 1000.
    EXPECT_EQ(appliedEntry(*editor, "e").value("end").toLongLong(), 1000);
}

TEST(ClipEffectsCommand, ADragOnTheStripIsOneStepAndOneChange)
{
    OpenedEditor editor(withEffects(effectsProject(), kLong, 1));
    SignalRecorder spy(editor.editor.get());
    // Edits between begin and end form one gesture: the project changes at each step, but a single
    // undo point covers them all.
    editor->beginClipTransform();
    // Five edits, with starts at 100, 200, 300, 400 and 500; the last is stored as 2000 + 500 =
    // 2500.
    for (qint64 start = 100; start <= 500; start += 100)
        ASSERT_TRUE(editor->editClipEffect(kLong, "0", start, start + 1000));
    EXPECT_EQ(spy.count("changed"), 0) << "held back until the drag ends";
    EXPECT_EQ(spy.count("historyChanged"), 1) << "announced by the step that recorded the undo point";
    EXPECT_EQ(spy.count("clipEffectsChanged"), 5) << "the strip follows every step";
    editor->endClipTransform();
    EXPECT_EQ(spy.count("changed"), 1);
    EXPECT_EQ(effectsOf(editor.current(), kLong).at(0).toObject().value("start").toInteger(), 2500);
    EXPECT_EQ(editor.undoDepth(), 1);
    editor->undo();
    // One undo goes back to the range before the first step, not to the fourth step's 2400.
    EXPECT_EQ(effectsOf(editor.current(), kLong).at(0).toObject().value("start").toInteger(), 2000);
}

TEST(ClipEffectsCommand, SwitchingRecordsAStepOnlyWhenItChangesTheEntry)
{
    OpenedEditor editor(withEffects(effectsProject(), kLong, 2));
    editor->selectIndices({2}, {}, {});
    editor->setSelectedEffect("1");
    SignalRecorder spy(editor.editor.get());
    // Asking for the state an entry already has succeeds, so true doesn't imply a new undo step or
    // a signal. An unknown id, tested at the end, returns false.
    EXPECT_TRUE(editor->setClipEffectEnabled(kLong, "1", true)) << "already on";
    EXPECT_EQ(editor.undoDepth(), 0);
    EXPECT_EQ(spy.count("changed"), 0);
    EXPECT_EQ(spy.count("clipEffectsChanged"), 0);

    // Switching off an entry drops the effect selection only if that entry is the selected one,
    // hence the two calls in this order.
    ASSERT_TRUE(editor->setClipEffectEnabled(kLong, "0", false));
    EXPECT_EQ(editor->selectedEffectId(), "1") << "another entry went off";
    ASSERT_TRUE(editor->setClipEffectEnabled(kLong, "1", false));
    EXPECT_EQ(editor->selectedEffectId(), "") << "the selected entry went off";
    // A disabled entry stays in the applied list with its flag set to false, so it can still be
    // found and switched on again.
    EXPECT_EQ(appliedEntry(*editor, "1").value("enabled"), QVariant(false));
    EXPECT_EQ(editor.undoDepth(), 2);
    EXPECT_FALSE(editor->setClipEffectEnabled(kLong, "none", false));
}

TEST(ClipEffectsCommand, RemovingTheSelectedEffectClearsIt)
{
    OpenedEditor editor(withEffects(effectsProject(), kLong, 3));
    editor->selectIndices({2}, {}, {});
    editor->setSelectedEffect("2");
    // The recorder starts after the first selection, so the count shows only what the repeated
    // call emits.
    SignalRecorder spy(editor.editor.get());
    editor->setSelectedEffect("2");
    EXPECT_EQ(spy.count("clipEffectsChanged"), 0) << "the same value again";

    // The last argument asks for removal. The range of 0 to 0 would be refused as an edit, so it
    // isn't checked in this case.
    ASSERT_TRUE(editor->editClipEffect(kLong, "0", 0, 0, true));
    EXPECT_EQ(editor->selectedEffectId(), "2") << "another entry went";
    // The entry is found by its id "2" although the earlier removal moved it from index 2 to index
    // 1.
    ASSERT_TRUE(editor->editClipEffect(kLong, "2", 0, 0, true));
    EXPECT_EQ(editor->selectedEffectId(), "");
    EXPECT_EQ(effectsOf(editor.current(), kLong).size(), 1);
    // Each removal is its own undo step.
    EXPECT_EQ(editor.undoDepth(), 2);
}

} // namespace
} // namespace tesk
