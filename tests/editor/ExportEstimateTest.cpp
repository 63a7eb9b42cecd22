/*
 * Checks the forecast of size and time made before an export, the refusal when a disk is too
 * small, and the names and settings keys of export folders. The forecast tests send a one-minute
 * project and a settings map through exportRequestOf into exportEstimate. Expected sizes are
 * worked out again here, so a changed rate or overhead has to change in both places.
 */
#include "editor/Export/ExportEstimate.h"
#include "TimelineBuilder.h"
#include "app/PreferenceKeys.h"
#include "model/Project.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

// Canvas size and frame rate stay at the Project defaults, and the expected numbers below hold
// only while these are 1920 by 1080 at 30.
Project sixtySeconds()
{
    Project project;
    Asset asset;
    asset.id = QStringLiteral("a");
    asset.path = QStringLiteral("/media/a.mp4");
    asset.durationMs = 60000;
    project.assets << asset;
    project.clips << makeClip(QStringLiteral("a"), 0, 60000);
    return project;
}

TEST(ExportEstimate, FollowsTheTableForEachSection)
{
    const Project project = sixtySeconds();
    const double pixels = 1920.0 * 1080.0;
    // Kilobits per second: 2073600 * 30 * 0.1 / 1000 = 6220.8. With 192 for the sound, times 125
    // bytes per kilobit, 60 seconds and 2 percent on top, the default video comes to about 49
    // million bytes.
    const double video = pixels * 30 * 0.1 / 1000;
    struct Row {
        const char* reason;
        QVariantMap settings;
        qint64 bytes;
        int seconds;
    };
    // A GIF 480 high has 480 * 480 * 1920 / 1080 = 409600 pixels a frame, which at 15 frames a
    // second gives 40 seconds of work. Height 0 takes the canvas height, where 202.5 rounds up to
    // 203. Format names match by exact case, so "WAV" is sized by bit rate and not by samples.
    const Row rows[] = {
        {"nothingChosen", {}, 0, 0},
        {"videoAtDefaults", {{QStringLiteral("video"), true}}, qint64((192 + video) * 125 * 60 * 1.02), 30},
        {"hevcTakesTwiceAsLong",
            {{QStringLiteral("video"), true}, {QStringLiteral("videoCodec"), QStringLiteral("hevc")}},
            qint64((192 + video) * 125 * 60 * 1.02), 60},
        {"givenBitrate", {{QStringLiteral("video"), true}, {QStringLiteral("videoBitrate"), 8000}},
            qint64((192 + 8000) * 125 * 60 * 1.02), 30},
        {"wav", {{QStringLiteral("audio"), true}, {QStringLiteral("audioFormat"), QStringLiteral("wav")}},
            qint64(4 * 48000.0 * 60 * 1.02), 3},
        {"capitalWavIsABitRateFormat",
            {{QStringLiteral("audio"), true}, {QStringLiteral("audioFormat"), QStringLiteral("WAV")}},
            qint64(192 * 125 * 60 * 1.02), 3},
        {"flac", {{QStringLiteral("audio"), true}, {QStringLiteral("audioFormat"), QStringLiteral("flac")}},
            qint64(2.5 * 48000 * 60 * 1.02), 3},
        {"gifAtDefaults", {{QStringLiteral("gif"), true}}, qint64(15 * (480.0 * 480 * 1920 / 1080) * 0.35 * 60 * 1.02),
            int(std::ceil((480.0 * 480 * 1920 / 1080) * 15 * 60 / (640.0 * 480 * 30)))},
        {"gifHeightZeroIsTheCanvas", {{QStringLiteral("gif"), true}, {QStringLiteral("gifHeight"), 0}},
            qint64(15 * (1080.0 * 1080 * 1920 / 1080) * 0.35 * 60 * 1.02),
            int(std::ceil((1080.0 * 1920) * 15 * 60 / (640.0 * 480 * 30)))},
    };
    for (const Row& row : rows) {
        const QVariantMap estimate = exportEstimate(project, exportRequestOf(row.settings));
        EXPECT_EQ(estimate.value(QStringLiteral("durationMs")).toLongLong(), 60000) << row.reason;
        EXPECT_EQ(estimate.value(QStringLiteral("bytes")).toLongLong(), row.bytes) << row.reason;
        EXPECT_EQ(estimate.value(QStringLiteral("seconds")).toInt(), row.seconds) << row.reason;
    }
}

