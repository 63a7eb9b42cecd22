/*
 * Checks what the audio page shows for a selection. selectedAudioTarget picks the clip whose
 * values appear, audioInspectorMap turns project, selection, playhead and lock into a map, and
 * audioPresetCatalog lists the presets. The inspector tests start from a fresh audioTimeline(),
 * change the few fields that matter and read the map by key. The last test switches the shared
 * interface language, so it has to put it back before a check can end it early.
 */
#include "editor/Audio/AudioSettingsView.h"
#include "AudioTimeline.h"
#include "EditorTestSupport.h"
#include "app/UiLanguage.h"
#include "editor/Audio/AudioPresets.h"
#include "export/AudioEffectFilters.h"
#include "model/settings/AudioSettings.h"

#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using audiotest::audioTimeline;
using audiotest::clips;
using audiotest::keyframes;
using audiotest::operator<<;
using audiotest::rowName;

// One selection and its expected outcome. An empty change leaves the project as built; music is
// compared only when target is true, available in both cases.
struct TargetCase {
    const char* name;
    std::function<void(Project&)> change;
    SelectionLists lists;
    bool target;
    bool music;
    bool available;
};

class AudioTargets : public testing::TestWithParam<TargetCase> { };

// Which clip the page shows, and whether the whole selection can take the settings.
TEST_P(AudioTargets, FollowTheSelectionAndTheAssets)
{
    const TargetCase& row = GetParam();
    Project project = audioTimeline();
    // The compound cases need an asset with picture, sound and length, so that the library mark
    // below is the one thing that can get it refused.
    project.assets.append(test::TestAsset(QStringLiteral("nest"), QStringLiteral("/media/nest.mp4"))
                              .lasting(600000)
                              .picture(1920, 1080)
                              .rate(30)
                              .sound());
    project.library.insert(QStringLiteral("nest"), QJsonObject{{QStringLiteral("virtualCompound"), true}});
    if (row.change)
        row.change(project);
    AudioTarget target;
    EXPECT_EQ(selectedAudioTarget(project, row.lists, &target), row.target);
    const QVariantMap map = audioInspectorMap(project, row.lists, 2500, false);
    EXPECT_EQ(map.value(QStringLiteral("available")).toBool(), row.available);
    if (!row.target)
        return;
    EXPECT_EQ(target.music, row.music);
    // The target is the first entry of its list, and a selected music clip takes precedence over
    // the main clips.
    EXPECT_EQ(target.index, row.music ? row.lists.audio.first() : row.lists.clips.first());
}

// Builds a change that points one clip at another asset. The lambda keeps the bare pointer, so the
// id must outlive the test run, as the string literals used here do.
const auto asset = [](int index, const char* id) {
    return [index, id](Project& p) { p.clips[index].assetId = QString::fromLatin1(id); };
};

// It matters which clip is unsuitable. If it is clip 0, the first selected, there is no target at
// all; if it is clip 1, clip 0 stays the target but available turns false, since the settings go
// to the whole selection. With a music clip as target, an unsuitable main clip beside it costs
// only available.
INSTANTIATE_TEST_SUITE_P(Selections, AudioTargets,
    testing::Values(TargetCase{"NothingSelected", {}, {}, false, false, false},
        TargetCase{
            "TextClipAmongTheSelection", {}, SelectionLists{{0}, {}, {QStringLiteral("t")}}, false, false, false},
        TargetCase{"OneClip", {}, clips({0}), true, false, true},
        TargetCase{"MusicClipWinsOverAMainClip", {}, clips({0}, {0}), true, true, true},
        TargetCase{"StillTarget", asset(0, "still"), clips({0, 1}), false, false, false},
        TargetCase{"SilentTarget", asset(0, "silent"), clips({0, 1}), false, false, false},
        TargetCase{"CompoundTarget", asset(0, "nest"), clips({0, 1}), false, false, false},
        TargetCase{"StillOtherClip", asset(1, "still"), clips({0, 1}), true, false, false},
        TargetCase{"SilentOtherClip", asset(1, "silent"), clips({0, 1}), true, false, false},
        TargetCase{"CompoundOtherClip", asset(1, "nest"), clips({0, 1}), true, false, false},
        TargetCase{"StillClipBesideMusic", asset(0, "still"), clips({0}, {0}), true, true, false},
        TargetCase{"MissingAsset", asset(0, "gone"), clips({0}), false, false, false},
        TargetCase{"DetachedOtherClip",
            [](Project& p) { p.clips[1].audioSettings.insert(QStringLiteral("detached"), true); }, clips({0, 1}), true,
            false, false}),
    rowName);

