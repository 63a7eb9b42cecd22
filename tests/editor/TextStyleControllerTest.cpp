/*
 * Drives an opened editor through its text styling calls and checks three things after them: the
 * project it holds, the depth of its undo history and the signals it sends. The style tests start
 * from two overlapping text clips with "a" selected and the playhead inside it, since both decide
 * which clips a call reaches and at which clip time. The favourites tests need no project of their
 * own; they work on the settings store, which they clear first because it outlives a single
 * editor.
 */
#include "../model/RenderingTestSupport.h"
#include "EditorTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using renderingtest::textOn;

const QString A = QStringLiteral("a");
const QString B = QStringLiteral("b");

// One main clip of 4 s; text "a" on lane 0 at 0-3000 and "b" on lane 1 at 1000-5000.
Project styleProject()
{
    Project project = projectWithClips(1);
    project.texts = {textOn(A, 0, 0, 3000), textOn(B, 1, 1000, 4000)};
    project.textTracks = {TrackState{}, TrackState{}};
    EXPECT_TRUE(project.valid());
    return project;
}

// Selects "a" and puts the playhead at 1500 before a test begins, so style calls have a target at
// once. A recorder made afterwards does not count the signals of this set-up.
struct StyleEditor : OpenedEditor {
    explicit StyleEditor(const Project& project = styleProject())
        : OpenedEditor(project)
    {
        editor->selectIndices({}, {}, {A});
        editor->seekTimeline(1500);
    }
    // The project is copied into a member so that the returned reference outlives the call. The
    // next call overwrites that copy, so a reference must not be kept across two calls.
    const TextClip& text(int index) const
    {
        m_current = current();
        return m_current.texts.at(index);
    }
    QJsonObject keys(int index) const { return text(index).transform.visual.value("keys").toObject(); }

private:
    mutable Project m_current;
};

TEST(TextStyleController, TheStyleFollowsTheSelectionAndThePlayhead)
{
    Project project = styleProject();
    // The clip starts at 0, so playhead 1500 is clip time 1500, halfway between the two keyframes:
    // 20 + (60 - 20) / 2 = 40.
    project.texts[0].transform.visual.insert("keys",
        QJsonObject{{"textOpacity",
            QJsonArray{QJsonObject{{"time", 1000}, {"value", 20}}, QJsonObject{{"time", 2000}, {"value", 60}}}}});
    StyleEditor editor(project);
    EXPECT_TRUE(editor->textStyle().value("available").toBool());
    EXPECT_DOUBLE_EQ(editor->textStyle().value("textOpacity").toDouble(), 40);
    SignalRecorder recorder(editor.editor.get());
    editor->seekTimeline(2000);
    EXPECT_GE(recorder.count("textStyleChanged"), 1);
    EXPECT_DOUBLE_EQ(editor->textStyle().value("textOpacity").toDouble(), 60);
    editor->selectIndices({}, {}, {});
    // The whole map is compared, so no style value of the earlier selection may linger in it.
    EXPECT_EQ(editor->textStyle(), (QVariantMap{{"available", false}, {"canKeyframe", false}}));
}

