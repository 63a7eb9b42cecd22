#include "model/ProjectFileSize.h"
#include "ProjectFileTestSupport.h"

#include <functional>

namespace tesk {
namespace {

using projectfiletest::compact;
using projectfiletest::fixtureJson;

Project fixture()
{
    Project project;
    QString error;
    EXPECT_TRUE(readProjectJson(fixtureJson(QStringLiteral("cues.tesk")), QDir(QStringLiteral("/p")), project, &error))
        << error.toStdString();
    return project;
}

TextClip textAt(qint64 start, const QString& text)
{
    TextClip clip;
    clip.id = newId();
    clip.text = text;
    clip.startMs = start;
    clip.durationMs = 500;
    clip.subtitle = QJsonObject{{QStringLiteral("imported"), true}, {QStringLiteral("format"), QStringLiteral("srt")}};
    return clip;
}

// Each edit builds on the ones before it, as the editor's commits do; after each the ledger
// gives the length of the file the writer makes.
TEST(ProjectFileSize, FollowsTheWrittenFileEditByEdit)
{
    const struct {
        const char* name;
        std::function<void(Project&, QDir&)> edit;
    } rows[] = {
        {"the project as read", [](Project&, QDir&) {}},
        {"a longer text with quotes, a line break and wide characters",
            [](Project& p, QDir&) { p.texts[0].text = QStringLiteral("\"引号\"\n第二行 𝄞 \\ end"); }},
        {"fifty texts added",
            [](Project& p, QDir&) {
                for (int i = 0; i < 50; ++i)
                    p.texts.append(textAt(10000 + i * 600, QStringLiteral("第 %1 条").arg(i)));
            }},
        {"the first text removed", [](Project& p, QDir&) { p.texts.removeFirst(); }},
        {"a text's style document grown",
            [](Project& p, QDir&) { p.texts[3].transform.visual.insert(QStringLiteral("textFontSize"), 72.5); }},
        {"a main clip moved", [](Project& p, QDir&) { p.clips[0].startMs += 1234; }},
        {"the main track on a lane of two digits",
            [](Project& p, QDir&) {
                p.videoLaneCount = 13;
                p.clips[0].lane = 12;
                p.primaryVideoLane = 12;
            }},
        {"the project made sequential", [](Project& p, QDir&) { p.positioned = false; }},
        {"a main clip lengthened while sequential", [](Project& p, QDir&) { p.clips[0].outMs += 5000; }},
        {"another timeline kept", [](Project& p, QDir&) { p.otherTimelines.append(p.captureTimeline()); }},
        {"that timeline renamed",
            [](Project& p, QDir&) {
                p.otherTimelines[0].insert(QStringLiteral("timelineName"), QStringLiteral("第二条时间线"));
            }},
        {"an asset moved deeper into the folder",
            [](Project& p, QDir&) { p.assets[0].path = QStringLiteral("/p/Media/sub/deeper/clip.mp4"); }},
        {"a music clip's volume", [](Project& p, QDir&) { p.music[0].volume = 0.25; }},
        {"the library",
            [](Project& p, QDir&) {
                p.library.insert(QStringLiteral("subtitleOptions"), QJsonObject{{QStringLiteral("highlight"), true}});
            }},
        {"the main video track locked", [](Project& p, QDir&) { p.videoTrack.locked = true; }},
        {"a video lane's state", [](Project& p, QDir&) { p.videoLaneStates[1].muted = true; }},
        {"a track order stored",
            [](Project& p, QDir&) {
                p.trackOrder = {TrackRef{false, 0}};
            }},
        {"the project saved into another folder",
            [](Project&, QDir& folder) { folder = QDir(QStringLiteral("/elsewhere/q")); }},
        {"everything emptied",
            [](Project& p, QDir&) {
                p.texts.clear();
                p.clips.clear();
                p.music.clear();
                p.otherTimelines.clear();
            }},
    };
    Project project = fixture();
    QDir folder(QStringLiteral("/p"));
    ProjectFileSize size;
    for (const auto& row : rows) {
        const Project before = project;
        row.edit(project, folder);
        EXPECT_EQ(size.bytes(project, folder), compact(projectJson(project, folder)).size()) << row.name;
        // The refusal measures the current project after the candidate: the ledger serves both.
        EXPECT_EQ(size.bytes(before, folder), compact(projectJson(before, folder)).size()) << row.name;
        EXPECT_EQ(size.bytes(project, folder), compact(projectJson(project, folder)).size()) << row.name;
    }
}

} // namespace
} // namespace tesk
