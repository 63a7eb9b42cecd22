/*
 * Generates a short stereo tone with ffmpeg, imports it through a ResourceClient that has the
 * media prober attached, and waits for the preparation to finish. The import's id selects what to
 * prepare, and the path of the prepared asset is then handed to both trust checks, which must
 * accept it.
 */
#include "editor/Import/ResourceMediaProber.h"
#include "ToolRun.h"
#include "services/MediaSidecar.h"
#include "services/ResourceClient.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// What the resource client writes after probing a user import, the opening batch of a project
// that uses the import trusts: one set of sidecar rules for both.
TEST(ResourceMediaProber, TheOpeningBatchTrustsTheSidecarOfAPreparedImport)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString tone = folder.filePath(QStringLiteral("tone.wav"));
    const test::ToolRun run = test::runFfmpeg(
        {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1.5", "-ac", "2", "-ar", "48000", tone});
    ASSERT_TRUE(run.succeeded()) << run.errors.toStdString();

    ResourceClient client;
    client.setMediaProber(ResourceMediaProber::maker());
    QSignalSpy imported(&client, &ResourceClient::importsCompleted);
    client.importFiles({QUrl::fromLocalFile(tone)}, QStringLiteral("audio"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !imported.isEmpty(); }, 60000));
    const QString id = client.imports(QStringLiteral("audio")).value(0).toMap().value(QStringLiteral("id")).toString();

    QSignalSpy ready(&client, &ResourceClient::mediaReady);
    QSignalSpy failed(&client, &ResourceClient::mediaFailed);
    client.prepareMedia(id, true);
    // Waiting for either signal ends the wait as soon as the preparation fails, so the next
    // assertion can print the failure's message instead of running into the timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ready.isEmpty() || !failed.isEmpty(); }, 60000));
    ASSERT_TRUE(failed.isEmpty()) << failed.at(0).at(2).toString().toStdString();
    const Asset asset = client.mediaAsset(id, true);
    EXPECT_NEAR(double(asset.durationMs), 1500.0, 100.0);
    EXPECT_TRUE(asset.hasAudio);
    EXPECT_TRUE(asset.audioOnly);

    QString thumbnail;
    EXPECT_TRUE(trustedForOpening(asset.path, asset, &thumbnail));
    const std::optional<Asset> again = trustedForResource(asset.path, nullptr);
    ASSERT_TRUE(again.has_value());
    // The second reading must give the very same duration, while the 100 ms margin above only
    // allows for the probe's own rounding of 1.5 s.
    EXPECT_EQ(again->durationMs, asset.durationMs);
}

} // namespace
} // namespace tesk