// A text clip selected along with clip 0 leaves no target. The whole map is compared, so an
// unexpected extra key fails the test too.
TEST(AudioSettingsView, WithoutATargetTheDefaultsShowAsUnavailable)
{
    const QVariantMap map
        = audioInspectorMap(audioTimeline(), SelectionLists{{0}, {}, {QStringLiteral("t")}}, 0, false);
    QVariantMap expected = audioDefaults().toVariantMap();
    expected.insert(QStringLiteral("available"), false);
    expected.insert(QStringLiteral("canKeyframe"), false);
    expected.insert(QStringLiteral("detached"), false);
    expected.insert(QStringLiteral("length"), 0);
    EXPECT_EQ(map, expected);
    // QVariant compares numbers across integer types, so the map comparison would accept a qint64
    // zero; the type is checked on its own.
    EXPECT_EQ(map.value(QStringLiteral("length")).typeId(), QMetaType::Int);
}

// A linear clip volume and the decibels shown for it: 20 * log10(volume), with -60 as the floor.
struct GainCase {
    const char* name;
    double volume;
    double decibels;
};

class AudioGain : public testing::TestWithParam<GainCase> { };

TEST_P(AudioGain, ShowsInDecibels)
{
    Project project = audioTimeline();
    project.clips[0].volume = GetParam().volume;
    const QVariantMap map = audioInspectorMap(project, clips({0}), 1000, false);
    EXPECT_NEAR(map.value(QStringLiteral("volumeDb")).toDouble(), GetParam().decibels, 0.005);
}

// Zero has no logarithm and lands on the floor, while 0.001 comes to -60 by the formula, 20 * -3.
// The rows are rounded: half volume is -6.0206 dB, within the tolerance of 0.005 around -6.02.
INSTANTIATE_TEST_SUITE_P(Volumes, AudioGain,
    testing::Values(GainCase{"Silent", 0, -60}, GainCase{"Unchanged", 1, 0}, GainCase{"Half", 0.5, -6.02},
        GainCase{"Loudest", 4, 12.04}, GainCase{"Thousandth", 0.001, -60}),
    rowName);

// The clip's own volume wins over volumeDb in its settings, keyframes win over the clip's
// fade-out, and panEnabled comes from the settings.
TEST(AudioSettingsView, ShowsTheClipFieldsUnlessKeyframesGovern)
{
    Project project = audioTimeline();
    Clip& clip = project.clips[0];
    clip.fadeInMs = 300;
    clip.fadeOutMs = 400;
    clip.volume = 0.5;
    clip.audioSettings = QJsonObject{{QStringLiteral("panEnabled"), true}, {QStringLiteral("volumeDb"), 3},
        {QStringLiteral("keys"), QJsonObject{{QStringLiteral("fadeOut"), keyframes({{1000, 100}, {3000, 300}})}}}};
    // The playhead at 1000 plays media time 2000, halfway between the fade-out's keyframes.
    const QVariantMap map = audioInspectorMap(project, clips({0}), 1000, false);
    EXPECT_NEAR(map.value(QStringLiteral("volumeDb")).toDouble(), -6.02, 0.005)
        << "the clip's volume, not the stale key";
    EXPECT_EQ(map.value(QStringLiteral("fadeIn")), QVariant(qint64(300)));
    // Media time 2000 lies midway between (1000, 100) and (3000, 300), which gives 200 and not the
    // 400 of the clip field.
    EXPECT_DOUBLE_EQ(map.value(QStringLiteral("fadeOut")).toDouble(), 200);
    EXPECT_TRUE(map.value(QStringLiteral("panEnabled")).toBool());
    EXPECT_EQ(map.value(QStringLiteral("sourceTime")).toLongLong(), 2000);
    EXPECT_EQ(map.value(QStringLiteral("length")).toLongLong(), 4000);
    EXPECT_TRUE(map.value(QStringLiteral("canKeyframe")).toBool());
    EXPECT_EQ(map.value(QStringLiteral("keys")).toMap().value(QStringLiteral("fadeOut")).toList().size(), 2);
    EXPECT_EQ(map.value(QStringLiteral("voiceResource")).toString(), QString());
    EXPECT_EQ(map.value(QStringLiteral("effectResource")).toString(), QString());
    EXPECT_EQ(map.value(QStringLiteral("mixed")).toStringList(), QStringList());
}

