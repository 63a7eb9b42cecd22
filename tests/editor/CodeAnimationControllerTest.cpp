// The code-animation controller inside the editor: which selection it edits, and its edits in the
// editor's history and file.
#include "../support/ScopedEnvironment.h"
#include "EditorTestSupport.h"
#include "codeanimation/CodeAnimations.h"
#include "model/settings/CodeAnimation.h"

namespace tesk {
namespace {

// Two code clips, a music clip and a text clip; no code host runtime, so no host starts.
struct CodeClips : ::testing::Test {
    // Members are built in this order and destroyed in reverse, so the folder exists before the
    // variable takes its path and outlives both the guard and the editor.
    QTemporaryDir noRuntime;
    test::ScopedEnvironment runtime{"TESK_CODE_ANIMATION_RUNTIME", noRuntime.path().toUtf8()};
    std::unique_ptr<OpenedEditor> opened;
    CodeAnimations* animations = nullptr;

    void SetUp() override
    {
        Project project;
        project.assets
            << test::TestAsset(QStringLiteral("scene"), QStringLiteral("/code/scene")).lasting(60000).rate(30)
            << test::TestAsset(QStringLiteral("song"), QStringLiteral("/code/song.wav"))
                   .lasting(60000)
                   .sound()
                   .audioOnly()
                   .rate(30);
        // The clips lie end to end, code0 at 0..5000 ms and code1 at 5000..10000 ms, so a start of
        // 5000 identifies code1.
        for (int i = 0; i < 2; ++i) {
            Clip clip = test::mainClip(QStringLiteral("scene"), 0, 5000, i * 5000);
            clip.id = QStringLiteral("code%1").arg(i);
            clip.codeAnimation = defaultCodeAnimation();
            project.clips << clip;
        }
        project.positioned = true;
        project.music << test::musicClip(QStringLiteral("song"), 0, 3000, 0);
        TextClip text;
        text.id = QStringLiteral("title");
        text.text = QStringLiteral("Hello");
        text.startMs = 0;
        text.durationMs = 2000;
        text.fontSize = 48;
        project.texts << text;
        project.textTracks << TrackState();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on an
        // invalid project or a null controller.
        ASSERT_TRUE(project.valid());
        opened = std::make_unique<OpenedEditor>(project);
        animations = qobject_cast<CodeAnimations*>((*opened)->codeAnimationsObject());
        ASSERT_NE(animations, nullptr);
    }
    // The first dereference opens the unique_ptr, the second is OpenedEditor's own and yields the
    // controller.
    EditorController& editor() { return **opened; }
};

TEST_F(CodeClips, OnlyOneCodeClipSelectedAloneIsEdited)
{
    struct Row {
        const char* name;
        QVariantList videos;
        QVariantList audio;
        QVariantList texts;
        QString id;
    };
    const Row rows[] = {
        {"nothing selected", {}, {}, {}, QString()},
        {"one code clip", {1}, {}, {}, QStringLiteral("code1")},
        {"two code clips", {0, 1}, {}, {}, QString()},
        {"a music clip as well", {0}, {0}, {}, QString()},
        {"a text clip as well", {0}, {}, {QStringLiteral("title")}, QString()},
    };
    for (const Row& row : rows) {
        // All rows share one editor, so each call has to replace the selection left by the row
        // before. Videos and audio are given by index, texts by id.
        editor().selectIndices(row.videos, row.audio, row.texts);
        const QVariantMap state = animations->state();
        EXPECT_EQ(state.value("id").toString(), row.id) << row.name;
        EXPECT_EQ(state.value("available").toBool(), !row.id.isEmpty()) << row.name;
        // With no clip to edit, the state still carries exactly three entries. The only row with
        // an id is code1, hence the fixed start of 1 * 5000.
        if (row.id.isEmpty())
            EXPECT_EQ(state.size(), 3) << row.name;
        else
            EXPECT_EQ(state.value("start").toLongLong(), 5000) << row.name;
    }
}

TEST_F(CodeClips, AnEditBurstIsOneUndoStepAndADraftReachesTheFile)
{
    editor().selectClip(0);
    // Taken after the selection, so that only the property edits can change the depth.
    const int before = opened->undoDepth();
    ASSERT_TRUE(animations->setProps({{"speed", 1}}));
    ASSERT_TRUE(animations->setProps({{"speed", 2}}));
    EXPECT_EQ(opened->undoDepth(), before + 1);
    EXPECT_EQ(opened->current().clips[0].codeAnimation.value("props").toObject().value("speed").toInt(), 2);
    // One undo takes back both calls: speed goes from 2 to absent, not to the 1 in between.
    editor().undo();
    EXPECT_FALSE(opened->current().clips[0].codeAnimation.value("props").toObject().contains("speed"));

    // The draft is the clip's whole animation with a new source. The clipId entry is added because
    // the stored animation is not what names its clip here.
    QVariantMap draft = opened->current().clips[0].codeAnimation.toVariantMap();
    draft.insert("clipId", "code0");
    draft.insert("source", "<Typed/>");
    animations->stageSource(draft);
    // Saving writes the pending draft first.
    EXPECT_EQ(opened->stored().clips[0].codeAnimation.value("source").toString(), "<Typed/>");
}

TEST_F(CodeClips, ALockedTrackRefusesTheClipsEdits)
{
    editor().selectClip(0);
    // No lane is passed. The state check that follows confirms that the lock landed on the
    // selected clip's track.
    editor().toggleTrackControl(false, QStringLiteral("locked"));
    EXPECT_TRUE(animations->state().value("locked").toBool());
    // Under the lock both a setting and a command return false; reading the state still works.
    EXPECT_FALSE(animations->setFps(24));
    EXPECT_FALSE(animations->command({{"type", "select"}, {"id", "root"}}));
}

} // namespace
} // namespace tesk
