/*
 * Runs audio exports through ExportJob::startAudio and checks the resulting files, the refusal
 * messages and what is left in the output folder. SetUp provides a constant tone and a video
 * without sound, twoClips joins them into a two-second timeline, and exportTo turns a whole run
 * into one string that is empty on success. Most tests end by listing the folder, since a
 * successful export must leave just its target and a refused one nothing new. Two tests replace
 * the environment to hide ffmpeg or to put a recording script in its place.
 */
#include "AudioTestSupport.h"
#include "ExportJobSpy.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "export/ExportJob.h"
#include "platform/PathIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::test;

namespace {

class AudioExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tone = constantWav(QStringLiteral("level-half.wav"), 0.5, 6);
        ASSERT_FALSE(tone.isEmpty());
        tone = QFileInfo(tone).absoluteFilePath();
        silent = tesk::testing::MediaFixtures::silentVideo();
        ASSERT_FALSE(silent.isEmpty());
        silent = QFileInfo(silent).absoluteFilePath();
    }

    // Main clips end to end: one second of the tone, then one second of a video without sound.
    Project twoClips() const
    {
        Project project;
        project.assets << soundAsset(QStringLiteral("tone"), tone, true, 6000)
                       << soundAsset(QStringLiteral("silent"), silent, false, 1000);
        project.clips << mainClip(QStringLiteral("tone"), 0, 1000, -1)
                      << mainClip(QStringLiteral("silent"), 0, 1000, -1);
        return project;
    }

    QString in(const QString& name) const { return QDir(out.path()).filePath(name); }
    // Hidden files are included because the job's temporary output starts with a dot; without the
    // flag a leftover would go unnoticed.
    QStringList files() const { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden); }

    // Runs the export to its end; the failure message, or empty on success.
    QString exportTo(const Project& project, const QString& target, const QVariantMap& options = {})
    {
        ExportJob job;
        // Attached before startAudio, which reports refusals while it is still running.
        ExportJobSpy spy(job);
        // The fallback text matters because an empty string means success here: a refusal that
        // sent no message must not look like one.
        if (!job.startAudio(project, target, exportRequestOf(options)))
            return spy.failures.value(0, QStringLiteral("refused without a message"));
        if (!spy.waitForEnd())
            return QStringLiteral("no end");
        // value(0) gives an empty string when no failure was recorded.
        return spy.failures.value(0);
    }

    QString tone;
    QString silent;
    QTemporaryDir out;
};

TEST_F(AudioExportTest, WavHoldsTheExactLengthAndSilenceWhereAClipHasNoSound)
{
    const QString target = in(QStringLiteral("mix.wav"));
    ASSERT_EQ(exportTo(twoClips(), target), QString());
    const QVector<float> samples = decodeAudio(target);
    // Two seconds at 48000 samples a second in two interleaved channels: 192000 values.
    ASSERT_EQ(samples.size(), 2 * 48000 * 2);
    // The level after 16-bit storage: 0.5 × 32767 is 16383.5, rounded to 16384, and divided by
    // 32768 that is 0.5 again.
    const float level = float(qRound(0.5 * 32767)) / 32768.0f;
    // Samples the first second sparsely. The step is odd, so the checks alternate between the left
    // and right channels.
    for (qsizetype i = 0; i < 48000 * 2; i += 997)
        ASSERT_NEAR(samples.at(i), level, 1.0 / 32768) << i;
    // From the one-second mark on, each value is compared exactly, because silence must not carry
    // even a rounding step of the tone.
    for (qsizetype i = 48000 * 2; i < samples.size(); ++i)
        ASSERT_EQ(samples.at(i), 0.0f) << i;
    EXPECT_EQ(files(), QStringList{QStringLiteral("mix.wav")});
}

TEST_F(AudioExportTest, EachFormatHasItsCodecRateAndChannels)
{
    const QString ffprobe = ffprobeProgram();
    ASSERT_FALSE(ffprobe.isEmpty());
    struct Row {
        const char* name;
        QVariantMap options;
        const char* codec;
        const char* rate;
    };
    // Rows without options show the default rate of 48000, and the capital suffix shows that the
    // format is chosen regardless of case. Names must differ, since an existing target is refused.
    const Row rows[] = {
        {"mix.wav", {{"audioRate", 44100}}, "pcm_s16le", "44100"},
        {"mix.mp3", {{"audioRate", 44100}, {"audioBitrate", 320}}, "mp3", "44100"},
        {"mix.m4a", {{"audioRate", 22050}, {"audioBitrate", 256}}, "aac", "22050"},
        {"mix.flac", {}, "flac", "48000"},
        {"CAPS.MP3", {}, "mp3", "48000"},
    };
    for (const Row& row : rows) {
        const QString target = in(QString::fromLatin1(row.name));
        ASSERT_EQ(exportTo(twoClips(), target, row.options), QString()) << row.name;
        QProcess probe;
        // This output form prints bare key=value lines. The checks below include the line end, so
        // a value cannot match as the beginning of a longer one.
        probe.start(ffprobe,
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                QStringLiteral("stream=codec_name,sample_rate,channels"), QStringLiteral("-of"),
                QStringLiteral("default=nw=1"), target});
        ASSERT_TRUE(probe.waitForFinished(30000));
        const QString report = QString::fromUtf8(probe.readAllStandardOutput());
        EXPECT_TRUE(report.contains(QStringLiteral("codec_name=%1\n").arg(row.codec)))
            << row.name << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("sample_rate=%1\n").arg(row.rate)))
            << row.name << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("channels=2\n"))) << row.name << report.toStdString();
    }
    EXPECT_EQ(files().size(), 5) << files().join(' ').toStdString();
}

