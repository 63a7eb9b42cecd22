/*
 * Covers text presets from the stored JSON up to the editor's save and delete commands. The free
 * functions work on a UserLibraries object whose presets live in QSettings under
 * "text/personalPresets", so some tests write that key directly to set up states that saving would
 * not produce. The tests share that store, and several expect exact contents, so they rely on a
 * known state at their start. The last part opens an editor on a small project to check which
 * selections may be saved.
 */
#include "editor/Resources/TextPresets.h"
#include "TimelineBuilder.h"
#include "app/UserLibraries.h"

#include <QJsonDocument>
#include <QSettings>

using namespace tesk;

namespace {

// The store is built on the first call and shared by the tests that use it, which therefore see
// whatever the settings hold at that moment.
UserLibraries& libraries()
{
    static UserLibraries store;
    return store;
}

QStringList presetNames()
{
    QStringList names;
    for (const QVariant& preset : textPresetList(libraries()))
        names.append(preset.toMap().value(QStringLiteral("name")).toString());
    return names;
}

TEST(TextPresets, AreListedInTheOrderTheyWereSavedAndNamedAfterTheirCount)
{
    ASSERT_TRUE(appendTextPreset(libraries(), QStringLiteral("标题"), {}));
    ASSERT_TRUE(appendTextPreset(libraries(), QStringLiteral("  留白  "), {}));
    // A name of 100 characters is cut to 80. Spaces around a real name are kept, but a name made
    // of spaces alone counts as missing and is replaced by a numbered default: as the fourth
    // preset it becomes number 4.
    ASSERT_TRUE(appendTextPreset(libraries(), QString(100, QLatin1Char('n')), {}));
    ASSERT_TRUE(appendTextPreset(libraries(), QStringLiteral("   "), {}));
    EXPECT_EQ(presetNames(),
        (QStringList{QStringLiteral("标题"), QStringLiteral("  留白  "), QString(80, QLatin1Char('n')),
            QStringLiteral("我的预设 4")}));
    const QVariantMap first = textPresetList(libraries()).at(0).toMap();
    EXPECT_EQ(first.value(QStringLiteral("id")).toString().size(), 36);
    EXPECT_NE(first.value(QStringLiteral("id")), textPresetList(libraries()).at(1).toMap().value(QStringLiteral("id")));
}

TEST(TextPresets, DeletingRemovesEveryCopyOfTheId)
{
    // Saving gives each preset an id of its own, so the repeated "x" has to be written straight
    // into the settings. Both copies must go; stopping at the first would leave "三" behind.
    const QByteArray stored = R"([{"id":"x","name":"一","properties":{}},{"id":"y","name":"二","properties":{}},)"
                              R"({"id":"x","name":"三","properties":{}}])";
    QSettings().setValue(QStringLiteral("text/personalPresets"), stored);
    removeTextPreset(libraries(), QStringLiteral("x"));
    EXPECT_EQ(presetNames(), QStringList{QStringLiteral("二")});
    removeTextPreset(libraries(), QStringLiteral("nobody"));
    EXPECT_EQ(presetNames(), QStringList{QStringLiteral("二")});
}

TEST(TextPresets, ADamagedStoreReadsAsEmptyAndIsReplacedByTheNextSave)
{
    // The first value does not parse, and the second is valid JSON but an object instead of an
    // array. The object is still stored when the save below runs, and the new preset gets number 1
    // because the damaged content counts as nothing.
    for (const QByteArray& damaged : {QByteArray("not json"), QByteArray(R"({"id":"x"})")}) {
        QSettings().setValue(QStringLiteral("text/personalPresets"), damaged);
        EXPECT_TRUE(textPresetList(libraries()).isEmpty()) << damaged.constData();
    }
    ASSERT_TRUE(appendTextPreset(libraries(), {}, {}));
    EXPECT_EQ(presetNames(), QStringList{QStringLiteral("我的预设 1")});
}

TEST(TextPresets, TheStoreHoldsAtMost256)
{
    QJsonArray presets;
    // The store is filled to one below the limit in a single write, so the first append takes the
    // last free place and the second is refused. Entries with an empty name and no properties
    // still count.
    for (int i = 0; i < kMaxTextPresets - 1; ++i)
        presets.append(QJsonObject{{QStringLiteral("id"), QString::number(i)}, {QStringLiteral("name"), QString()}});
    QSettings().setValue(QStringLiteral("text/personalPresets"), QJsonDocument(presets).toJson(QJsonDocument::Compact));
    EXPECT_TRUE(appendTextPreset(libraries(), QStringLiteral("最后"), {}));
    EXPECT_FALSE(appendTextPreset(libraries(), QStringLiteral("多余"), {}));
    EXPECT_EQ(textPresetList(libraries()).size(), kMaxTextPresets);
}

TEST(TextPresetProperties, KeepTheStyleAndPlacementOfTheClipAtThePlayhead)
{
    TextClip clip;
    clip.startMs = 2000;
    clip.durationMs = 3000;
    clip.fontSize = 64;
    clip.transform.x = 120;
    clip.transform.y = -40;
    clip.transform.scaleX = 1.5;
    clip.transform.rotation = 15;
    clip.transform.radius = 9;
    clip.transform.mirror = true;
    // Keyframe times run from the clip's start: 0 and 1000 here are 2000 and 3000 on the timeline.
    clip.transform.visual = QJsonObject{{QStringLiteral("textColor"), 255}, {QStringLiteral("opacity"), 50},
        {QStringLiteral("keys"),
            QJsonObject{{QStringLiteral("textOpacity"), test::keyframeTrack({{0, 20}, {1000, 80}})}}}};

    // Before the clip starts the clip's own first moment counts.
    const QJsonObject early = textPresetProperties(clip, 0, 1920, 1080);
    EXPECT_EQ(early.value(QStringLiteral("textOpacity")).toDouble(), 20);
    EXPECT_EQ(early.value(QStringLiteral("textColor")).toInt(), 255);
    EXPECT_EQ(early.value(QStringLiteral("x")).toDouble(), 120);
    EXPECT_EQ(early.value(QStringLiteral("y")).toDouble(), -40);
    EXPECT_EQ(early.value(QStringLiteral("scaleX")).toDouble(), 1.5);
    EXPECT_EQ(early.value(QStringLiteral("rotation")).toDouble(), 15);
    EXPECT_TRUE(early.contains(QStringLiteral("uniform")));
    // The visual data names no font size, so the clip's own 64 is written under the preset's key.
    EXPECT_EQ(early.value(QStringLiteral("textFontSize")).toDouble(), 64) << "the clip's size stands in";
    // Radius, mirror and opacity are set on the clip above, so their absence shows that they are
    // filtered out and not merely unset.
    for (const char* left : {"radius", "mirror", "opacity", "blendMode"})
        EXPECT_FALSE(early.contains(QLatin1String(left))) << left;

    // Playhead 3000 is 1000 into the clip and lands on the second key, 80. The preset stores that
    // single value, not the animation.
    const QJsonObject later = textPresetProperties(clip, 3000, 1920, 1080);
    EXPECT_EQ(later.value(QStringLiteral("textOpacity")).toDouble(), 80);
}

struct PresetEditor : OpenedEditor {
    // The base class needs the finished project in its constructor, before this body could run, so
    // a lambda called on the spot builds it.
    PresetEditor()
        : OpenedEditor([] {
            Timeline timeline;
            timeline.text("title", 0, 0, 3000).text("second", 0, 4000, 3000);
            timeline.project.texts[0].transform.visual.insert(QStringLiteral("textColor"), 255);
            // The copy is changed as a local and then appended, which leaves "second" as it was
            // and avoids holding a reference into the list while it grows.
            TextClip sticker = timeline.project.texts[1];
            sticker.id = QStringLiteral("sticker");
            sticker.lane = 1;
            sticker.subtitle.insert(
                QStringLiteral("graphic"), QJsonObject{{QStringLiteral("kind"), QStringLiteral("circle")}});
            timeline.project.texts.append(sticker);
            timeline.project.textTracks.append(TrackState{});
            return timeline.project;
        }())
    {
    }
};

TEST(TextPresetSaving, SavesTheOneSelectedTextClipAndAnnouncesIt)
{
    PresetEditor presets;
    EditorController& editor = *presets.editor;
    // The signal must stay silent through the three refused saves and fire once for the save and
    // once for the deletion.
    QSignalSpy announced(&editor, &EditorController::textCatalogFavoritesChanged);
    editor.saveTextPreset(QStringLiteral("红字"));
    EXPECT_TRUE(editor.localTextPresets().isEmpty()) << "nothing selected";

    editor.selectTextClip(QStringLiteral("title"));
    // The second argument adds to the selection. The calls without it replace the selection, which
    // is why the later save of "title" counts as one clip again.
    editor.selectTextClip(QStringLiteral("second"), true);
    editor.saveTextPreset(QStringLiteral("红字"));
    EXPECT_TRUE(editor.localTextPresets().isEmpty()) << "two selected";

    editor.selectTextClip(QStringLiteral("sticker"));
    editor.saveTextPreset(QStringLiteral("红字"));
    EXPECT_TRUE(editor.localTextPresets().isEmpty()) << "a graphic";
    EXPECT_EQ(announced.count(), 0);

    editor.selectTextClip(QStringLiteral("title"));
    editor.saveTextPreset(QStringLiteral("红字"));
    ASSERT_EQ(editor.localTextPresets().size(), 1);
    EXPECT_EQ(announced.count(), 1);
    const QVariantMap preset = editor.localTextPresets().at(0).toMap();
    EXPECT_EQ(preset.value(QStringLiteral("name")).toString(), QStringLiteral("红字"));
    EXPECT_EQ(preset.value(QStringLiteral("properties")).toMap().value(QStringLiteral("textColor")).toInt(), 255);
    EXPECT_EQ(presets.undoDepth(), 0) << "presets live outside the project";

    editor.deleteTextPreset(preset.value(QStringLiteral("id")).toString());
    EXPECT_TRUE(editor.localTextPresets().isEmpty());
    EXPECT_EQ(announced.count(), 2);
}

} // namespace