// sourceTime is expected even where canKeyframe is false: the time shown is clamped into the clip,
// while a keyframe needs an unlocked selection and the playhead on each selected clip.
struct PlayheadCase {
    const char* name;
    SelectionLists lists;
    qint64 playhead;
    bool locked;
    qint64 sourceTime;
    bool canKeyframe;
};

class AudioPlayhead : public testing::TestWithParam<PlayheadCase> { };

// The media time shown and whether keyframes can be set there.
TEST_P(AudioPlayhead, HoldsTheTimeInsideTheClip)
{
    const PlayheadCase& row = GetParam();
    const QVariantMap map = audioInspectorMap(audioTimeline(), row.lists, row.playhead, row.locked);
    EXPECT_EQ(map.value(QStringLiteral("sourceTime")).toLongLong(), row.sourceTime);
    EXPECT_EQ(map.value(QStringLiteral("canKeyframe")).toBool(), row.canKeyframe);
}

// Clip 1 covers 4000..10000, end excluded: 9999 gives 5999, and at 10000 the time stays at 5999
// but no keyframe can be set. Clip 2 plays backwards from 10000, so its first millisecond is media
// time 3999 and 11000 gives 3999 - 1000 = 2999. The music clip gives 500 + (3000 - 2000) = 1500.
// In the last row the playhead is on clip 0 but before clip 1, which is enough to refuse
// keyframes.
INSTANTIATE_TEST_SUITE_P(Times, AudioPlayhead,
    testing::Values(PlayheadCase{"BeforeAClip", clips({1}), 1000, false, 0, false},
        PlayheadCase{"AtTheClipStart", clips({1}), 4000, false, 0, true},
        PlayheadCase{"OnTheLastMillisecond", clips({1}), 9999, false, 5999, true},
        PlayheadCase{"AfterTheClip", clips({1}), 10000, false, 5999, false},
        PlayheadCase{"BeforeAReversedClip", clips({2}), 0, false, 3999, false},
        PlayheadCase{"InsideAReversedClip", clips({2}), 11000, false, 2999, true},
        PlayheadCase{"LockedSelection", clips({1}), 5000, true, 1000, false},
        PlayheadCase{"MusicClip", clips({}, {0}), 3000, false, 1500, true},
        PlayheadCase{"OneClipOffThePlayhead", clips({0, 1}), 1000, false, 2000, false}),
    rowName);

// The playhead is on the clip and nothing is locked, so the detached mark alone makes canKeyframe
// false.
TEST(AudioSettingsView, ADetachedClipShowsItsSoundAsGone)
{
    Project project = audioTimeline();
    project.clips[0].audioSettings.insert(QStringLiteral("detached"), true);
    const QVariantMap map = audioInspectorMap(project, clips({0}), 1000, false);
    EXPECT_TRUE(map.value(QStringLiteral("detached")).toBool());
    EXPECT_FALSE(map.value(QStringLiteral("available")).toBool());
    EXPECT_FALSE(map.value(QStringLiteral("canKeyframe")).toBool());
}