TEST_F(AudioExportTest, RefusalsComeInTheirOrderAndLeaveNothing)
{
    // An existing file for the targetExists row, and the one file that may remain at the end.
    writeFile(in(QStringLiteral("taken.wav")), "x");
    // Lets a target be written as sub/../gone.wav: different text, but the same file as the asset
    // gone.wav.
    QDir(out.path()).mkdir(QStringLiteral("sub"));
    // The tone is still audible in this project, so the missing music file is what causes the
    // refusal.
    Project lost = twoClips();
    lost.assets << soundAsset(QStringLiteral("lost"), in(QStringLiteral("lost.wav")), true, 1000);
    lost.music << musicClip(QStringLiteral("lost"), 0, 1000, 0);
    // The asset's file is never created, so the check for an existing target cannot fire before
    // the one for overwriting an asset.
    Project missingMain = twoClips();
    missingMain.assets << soundAsset(QStringLiteral("gone"), in(QStringLiteral("gone.wav")), true, 1000);
    missingMain.clips << mainClip(QStringLiteral("gone"), 0, 1000, -1);
    Project noSound = twoClips();
    // Leaves the clip whose asset has no sound.
    noSound.clips.removeFirst();
    Project invalid = twoClips();
    invalid.clips[0].outMs = -5;
    const Project good = twoClips();

    struct Row {
        const char* reason;
        Project project;
        QString target;
        QVariantMap options;
        QString message;
    };
    // Some rows hold two faults to pin down which check comes first: an invalid project wins over
    // an unknown suffix, and an existing target wins over a rate of 1. The m4a row refuses 320 at
    // a rate of 22050, where the format test above exports with 256.
    const Row rows[] = {
        {"invalidProject", invalid, in("a.wav"), {}, "请选择有效的音频片段。"},
        {"emptyTimeline", Project(), in("a.wav"), {}, "请选择有效的音频片段。"},
        {"invalidBeatsFormat", invalid, in("a.ogg"), {}, "请选择有效的音频片段。"},
        {"unknownSuffix", good, in("a.ogg"), {}, "请选择有效的音频导出目录和格式。"},
        {"bareAacIsNoOutput", good, in("a.aac"), {}, "请选择有效的音频导出目录和格式。"},
        {"missingFolder", good, in("nowhere/a.wav"), {}, "请选择有效的音频导出目录和格式。"},
        {"targetExists", good, in("taken.wav"), {{"audioRate", 1}}, "目标文件已存在，请选择新的文件名。"},
        {"targetIsAnAssetUnderThePathRule", missingMain, out.path() + "/sub/../gone.wav", {},
            "导出文件不能覆盖原素材。"},
        {"musicFileMissing", lost, in("a.wav"), {}, "找不到音频素材：" + in("lost.wav")},
        {"nothingAudible", noSound, in("a.wav"), {}, "时间线中没有可听音频"},
        {"rateNotListed", good, in("a.wav"), {{"audioRate", 44000}}, "导出配置无效"},
        {"wavStillChecksTheBitrate", good, in("a.wav"), {{"audioBitrate", 100}}, "导出配置无效"},
        {"mp3RateOutsideItsThree", good, in("a.mp3"), {{"audioRate", 22050}}, "导出配置无效"},
        {"mp3BitrateAbove320", good, in("a.mp3"), {{"audioBitrate", 384}}, "导出配置无效"},
        {"m4aBitrateTooHighForTheRate", good, in("a.m4a"), {{"audioRate", 22050}, {"audioBitrate", 320}},
            "导出配置无效"},
        {"m4aRateAbove96000", good, in("a.m4a"), {{"audioRate", 176400}}, "导出配置无效"},
    };
    for (const Row& row : rows) {
        ExportJob job;
        ExportJobSpy spy(job);
        EXPECT_FALSE(job.startAudio(row.project, row.target, exportRequestOf(row.options))) << row.reason;
        // Comparing the whole list also shows that a refusal is reported exactly once.
        EXPECT_EQ(spy.failures, QStringList{row.message}) << row.reason;
        EXPECT_FALSE(job.running()) << row.reason;
    }
    EXPECT_EQ(files(), QStringList{QStringLiteral("taken.wav")}) << files().join(' ').toStdString();
}