TEST(TextStyleController, TwentyStepsOfAGestureAreOneUndoPointAnnouncedAtTheEnd)
{
    StyleEditor editor;
    // Holding this copy keeps its storage alive, so a rebuilt list could not land at the same
    // address and the pointer comparison below is reliable.
    const QVariantList lists = editor->textClips();
    SignalRecorder recorder(editor.editor.get());
    editor->beginClipTransform();
    // The last step writes x = 200, the value that must be left when the gesture ends.
    for (int i = 1; i <= 20; ++i)
        ASSERT_TRUE(editor->setTextProperties({{"x", 10 * i}, {"textColor", i}})) << i;
    EXPECT_EQ(recorder.count("changed"), 0);
    EXPECT_EQ(recorder.count("textPreviewChanged"), 20);
    EXPECT_GE(recorder.count("textStyleChanged"), 20);
    EXPECT_GE(recorder.count("historyChanged"), 20);
    EXPECT_EQ(editor->textClips().constData(), lists.constData()) << "the text lists were kept, not rebuilt";
    editor->endClipTransform();
    EXPECT_EQ(recorder.count("changed"), 1);
    EXPECT_DOUBLE_EQ(editor.text(0).transform.x, 200);
    EXPECT_EQ(editor.undoDepth(), 1);
    // One undo goes from 200 straight back to 0, past all twenty steps.
    editor->undo();
    EXPECT_DOUBLE_EQ(editor.text(0).transform.x, 0);

    // Outside a gesture each call is a step of its own, announced at once.
    recorder.clear();
    ASSERT_TRUE(editor->setTextProperties({{"x", 5}}));
    ASSERT_TRUE(editor->setTextProperties({{"x", 6}}));
    EXPECT_EQ(recorder.count("changed"), 2);
    EXPECT_EQ(editor.undoDepth(), 2);
    // Nothing to change is a success that records nothing.
    ASSERT_TRUE(editor->setTextProperties({{"x", 6}}));
    EXPECT_EQ(editor.undoDepth(), 2);
}

TEST(TextStyleController, RefusedPropertiesChangeNothing)
{
    StyleEditor editor;
    const Project before = editor.current();
    SignalRecorder recorder(editor.editor.get());
    // Three kinds of refusal follow: a key that is not accepted, a value that is not a number and
    // a number out of range.
    EXPECT_FALSE(editor->setTextProperties({{"radius", 4}}));
    EXPECT_FALSE(editor->setTextProperties({{"textOpacity", "most"}}));
    EXPECT_FALSE(editor->setTextProperties({{"x", 40000}})) << "beyond what a project holds";
    editor->selectIndices({0}, {}, {A});
    EXPECT_FALSE(editor->setTextProperties({{"x", 4}})) << "a video clip is selected too";
    EXPECT_TRUE(editor.current() == before);
    EXPECT_EQ(editor.undoDepth(), 0);
    EXPECT_EQ(recorder.count("changed"), 0);
    EXPECT_EQ(recorder.count("textPreviewChanged"), 0);
}

TEST(TextStyleController, KeyframeTogglesAreStepsOfTheirOwn)
{
    StyleEditor editor;
    EXPECT_FALSE(editor->textKeyframeAt("text:blend"));
    ASSERT_TRUE(editor->toggleTextKeyframes("text:blend"));
    EXPECT_TRUE(editor->textKeyframeAt("text:blend"));
    // The keyframe is stored in clip time, which equals the playhead here because "a" starts at 0.
    EXPECT_EQ(editor.keys(0).value("textOpacity").toArray().at(0).toObject().value("time").toInteger(), 1500);
    EXPECT_EQ(editor.undoDepth(), 1);
    // Off sections, modes and the font size are refused; so is a clip the playhead has left.
    EXPECT_FALSE(editor->toggleTextKeyframes("text:textGlowColor"));
    EXPECT_FALSE(editor->toggleTextKeyframes("text:textGlowMode"));
    EXPECT_FALSE(editor->toggleTextKeyframes("text:textFontSize"));
    // The end of a clip is exclusive: "a" covers 0-3000, so at 3000 the playhead has already left
    // it.
    editor->seekTimeline(3000);
    EXPECT_FALSE(editor->toggleTextKeyframes("text:transform"));
    EXPECT_FALSE(editor->textKeyframeAt("text:blend")) << "nothing can be keyframed here";
    // Back at the time of the keyframe, the same toggle removes it instead of adding one.
    editor->seekTimeline(1500);
    ASSERT_TRUE(editor->toggleTextKeyframes("text:blend"));
    EXPECT_TRUE(editor.keys(0).isEmpty());
    // One step for adding and one for removing; the refused toggles in between recorded nothing.
    EXPECT_EQ(editor.undoDepth(), 2);

    // Both clips under the playhead get the keyframe at their own clip times.
    editor->selectIndices({}, {}, {A, B});
    ASSERT_TRUE(editor->toggleTextKeyframes("text:position"));
    // "b" starts at 1000, so playhead 1500 is its clip time 500.
    EXPECT_EQ(editor.keys(1).value("y").toArray().at(0).toObject().value("time").toInteger(), 500);
}