TEST(ExportEstimate, ATinyCanvasGetsTheVideoRateFloorAndSubtitlesCountTheirTexts)
{
    Project project = sixtySeconds();
    project.canvasWidth = 160;
    project.canvasHeight = 90;
    // This canvas works out at 160 * 90 * 30 * 0.1 / 1000 = 43.2 kilobits per second, so the floor
    // of 1000 applies.
    QVariantMap estimate = exportEstimate(project, exportRequestOf({{QStringLiteral("video"), true}}));
    EXPECT_EQ(estimate.value(QStringLiteral("bytes")).toLongLong(), qint64((192 + 1000) * 125 * 60 * 1.02));

    project.texts = {TextClip{}, TextClip{}, TextClip{}};
    estimate = exportEstimate(project, exportRequestOf({{QStringLiteral("subtitle"), true}}));
    EXPECT_EQ(estimate.value(QStringLiteral("bytes")).toLongLong(), 183);
    EXPECT_EQ(estimate.value(QStringLiteral("seconds")).toInt(), 1);
}

TEST(ExportEstimate, AnExportThatCannotFitTheDiskIsRefusedBeforeItStarts)
{
    QTemporaryDir target;
    // The clip lasts one second but starts near the time limit, so the huge size comes from the
    // empty time before it. An estimate from clip lengths alone would let this export start.
    const Project endless = Timeline().magnetOff().clip(QStringLiteral("c"), 0, kMaxProjectTimeMs - 5000, 1000).project;
    ASSERT_TRUE(endless.valid());
    struct Row {
        const char* reason;
        const Project* project;
        bool refused;
    };
    const Project minute = Timeline().clip(QStringLiteral("c"), 0, 0, 60000).project;
    const Row rows[] = {
        {"a minute fits", &minute, false},
        {"a clip near the time limit fits no disk", &endless, true},
    };
    for (const Row& row : rows) {
        const QString refusal = exportSpaceRefusal(*row.project, {{QStringLiteral("video"), true}}, target.path());
        EXPECT_EQ(!refusal.isEmpty(), row.refused) << row.reason;
        if (row.refused) {
            EXPECT_TRUE(refusal.startsWith(QStringLiteral("磁盘空间不足"))) << refusal.toStdString();
        }
    }
}

TEST(ExportEstimate, TheRefusalNamesASizeAUserCanRead)
{
    // Megabytes round up, so 183 bytes read as 1 MB and 1.2e6 as 2 MB. Gigabytes round to the
    // nearest tenth, 1.24e9 giving 1.2 GB, and a whole number carries no decimal.
    const struct {
        double bytes;
        const char* size;
    } rows[] = {
        {183, "1 MB"},
        {1.2e6, "2 MB"},
        {999e6, "999 MB"},
        {1.24e9, "1.2 GB"},
        {2.5e11, "250 GB"},
    };
    for (const auto& row : rows) {
        const QString text = exportSpaceText(row.bytes);
        EXPECT_TRUE(text.contains(QStringLiteral("约需 ") + QString::fromUtf8(row.size) + QStringLiteral("，")))
            << row.bytes << " " << text.toStdString();
    }
}

TEST(ExportDetails, OutputNamesAreSafeFolderNames)
{
    struct Row {
        const char* given;
        const char* expected;
    };
    // Forbidden characters and tabs become underscores, and outer spaces and dots fall away.
    // Windows device names get a leading underscore even with a suffix; COM10 stays, as the
    // numbered ports reserved there end at COM9. When nothing is left the name is TESK.
    const Row rows[] = {
        {"  Trip: day 1 / part 2.  ", "Trip_ day 1 _ part 2"},
        {"con.txt", "_con.txt"},
        {"LPT3", "_LPT3"},
        {"COM10", "COM10"},
        {" . .. ", "TESK"},
        {"a\tb?", "a_b_"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(exportOutputName(QString::fromUtf8(row.given)), QString::fromUtf8(row.expected)) << row.given;
}

TEST(ExportDetails, TheFolderKeyIsTheDigestOfTheExactPath)
{
    const QString key = exportFolderKey(QStringLiteral("/p/Project.tesk"));
    EXPECT_EQ(key,
        QStringLiteral("export/projectFolders/")
            + QString::fromLatin1(QCryptographicHash::hash("/p/Project.tesk", QCryptographicHash::Sha256).toHex()));
    // The prefix has 22 characters and a SHA-256 digest 64 hexadecimal digits, so the key is
    // equally long for any path.
    EXPECT_EQ(key.size(), 22 + 64);
    EXPECT_NE(key, exportFolderKey(QStringLiteral("/p/project.tesk")));
}

} // namespace