// mixed lists the keys whose values differ between the selected clips, including values worked out
// from the playhead, in alphabetical order.
TEST(AudioSettingsView, MixedNamesWhatTheSelectedClipsDisagreeOn)
{
    Project project = audioTimeline();
    project.clips[1].volume = 0.5;
    project.clips[1].audioSettings.insert(QStringLiteral("voice"), QStringLiteral("robot"));
    // Clip 1 is as long as the music clip would need, and the playhead lies on clip 0 only.
    const QVariantMap map = audioInspectorMap(project, clips({0, 1}), 1000, false);
    // At 1000 clip 0 shows media time 2000 and can take a keyframe; clip 1 starts at 4000, so its
    // time is clamped to 0 and it cannot. The lengths are 4000 and 6000.
    EXPECT_EQ(map.value(QStringLiteral("mixed")).toStringList(),
        (QStringList{QStringLiteral("canKeyframe"), QStringLiteral("length"), QStringLiteral("sourceTime"),
            QStringLiteral("voice"), QStringLiteral("volumeDb")}));
    EXPECT_DOUBLE_EQ(map.value(QStringLiteral("volumeDb")).toDouble(), 0) << "the target's value shows";
    EXPECT_EQ(map.value(QStringLiteral("voice")).toString(), QStringLiteral("none"));
    EXPECT_EQ(map.value(QStringLiteral("length")).toLongLong(), 4000) << "the shortest selected clip";
    EXPECT_FALSE(map.value(QStringLiteral("canKeyframe")).toBool());

    // A main clip and a music clip: the music clip shows, the main clip counts for the rest.
    const QVariantMap both = audioInspectorMap(project, clips({0}, {0}), 2500, false);
    // The music clip gives 500 + (2500 - 2000) = 1000, where clip 0 would give 3500.
    EXPECT_EQ(both.value(QStringLiteral("sourceTime")).toLongLong(), 1000);
    // The target is 8000 long, yet the 4000 of clip 0 is shown: length is the minimum over the
    // selection, not the target's own value.
    EXPECT_EQ(both.value(QStringLiteral("length")).toLongLong(), 4000);
    EXPECT_TRUE(both.value(QStringLiteral("canKeyframe")).toBool());
    EXPECT_EQ(both.value(QStringLiteral("mixed")).toStringList(),
        (QStringList{QStringLiteral("length"), QStringLiteral("sourceTime")}));
}

TEST(AudioSettingsView, NamesTheResourcesAppliedAsPresets)
{
    Project project = audioTimeline();
    // Resource names are stored under the clip's id, here "m", so clip 0 with the id "a" must not
    // pick them up.
    project.library.insert(QStringLiteral("audioResources"),
        QJsonObject{{QStringLiteral("m"),
            QJsonObject{{QStringLiteral("voice"), QStringLiteral("res-voice")}, {QStringLiteral("effect"), 7}}}});
    const QVariantMap map = audioInspectorMap(project, clips({}, {0}), 3000, false);
    EXPECT_EQ(map.value(QStringLiteral("voiceResource")), QVariant(QStringLiteral("res-voice")));
    EXPECT_EQ(map.value(QStringLiteral("effectResource")), QVariant(QString())) << "a value that is no text";
    EXPECT_EQ(audioInspectorMap(project, clips({0}), 3000, false).value(QStringLiteral("voiceResource")),
        QVariant(QString()));
}

// count includes the leading "none" entry; second and last are the ids at index 1 and at the end,
// which pin the order without repeating the table.
struct CatalogCase {
    const char* name;
    const char* kind;
    int count;
    const char* second;
    const char* last;
};

class AudioCatalog : public testing::TestWithParam<CatalogCase> { };