TEST_F(AudioExportTest, AnAssetNamedUnderAnotherCaseIsRefusedWhereThePlatformIgnoresCase)
{
    Project project = twoClips();
    // The file is never created, so neither branch below can be refused because its target already
    // exists.
    project.assets << soundAsset(QStringLiteral("gone"), in(QStringLiteral("Gone.wav")), true, 1000);
    project.clips << mainClip(QStringLiteral("gone"), 0, 1000, -1);
    const QString message = exportTo(project, in(QStringLiteral("gone.wav")));
    if (platform::pathCaseSensitivity() == Qt::CaseInsensitive)
        EXPECT_EQ(message, QStringLiteral("导出文件不能覆盖原素材。"));
    else
        EXPECT_EQ(message, QString()); // another file on this platform: exported, missing main clip dropped
}

TEST_F(AudioExportTest, NoFfmpegIsRefused)
{
    // A folder without programs becomes the whole search path, so looking there for ffmpeg finds
    // nothing.
    QTemporaryDir empty;
    ScopedEnvironment ffmpeg("TESK_FFMPEG", "");
    ScopedEnvironment path("PATH", empty.path().toLocal8Bit());
    EXPECT_EQ(exportTo(twoClips(), in(QStringLiteral("a.wav"))),
        QStringLiteral("未找到 FFmpeg。请运行 scripts/setup-tools.ps1。"));
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(AudioExportTest, AnOverlongCommandIsRefusedAndItsScriptRemoved)
{
    // Deep folders make every input path long; enough clips push the command past its limit.
    QString folder = out.path();
    // Eight levels of 201 characters add 1608 to the path, and twenty clips that repeat it come to
    // more than 32,000. The length comes from depth because file systems commonly limit a single
    // name to 255.
    for (int i = 0; i < 8; ++i)
        folder += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString longTone = folder + QStringLiteral("/tone.wav");
    ASSERT_TRUE(QFile::copy(tone, longTone));
    Project project;
    project.positioned = true;
    project.assets << soundAsset(QStringLiteral("tone"), longTone, true, 6000);
    // The clips are placed one second apart and so do not overlap.
    for (int i = 0; i < 20; ++i)
        project.music << musicClip(QStringLiteral("tone"), 0, 1000, i * 1000);
    EXPECT_EQ(exportTo(project, in(QStringLiteral("a.wav"))), QStringLiteral("路径过长，请缩短素材路径。"));
    // The refusal comes after the filter script was written, so an empty folder shows that it was
    // removed again.
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
}

TEST_F(AudioExportTest, TheFilterScriptLiesBesideTheTargetWhileFfmpegRuns)
{
    // A folder apart from the export target, so the fake program and its notes do not appear in
    // files().
    QTemporaryDir bin;
    const QString fake = QDir(bin.path()).filePath(QStringLiteral("ffmpeg"));
    const QString copy = QDir(bin.path()).filePath(QStringLiteral("script-copy"));
    const QString outputName = QDir(bin.path()).filePath(QStringLiteral("output-name"));
    // Copies the script given after -filter_complex_script and notes where the output goes,
    // then writes a one-byte output.
    writeFile(fake,
        "#!/bin/sh\nwhile [ $# -gt 1 ]; do [ \"$1\" = -filter_complex_script ] && cp \"$2\" '" + copy.toLocal8Bit()
            + "'; shift; done\nprintf '%s' \"$1\" > '" + outputName.toLocal8Bit() + "'\nprintf x > \"$1\"\n");
    // Without the execute permission the script could not be started as a program.
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ScopedEnvironment ffmpeg("TESK_FFMPEG", fake.toLocal8Bit());
    ASSERT_EQ(exportTo(twoClips(), in(QStringLiteral("A.WAV"))), QString());
    // Hidden, beside the target, with the suffix in lower case.
    const QFileInfo temporary(QString::fromUtf8(readFile(outputName)));
    EXPECT_EQ(temporary.absolutePath(), QFileInfo(out.path()).absoluteFilePath());
    EXPECT_TRUE(temporary.fileName().startsWith(QStringLiteral(".tesk-")));
    EXPECT_TRUE(temporary.fileName().endsWith(QStringLiteral(".wav")));
    // Six characters of prefix, 36 in between and four of suffix: 46 in all.
    EXPECT_EQ(temporary.fileName().size(), 6 + 36 + 4);
    // Rebuilds the expected graph from the same project: rendered first, then made explicit, then
    // turned into filters. A change to how the job prepares its project must be repeated here, or
    // the texts differ.
    const AudioGraph graph = buildAudioGraph(
        [&] {
            Project work = twoClips().rendered(8);
            work.makeExplicit();
            return work;
        }(),
        false, 0);
    // Compares the copy, because the script itself is gone once the job ends. In ffmpeg's syntax
    // the semicolon separates the chains.
    EXPECT_EQ(readFile(copy), graph.filters.join(QStringLiteral(";\n")).toUtf8());
    // The finished file carries the name as requested, in capitals, although the temporary one
    // used a lower-case suffix.
    EXPECT_EQ(files(), QStringList{QStringLiteral("A.WAV")});
}

} // namespace