TEST(TextStyleController, ResetIsOneStepAndALockedLaneRefusesIt)
{
    StyleEditor editor;
    // The clip is proportional, so scaleX 3 also sets scaleY, which is why the reset is checked on
    // scaleY. The stroke size belongs to another group and must survive.
    ASSERT_TRUE(editor->setTextProperties({{"x", 50}, {"scaleX", 3}, {"textStrokeSize", 9}}));
    ASSERT_TRUE(editor->resetTextProperties("text:transform"));
    EXPECT_DOUBLE_EQ(editor.text(0).transform.x, 0);
    EXPECT_DOUBLE_EQ(editor.text(0).transform.scaleY, 1);
    EXPECT_EQ(editor.text(0).transform.visual.value("textStrokeSize").toInt(), 9);
    EXPECT_EQ(editor.undoDepth(), 2);
    EXPECT_FALSE(editor->resetTextProperties("text:transform")) << "nothing left to reset";

    // Lane 1 holds "b". Locking it blocks the reset for "a" as well, although the lane of "a" is
    // free.
    ASSERT_TRUE(editor->toggleTextTrack(1, "locked"));
    editor->selectIndices({}, {}, {A, B});
    EXPECT_FALSE(editor->resetTextProperties("text:stroke"));
    EXPECT_EQ(editor.text(0).transform.visual.value("textStrokeSize").toInt(), 9);
}

TEST(TextStyleController, AnimationsAreStepsAndALockedLaneRefusesThemAll)
{
    StyleEditor editor;
    ASSERT_TRUE(editor->setTextAnimation("in", 2, 2000));
    // An entrance may take at most half the clip: 3000 / 2 = 1500, not the 2000 asked for.
    EXPECT_EQ(editor->textAnimations().value("in").toMap().value("duration").toInt(), 1500);
    bool accepted = false;
    // Called by name with two arguments, as a caller going through the meta-object would, so the
    // duration has to come from its default of 500. The return value of invokeMethod only tells
    // that the call was made; "accepted" holds the answer of the method.
    ASSERT_TRUE(QMetaObject::invokeMethod(editor.editor.get(), "setTextAnimation", Q_RETURN_ARG(bool, accepted),
        Q_ARG(QString, QStringLiteral("loop")), Q_ARG(int, 3)));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(editor->textAnimations().value("loop").toMap().value("duration").toInt(), 500);
    EXPECT_EQ(editor.undoDepth(), 2);
    EXPECT_FALSE(editor->setTextAnimation("out", 0)) << "no exit to remove";

    editor->selectIndices({}, {}, {A, B});
    EXPECT_EQ(editor->textAnimations().value("in").toMap().value("type").toInt(), 0) << "several show the defaults";
    ASSERT_TRUE(editor->toggleTextTrack(1, "locked"));
    // Taken after the lock is set, because the lock is itself a change to the project.
    const Project before = editor.current();
    EXPECT_FALSE(editor->setTextAnimation("out", 1, 500));
    EXPECT_TRUE(editor.current() == before);
    // A second toggle unlocks the lane, and the call refused above now reaches both clips.
    ASSERT_TRUE(editor->toggleTextTrack(1, "locked"));
    ASSERT_TRUE(editor->setTextAnimation("out", 1, 500));
    EXPECT_TRUE(editor.text(0).transform.visual.contains("textAnimations"));
    EXPECT_TRUE(editor.text(1).transform.visual.contains("textAnimations"));
}

// ---- Favourites, in the settings store of the test's own home ----

