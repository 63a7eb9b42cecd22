// The rules of applying catalogue resources, without the controller.
#include "editor/Resources/ResourceApplication.h"
#include "../support/TestProject.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Builds the smallest manifest a sound preset needs here: what it sets lies under "properties"
// inside "definition".
QJsonObject presetManifest(const QString& id, const QJsonObject& properties)
{
    return {
        {"id", id}, {"kind", "audiopreset"}, {"version", "1"}, {"definition", QJsonObject{{"properties", properties}}}};
}

TEST(ResourceApplication, EveryKindHasItsDispatch)
{
    struct Case {
        const char* kind;
        ResourceDispatch dispatch;
    };
    // Kinds are compared exactly, upper and lower case included: "sticker" has its own dispatch,
    // while "Sticker" is only recorded, just like the unlisted "font".
    const Case cases[] = {
        {"audiopreset", ResourceDispatch::SoundPreset},
        {"adjustment", ResourceDispatch::Adjustment},
        {"video", ResourceDispatch::Media},
        {"audio", ResourceDispatch::Media},
        {"sticker", ResourceDispatch::Sticker},
        {"animation", ResourceDispatch::ClipEffect},
        {"effect", ResourceDispatch::ClipEffect},
        {"textpreset", ResourceDispatch::TextLook},
        {"bubble", ResourceDispatch::TextDecoration},
        {"wordart", ResourceDispatch::TextDecoration},
        {"transition", ResourceDispatch::Transition},
        {"Sticker", ResourceDispatch::RecordOnly},
        {"font", ResourceDispatch::RecordOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(resourceDispatch(QString::fromLatin1(c.kind)), c.dispatch);
    }
}

TEST(ResourceApplication, OnlyAnExplicitTimeMakesARepeat)
{
    ResourceUse first{QStringLiteral("/p.tesk"), QStringLiteral("main"), QStringLiteral("c1"), 500, 500};
    const QList<ResourceUse> pending{first};
    EXPECT_TRUE(repeatedResourceUse(pending, first));
    ResourceUse playhead = first;
    // With -1 in askedTime even an identical pending use does not count as a repeat, so each
    // request for the playhead is carried out by itself.
    playhead.askedTime = -1;
    EXPECT_FALSE(repeatedResourceUse(QList<ResourceUse>{playhead}, playhead)) << "the playhead is never a repeat";
    ResourceUse otherTarget = first;
    otherTarget.target = QStringLiteral("c2");
    EXPECT_FALSE(repeatedResourceUse(pending, otherTarget));
    // Target and time are the same here. Another timeline alone is enough to make it a different
    // use.
    ResourceUse otherTimeline = first;
    otherTimeline.timelineId = QStringLiteral("t2");
    EXPECT_FALSE(repeatedResourceUse(pending, otherTimeline));
}

TEST(ResourceApplication, IntentsOfAFailedResourceGoWhateverTheirTarget)
{
    // The key is the resource id, a colon and the target. Dropping r1 must take its entry with an
    // empty target too, whatever the stored decision, yet leave r10, whose id merely begins with
    // the same letters.
    QHash<QString, bool> intents{{resourceIntentKey("r1", "c1"), true}, {resourceIntentKey("r1", ""), false},
        {resourceIntentKey("r10", "c1"), true}};
    dropResourceIntents(intents, QStringLiteral("r1"));
    EXPECT_EQ(intents.keys(), QStringList{QStringLiteral("r10:c1")});
}

TEST(ResourceApplication, ASoundPresetTogglesPerClipAndSlot)
{
    Project project;
    project.assets.append(test::TestAsset(QStringLiteral("a"), QStringLiteral("/m/a.wav")).lasting(9000).audioOnly());
    MusicClip music = test::musicClip(QStringLiteral("a"), 0, 2000, 0);
    music.id = QStringLiteral("m1");
    music.lane = 1;
    project.music.append(music);
    Clip locked = test::mainClip(QStringLiteral("a"), 0, 2000, 0);
    locked.id = QStringLiteral("c1");
    locked.lane = 1;
    project.clips.append(locked);
    project.videoLaneCount = 2;
    // Lane 1 is the locked one, and c1 lies on it. The clip is there to be refused further down.
    project.videoLaneStates.insert(1, TrackState{true, true, false, false});
    const QJsonObject echo = presetManifest(QStringLiteral("echo"), {{"effect", "echo-hall"}});

    // With nullopt the clip's own state decides: m1 does not carry the preset yet, so this call
    // puts it on and the same call further down takes it off.
    ASSERT_TRUE(toggleSoundPreset(project, echo, QStringLiteral("m1"), std::nullopt, {}));
    EXPECT_EQ(project.music.at(0).audioSettings.value("effect").toString(), QStringLiteral("echo-hall"));
    EXPECT_EQ(
        project.library.value("audioResources").toObject(), (QJsonObject{{"m1", QJsonObject{{"effect", "echo"}}}}));
    EXPECT_TRUE(batchRemovesPreset(project, {QStringLiteral("m1")}, QStringLiteral("effect"), QStringLiteral("echo")));
    // One clip without the preset is enough to make the whole batch apply it: m1 carries it, c1
    // does not.
    EXPECT_FALSE(batchRemovesPreset(project, {QStringLiteral("m1"), QStringLiteral("c1")}, "effect", "echo"));
    EXPECT_TRUE(batchRemovesPreset(project, {}, "effect", "echo")) << "nothing to ask";

    ASSERT_TRUE(toggleSoundPreset(project, echo, QStringLiteral("m1"), std::nullopt, {}));
    EXPECT_EQ(project.music.at(0).audioSettings.value("effect").toString(), QStringLiteral("none"));
    // The entry for m1 stays in the map as an empty object; only its slot is removed.
    EXPECT_EQ(project.library.value("audioResources").toObject(), (QJsonObject{{"m1", QJsonObject{}}}));

    // A given false means "do not remove". Calling it twice leaves the preset on, where two
    // toggles would have cancelled out.
    ASSERT_TRUE(toggleSoundPreset(project, echo, QStringLiteral("m1"), false, {})) << "a fan-out's decision";
    ASSERT_TRUE(toggleSoundPreset(project, echo, QStringLiteral("m1"), false, {}));
    EXPECT_EQ(project.music.at(0).audioSettings.value("effect").toString(), QStringLiteral("echo-hall"));

    EXPECT_FALSE(toggleSoundPreset(project, echo, QStringLiteral("c1"), std::nullopt, {})) << "a locked lane";
    EXPECT_FALSE(toggleSoundPreset(project, echo, QStringLiteral("m1"), std::nullopt, [](const QString&) {
        return true;
    })) << "a busy clip";
    // When a preset names both a voice and an effect, the voice decides the slot and the value,
    // and "x" is passed over.
    const SoundPreset voice = soundPreset(presetManifest("v", {{"voice", "robot"}, {"effect", "x"}}));
    EXPECT_EQ(voice.slot, QStringLiteral("voice"));
    EXPECT_EQ(voice.value, QStringLiteral("robot"));
}

TEST(ResourceApplication, PathsSkipPicturesAndRefuseAMissingFile)
{
    const QJsonObject manifest{{"id", "r"}, {"version", "2"}, {"kind", "sticker"},
        {"files",
            QJsonArray{QJsonObject{{"path", "b/s.png"}}, QJsonObject{{"path", "thumb.png"}, {"role", "thumbnail"}},
                QJsonObject{{"path", "a/p.png"}, {"role", "preview"}}, QJsonObject{{"path", "a/x.json"}}}}};
    QMap<QString, QString> paths;
    ASSERT_TRUE(resourcePaths(
        manifest, [](const QString& path) { return QStringLiteral("/cache/r/") + path; }, paths));
    // Files with the role "thumbnail" or "preview" are left out. The map sorts its keys, so
    // "a/x.json" comes before "b/s.png" although the manifest lists them the other way round.
    EXPECT_EQ(paths.keys(), (QStringList{"a/x.json", "b/s.png"}));
    EXPECT_EQ(resourceRecord(manifest, paths),
        (QJsonObject{{"version", "2"}, {"kind", "sticker"}, {"directory", "/cache/r/a"}}))
        << "the folder of the first path in order";
    // Without paths there is no first file to take a folder from, so the directory stays empty.
    EXPECT_EQ(resourceRecord(manifest, {}).value("directory").toString(), QString());
    // An empty answer from the lookup means the file is missing. One such file makes the whole
    // call fail, even though "b/s.png" is found.
    EXPECT_FALSE(resourcePaths(
        manifest,
        [](const QString& path) { return path == QLatin1String("a/x.json") ? QString() : QStringLiteral("/c"); },
        paths));
}

} // namespace
} // namespace tesk
