/*
 * Groups selected timeline items into one compound clip and takes it apart again, through an
 * opened editor. The tests set a selection by index, issue the command, then read back the
 * project, status text, undo depth and recorded errors. Both commands act on the selection of that
 * moment, so it is set anew before the next one.
 */
#include "../media/MediaFixtures.h"
#include "TimelineBuilder.h"

namespace tesk {
namespace {

// A positioned timeline over a real file: clips "a" and "b" side by side on lane 0, "c" above
// them, an audio clip and a text clip.
Project compoundProject()
{
    Timeline timeline;
    timeline.project.assets = {test::TestAsset(QStringLiteral("asset"), testing::MediaFixtures::videoWithSound())
                                   .lasting(1000)
                                   .picture(320, 240)
                                   .rate(25)
                                   .sound()};
    // For a clip the arguments after the id are lane, start and length: "b" covers 400-800 and "c"
    // 600-1000. They overlap in time but sit on different lanes.
    timeline.magnetOff()
        .clip(QStringLiteral("a"), 0, 0, 400)
        .clip(QStringLiteral("b"), 0, 400, 400)
        .clip(QStringLiteral("c"), 1, 600, 400)
        .audio(QStringLiteral("m"), 0, 0, 500)
        .text(QStringLiteral("t"), 0, 100, 500);
    timeline.project.texts[0].enabled = true;
    return timeline.project;
}

struct CompoundEditor : OpenedEditor {
    QStringList errors;

    explicit CompoundEditor(const Project& project = compoundProject())
        : OpenedEditor(project)
    {
        // The base constructor has already run, so the list holds only errors emitted after it.
        // The lambda keeps a pointer to this object, which must therefore not move.
        QObject::connect(
            editor.get(), &EditorController::error, [this](const QString& message) { errors.append(message); });
    }
    // Recognises a compound by its virtual asset and returns the first such clip, or -1 when there
    // is none.
    int compoundIndex() const
    {
        const Project project = current();
        for (int i = 0; i < project.clips.size(); ++i) {
            if (project.virtualAsset(project.clips.at(i).assetId))
                return i;
        }
        return -1;
    }
};

TEST(CompoundEdits, TheVerbsAreAvailable)
{
    CompoundEditor f;
    for (const char* verb : {"compound", "dissolve"})
        EXPECT_TRUE(f->selectionActionAvailable(QString::fromLatin1(verb))) << verb;
}

TEST(CompoundEdits, CreatingIsOneUndoStepThatSelectsTheCompoundInThePlaceOfTheClips)
{
    CompoundEditor f;
    // Clip "c", index 2, is left out, so two clips remain: "c" and the compound. The compound
    // reaches from the earliest start to the latest end of its content, 0 to 800, where "b" ends.
    f->selectIndices({0, 1}, {0}, {QStringLiteral("t")});
    ASSERT_TRUE(f->selectionAction(QStringLiteral("compound"), QStringLiteral("开场")));
    EXPECT_EQ(f->statusText(), QStringLiteral("已创建临时复合片段"));
    const Project made = f.current();
    ASSERT_EQ(made.clips.size(), 2);
    EXPECT_TRUE(made.music.isEmpty());
    EXPECT_TRUE(made.texts.isEmpty());
    const int index = f.compoundIndex();
    ASSERT_GE(index, 0);
    EXPECT_EQ(made.clips.at(index).startMs, 0);
    EXPECT_EQ(made.clips.at(index).length(), 800);
    EXPECT_EQ(made.clips.at(index).lane, 0) << "the main-track clips' place is the compound's";
    EXPECT_EQ(f->selectedClipIndex(), index) << "the new compound is selected";
    EXPECT_TRUE(f->toolCapabilities().value(QStringLiteral("compound")).toBool());
    EXPECT_EQ(f.undoDepth(), 1);

    // The content survives the save and the load.
    const Project stored = f.stored();
    const QString assetId = made.clips.at(index).assetId;
    EXPECT_TRUE(stored.virtualAsset(assetId));
    EXPECT_EQ(stored.compoundState(assetId), made.compoundState(assetId));

    f->undo();
    EXPECT_EQ(f.current().clips.size(), 3);
    EXPECT_EQ(f.current().texts.size(), 1);
}

TEST(CompoundEdits, DissolvingPutsTheContentBackWithoutAStatus)
{
    CompoundEditor f;
    f->selectIndices({0, 1}, {}, {});
    ASSERT_TRUE(f->createCompound());
    f->selectIndices({}, {}, {});
    EXPECT_FALSE(f->dissolveCompound()) << "nothing is selected";
    f->selectIndices({f.compoundIndex()}, {}, {});
    EXPECT_TRUE(f->toolCapabilities().value(QStringLiteral("compound")).toBool());
    // A marker text: if dissolving set a status of its own, the comparison below would fail.
    f->setStatus(QStringLiteral("之前"));
    ASSERT_TRUE(f->selectionAction(QStringLiteral("dissolve")));
    EXPECT_EQ(f->statusText(), QStringLiteral("之前"));
    EXPECT_FALSE(f->toolCapabilities().value(QStringLiteral("selected")).toBool());
    const Project back = f.current();
    ASSERT_EQ(back.clips.size(), 3);
    EXPECT_EQ(f.compoundIndex(), -1);
    EXPECT_EQ(back.assets.size(), 2) << "the compound asset stays in the library";
    // One step for creating and one for dissolving; the refused call and the selection changes
    // added none.
    EXPECT_EQ(f.undoDepth(), 2);

    f->selectIndices({0}, {}, {});
    EXPECT_FALSE(f->dissolveCompound()) << "a plain clip is no compound";
}

TEST(CompoundEdits, LockedBusyAndTooDeepSelectionsAreRefused)
{
    Project locked = compoundProject();
    locked.track(false, 1).locked = true;
    CompoundEditor lockedEditor(locked);
    lockedEditor->selectIndices({2}, {}, {});
    EXPECT_FALSE(lockedEditor->createCompound());
    EXPECT_EQ(lockedEditor.undoDepth(), 0);

    CompoundEditor f;
    // The operation on "a" alone blocks the whole selection, although "b" is free. This refusal
    // emits no error, unlike the nesting limit below.
    ASSERT_TRUE(f->beginClipOperation(QStringLiteral("a"), false, QStringLiteral("lut"), {}));
    f->selectIndices({0, 1}, {}, {});
    EXPECT_FALSE(f->createCompound()) << "a busy clip stays where it is";
    EXPECT_EQ(f.current().clips.size(), 3);
    EXPECT_TRUE(f.errors.isEmpty());

    // "b" is not busy, so it can be the innermost content. Each pass wraps the previous compound
    // in a new one, which leaves a single virtual clip on the timeline for compoundIndex() to
    // find. After eight passes the ninth call fails.
    f->selectIndices({1}, {}, {});
    for (int level = 0; level < 8; ++level) {
        ASSERT_TRUE(f->createCompound()) << level;
        f->selectIndices({f.compoundIndex()}, {}, {});
    }
    EXPECT_FALSE(f->createCompound());
    EXPECT_EQ(f.errors, QStringList{QStringLiteral("复合片段最多支持 8 层嵌套，请先解除内部复合片段。")});
}

} // namespace
} // namespace tesk