TEST_P(AudioCatalog, ListsOneKindInItsOrder)
{
    const CatalogCase& row = GetParam();
    const QVariantList catalog = audioPresetCatalog(QString::fromLatin1(row.kind));
    ASSERT_EQ(catalog.size(), row.count);
    const QVariantMap none = catalog.first().toMap();
    // An entry has just these three members. The texts are expected untranslated, so the test
    // counts on the interface language being zh.
    EXPECT_EQ(none,
        (QVariantMap{{QStringLiteral("id"), QStringLiteral("none")}, {QStringLiteral("name"), QStringLiteral("无")},
            {QStringLiteral("category"), QStringLiteral("全部")}}));
    EXPECT_EQ(catalog.at(1).toMap().value(QStringLiteral("id")).toString(), QString::fromLatin1(row.second));
    EXPECT_EQ(catalog.last().toMap().value(QStringLiteral("id")).toString(), QString::fromLatin1(row.last));
}

// Just the exact kind "voice" gives the voice list; the empty kind and "Voice" both end up with
// the 22 effects.
INSTANTIATE_TEST_SUITE_P(Kinds, AudioCatalog,
    testing::Values(CatalogCase{"Voice", "voice", 15, "warmMale", "cartoon"},
        CatalogCase{"Effect", "effect", 22, "room", "flanger"}, CatalogCase{"Empty", "", 22, "room", "flanger"},
        CatalogCase{"CapitalisedVoice", "Voice", 22, "room", "flanger"}),
    rowName);

// Categories come back further down the table, so the list must be neither sorted nor grouped.
TEST(AudioCatalog, KeepsTheCategoriesInTableOrder)
{
    QStringList categories;
    for (const AudioPreset& preset : audioPresets(QStringLiteral("voice")))
        categories.append(QString::fromUtf8(preset.category));
    EXPECT_EQ(categories,
        (QStringList{"全部", "男声", "男声", "女声", "女声", "特色", "特色", "特色", "特色", "男声", "男声", "女声",
            "女声", "特色", "特色"}));
}

// Every preset id is a value the settings accept, and each one but "none" is heard.
TEST(AudioCatalog, EveryPresetIsAcceptedAndHeard)
{
    for (const char* kind : {"voice", "effect"}) {
        const QString key = QString::fromLatin1(kind);
        for (const AudioPreset& preset : audioPresets(key)) {
            const QJsonObject settings{{key, QString::fromLatin1(preset.id)}};
            EXPECT_TRUE(validAudioSettings(settings)) << preset.id;
            // A preset counts as heard if it yields a filter. An id added to the table without one
            // fails here, with the id in the message.
            const bool heard = !audioEffectFilters(settings, 0, 1000, 1.0, false).isEmpty();
            EXPECT_EQ(heard, QLatin1String(preset.id) != QLatin1String("none")) << preset.id;
        }
    }
}

TEST(AudioCatalog, NamesShowInTheInterfaceLanguage)
{
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    language->setLanguage(QStringLiteral("en"));
    const QString none = language->text(QStringLiteral("无"));
    const QString all = language->text(QStringLiteral("全部"));
    const QString space = language->text(QStringLiteral("空间"));
    // The catalogue takes its texts when it is built, so this list stays English after the
    // language goes back to zh.
    const QVariantList effects = audioPresetCatalog(QStringLiteral("effect"));
    // The language object is shared. Switching back before the next check that can end the test
    // keeps other tests, which expect Chinese names, from running in English.
    language->setLanguage(QStringLiteral("zh"));
    // If text() gave back its input, the comparisons below would pass without any translation, so
    // that is ruled out first.
    ASSERT_NE(none, QStringLiteral("无")) << "the English table names the preset";
    const QVariantMap first = effects.first().toMap();
    EXPECT_EQ(first.value(QStringLiteral("name")).toString(), none);
    EXPECT_EQ(first.value(QStringLiteral("category")).toString(), all);
    EXPECT_EQ(first.value(QStringLiteral("id")).toString(), QStringLiteral("none"));
    EXPECT_EQ(effects.at(1).toMap().value(QStringLiteral("category")).toString(), space);
    EXPECT_EQ(audioPresetCatalog(QStringLiteral("effect")).first().toMap().value(QStringLiteral("name")).toString(),
        QStringLiteral("无"));
}

} // namespace
} // namespace tesk