TEST(TextFavoritesController, FontFavoritesTakeInstalledFamiliesExactly)
{
    EditorFixture editor;
    // Removes every key under "text", so favourites left by another test or run cannot change the
    // counts.
    QSettings().remove("text");
    const QStringList installed = editor->systemFonts();
    ASSERT_TRUE(installed.contains("Noto Sans")) << "scripts/setup installs fonts-noto-core";
    ASSERT_TRUE(installed.contains("Noto Serif"));
    SignalRecorder recorder(editor.editor.get());
    EXPECT_FALSE(editor->toggleFontFavorite("noto sans")) << "letter case counts";
    EXPECT_FALSE(editor->toggleFontFavorite("No Such Family"));
    EXPECT_EQ(recorder.count("fontCatalogChanged"), 0);
    EXPECT_TRUE(editor->fontFavorites().isEmpty());

    ASSERT_TRUE(editor->toggleFontFavorite("Noto Serif"));
    ASSERT_TRUE(editor->toggleFontFavorite("Noto Sans"));
    EXPECT_EQ(editor->fontFavorites(), (QStringList{"Noto Serif", "Noto Sans"})) << "appended, not sorted";
    ASSERT_TRUE(editor->toggleFontFavorite("Noto Serif"));
    EXPECT_EQ(editor->fontFavorites(), QStringList{"Noto Sans"});
    // Three accepted toggles, three signals; the two refused ones sent none.
    EXPECT_EQ(recorder.count("fontCatalogChanged"), 3);

    // A hand-edited list: an uninstalled family stays and cannot be removed; a doubled one goes whole.
    QSettings().setValue("text/fontFavorites", QStringList{"Gone Family", "Noto Serif", "Noto Sans", "Noto Serif"});
    EXPECT_FALSE(editor->toggleFontFavorite("Gone Family"));
    // Both copies of the family go in one toggle, leaving the other entries in their order.
    ASSERT_TRUE(editor->toggleFontFavorite("Noto Serif"));
    EXPECT_EQ(editor->fontFavorites(), (QStringList{"Gone Family", "Noto Sans"}));
}

TEST(TextFavoritesController, CatalogueFavoritesAndTheirLimits)
{
    EditorFixture editor;
    QSettings().remove("text");
    const QVariantMap empty{{"animation", QStringList()}, {"voice", QStringList()}, {"template", QStringList()}};
    EXPECT_EQ(editor->textCatalogFavorites(), empty);
    SignalRecorder recorder(editor.editor.get());
    struct Case {
        const char* name;
        QString kind;
        QString id;
        bool accepted;
    };
    // The length limit is pinned from both sides: 128 characters pass and 129 do not.
    const Case cases[] = {
        {"a font is no catalogue", "font", "in:2", false},
        {"kinds are exact", "Animation", "in:2", false},
        {"empty id", "voice", "", false},
        {"129 characters", "voice", QString(129, 'v'), false},
        {"128 characters", "voice", QString(128, 'v'), true},
        {"an animation", "animation", "in:2", true},
        {"a template", "template", "3", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor->toggleTextCatalogFavorite(c.kind, c.id), c.accepted) << c.name;
    EXPECT_EQ(recorder.count("textCatalogFavoritesChanged"), 3);
    const QVariantMap lists = editor->textCatalogFavorites();
    EXPECT_EQ(lists.value("animation").toStringList(), QStringList{"in:2"});
    EXPECT_EQ(lists.value("template").toStringList(), QStringList{"3"});
    EXPECT_EQ(QSettings().value("text/voiceFavorites").toStringList(), QStringList{QString(128, 'v')});

    // 512 different ids and a second "t0" make 513 entries.
    QStringList full;
    for (int i = 0; i < 512; ++i)
        full.append(QStringLiteral("t%1").arg(i));
    full.append("t0");
    // Written straight to the store, because toggling "t0" again would remove it rather than
    // double it.
    QSettings().setValue("text/templateFavorites", full);
    recorder.clear();
    EXPECT_FALSE(editor->toggleTextCatalogFavorite("template", "new"));
    EXPECT_EQ(recorder.count("textCatalogFavoritesChanged"), 0);
    ASSERT_TRUE(editor->toggleTextCatalogFavorite("template", "t0")) << "removing still works";
    const QStringList after = editor->textCatalogFavorites().value("template").toStringList();
    // 513 - 2 = 511, which leaves room for the id that was refused a moment ago.
    EXPECT_EQ(after.size(), 511) << "both copies went";
    EXPECT_FALSE(after.contains("t0"));
    ASSERT_TRUE(editor->toggleTextCatalogFavorite("template", "new"));
}

} // namespace
} // namespace tesk
