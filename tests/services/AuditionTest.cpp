/*
 * Checks how ResourceClient picks a source for the item under the pointer and plays it, from the
 * ffmpeg command line to sound on a private server. The fixtures point TESK_SERVICE_URL at a fake
 * server and fill the cache with a catalogue, downloads and previews, and each test then
 * constructs a client that finds them there. The client's players, sink and decoder are reached by
 * their object names, so renaming one breaks these lookups. Music runs through an ffmpeg process
 * into an audio sink, while the other sounds use a QMediaPlayer.
 */
#include "AccountTestSupport.h"
#include "FakeHttpServer.h"
#include "PulseNullSink.h"
#include "ResourceTestSupport.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "app/Preferences.h"
#include "services/ResourceClient.h"
#include "services/resources/MusicAudition.h"

#include <QAudioSink>
#include <QFile>
#include <QMediaPlayer>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace tesk {
namespace {

using test::FakeHttpServer;
using test::waitUntil;

TEST(AuditionCommand, TheInitialBurstIsAskedOnlyOfReleasesThatKnowIt)
{
    // The option is known from release 6.1 on, so 6.0 and 5.1.6 do without it. A leading n as in
    // n7.0.2 is skipped, but a development build such as N-113400 names no release and counts as
    // not knowing it, as does an empty output. Leaving the option out merely costs the burst,
    // whereas an ffmpeg that does not know it would refuse to start.
    const struct {
        const char* version;
        bool knows;
    } versions[] = {
        {"ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024", false},
        {"ffmpeg version 6.0 Copyright", false},
        {"ffmpeg version 6.1.1-3ubuntu5 Copyright", true},
        {"ffmpeg version n7.0.2 Copyright", true},
        {"ffmpeg version N-113400-g1234abcd Copyright", false},
        {"", false},
    };
    for (const auto& row : versions)
        EXPECT_EQ(resources::knowsInitialBurst(row.version), row.knows) << row.version;

    QAudioFormat format = resources::auditionFormat();
    // A local file may be opened through the file protocol alone, and -readrate 1 has ffmpeg read
    // at playing speed instead of as fast as it can. The default format becomes 48000 Hz, two
    // channels and s16le, written raw to standard output.
    EXPECT_EQ(resources::auditionArguments(QStringLiteral("/m/a.wav"), false, format, false),
        (QStringList{"-nostdin", "-v", "error", "-readrate", "1", "-protocol_whitelist", "file", "-i", "/m/a.wav",
            "-map", "0:a:0", "-vn", "-sn", "-dn", "-ar", "48000", "-ac", "2", "-f", "s16le", "pipe:1"}));
    // Rate, channels and sample type are taken from the format, so Float turns s16le into f32le.
    // The raw output has no header, and a mismatch with the sink would be heard as noise.
    format.setSampleFormat(QAudioFormat::Float);
    format.setSampleRate(44100);
    format.setChannelCount(1);
    // A remote source gets the network protocols instead of file: http and https, with the tcp and
    // tls they run on. The burst option stands in front of -i because it applies to the input.
    EXPECT_EQ(resources::auditionArguments(QStringLiteral("http://127.0.0.1:9/p.mp3"), true, format, true),
        (QStringList{"-nostdin", "-v", "error", "-readrate", "1", "-readrate_initial_burst", "0.2",
            "-protocol_whitelist", "http,https,tcp,tls", "-i", "http://127.0.0.1:9/p.mp3", "-map", "0:a:0", "-vn",
            "-sn", "-dn", "-ar", "44100", "-ac", "1", "-f", "f32le", "pipe:1"}));
}

// A catalogue in the test's cache with downloaded copies and cached previews as each test needs.
class AuditionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        // Held as a member so that the address stays in force for the whole test, including
        // clients made in its body.
        serviceUrl = std::make_unique<test::ScopedEnvironment>("TESK_SERVICE_URL", server.url().toString().toUtf8());
        cache = Preferences::cacheRoot() + QStringLiteral("/Resources");
    }

    // A catalogue item whose preview file has the given content.
    static QJsonObject itemWithPreview(
        const QString& id, const QString& kind, const QString& version, const QByteArray& preview)
    {
        // The catalogue merely describes the preview. Its bytes are nowhere to be found until a
        // test stores them as a blob or has the server send them.
        QJsonObject item = test::item(id, kind, version);
        item.insert(QStringLiteral("previewFile"), test::fileEntry(QStringLiteral("preview.mp3"), preview));
        return item;
    }

    // Writes the whole catalogue anew, so a test passes its items in one call, before it makes the
    // client.
    void storeCatalog(const QJsonArray& items) const
    {
        test::writeFile(
            cache + QStringLiteral("/catalog.json"), test::compactJson(QJsonObject{{"revision", 1}, {"items", items}}));
    }

    // A downloaded version whose payload is one file, named in its definition; the manifest's
    // other members (and further file entries) as given. A complete download stands in the
    // catalogue for its item, as the service's own record of it.
    QString storeDownload(const QString& id, const QString& kind, const QString& version, const QString& file,
        const QByteArray& bytes, const QJsonObject& members = {}, const QJsonArray& otherFiles = {}) const
    {
        // The payload's own entry goes first, because the path returned at the end is that of
        // entry 0.
        QJsonArray files{test::fileEntry(file, bytes)};
        for (const QJsonValue& entry : otherFiles)
            files.append(entry);
        QJsonObject manifest = test::manifest(id, version, kind, files);
        // Members given by the test replace those of the same name in the manifest. The definition
        // is set afterwards, so it always names the payload file.
        for (auto it = members.begin(); it != members.end(); ++it)
            manifest.insert(it.key(), it.value());
        manifest.insert(QStringLiteral("definition"), QJsonObject{{"file", file}});
        test::storeManifest(cache, manifest);
        // Only the payload is put on disk. Entries from otherFiles are listed in the manifest but
        // have no content, which lets a test describe a file that still has to be fetched.
        test::placePayload(cache, manifest, {{file, bytes}});
        return resources::payloadPath(cache, manifest, manifest.value("files").toArray().at(0).toObject());
    }

    // Blobs are named after the digest of their content, so a preview stored here is found through
    // any catalogue entry made from the same bytes.
    QString storeBlob(const QByteArray& bytes) const
    {
        const QString path = cache + QStringLiteral("/blobs/") + test::digestOf(bytes);
        test::writeFile(path, bytes);
        return path;
    }

    // Gives the source of the audition player, or an empty address when there is no player yet. An
    // audition that never began and one that has ended therefore look the same to the callers.
    static QUrl auditionSource(ResourceClient& client)
    {
        QMediaPlayer* player = client.findChild<QMediaPlayer*>(QStringLiteral("auditionPlayer"));
        return player ? player->source() : QUrl();
    }

    FakeHttpServer server;
    std::unique_ptr<test::ScopedEnvironment> serviceUrl;
    QString cache;
};

TEST_F(AuditionTest, EachItemIsHeardFromTheBestSourceAtHand)
{
    const QByteArray preview = QByteArrayLiteral("preview bytes");
    // The four previews have identical bytes, so the single blob stored below counts as the cached
    // preview of each. The item named plain has no preview and no download.
    storeCatalog({itemWithPreview("v-old", "voice", "2.0", preview), itemWithPreview("v-same", "voice", "1.0", preview),
        itemWithPreview("a-down", "audio", "1.0", preview), itemWithPreview("a-stream", "audio", "1.0", preview),
        test::item("plain", "voice", "1.0")});
    const QString cachedPreview = storeBlob(preview);
    // Downloaded at 1.0 while the catalogue offers 2.0, so this copy is out of date. The next
    // voice has 1.0 in both places.
    storeDownload("v-old", "voice", "1.0", "preview.wav", "old voice");
    const QString sameVoice = storeDownload("v-same", "voice", "1.0", "preview.wav", "same voice");
    const QString payload = storeDownload("a-down", "audio", "1.0", "song.wav", "the song");
    ResourceClient client;

    // A voice downloaded at another version is heard from the cached preview of the catalogue's.
    client.previewVoice(QStringLiteral("v-old"), true);
    EXPECT_EQ(auditionSource(client), QUrl::fromLocalFile(cachedPreview));
    // With the versions equal, the downloaded voice is preferred to the cached preview, which is
    // at hand as well.
    client.previewVoice(QStringLiteral("v-same"), true);
    EXPECT_EQ(auditionSource(client), QUrl::fromLocalFile(sameVoice));
    // A downloaded audio item plays its own file, not its preview.
    client.previewVoice(QStringLiteral("a-down"), true);
    EXPECT_EQ(auditionSource(client), QUrl::fromLocalFile(payload));
    // Audio previews stream from the service; here one that refuses at once, since the player
    // may open its source before it returns.
    {
        const test::ScopedEnvironment closed("TESK_SERVICE_URL", "http://127.0.0.1:9");
        // The preview of this item is in the cache too, since the bytes are shared, yet the
        // address below shows that audio goes to the service all the same.
        client.previewVoice(QStringLiteral("a-stream"), true);
    }
    EXPECT_EQ(auditionSource(client),
        QUrl(QStringLiteral("http://127.0.0.1:9")
            + resources::urlPath(QStringLiteral("a-stream"), QStringLiteral("1.0"), QStringLiteral("preview.mp3"))));
    // Nothing to play leaves the audition alone, and so does ending another item's.
    client.previewVoice(QStringLiteral("plain"), true);
    client.previewVoice(QStringLiteral("v-old"), false);
    EXPECT_FALSE(auditionSource(client).isEmpty());
    client.previewVoice(QStringLiteral("a-stream"), false);
    EXPECT_TRUE(auditionSource(client).isEmpty());
}

TEST_F(AuditionTest, StoppingAPreviewBeforeItsDownloadEndsPlaysNothing)
{
    const QByteArray preview = QByteArrayLiteral("preview of s1");
    const QByteArray art = QByteArrayLiteral("sticker art");
    storeCatalog({itemWithPreview("s1", "sticker", "1.0", preview)});
    // The manifest lists the picture alone and the preview is known from the catalogue only, so
    // fetching the sticker does not bring its preview along.
    QJsonObject manifest = test::manifest(
        QStringLiteral("s1"), QStringLiteral("1.0"), QStringLiteral("sticker"), {test::fileEntry("a.png", art)});
    server.on("GET", QStringLiteral("/v1/resources/s1/versions/1.0/manifest"),
        FakeHttpServer::Reply::json(test::compactJson(manifest)));
    server.on("GET", resources::urlPath("s1", "1.0", "a.png"), FakeHttpServer::Reply::bytes(art));
    ResourceClient client;
    QSignalSpy ready(&client, &ResourceClient::ready);
    client.preview(QStringLiteral("s1"));
    // Called before the event loop has run, so no reply can have arrived and the preview is
    // withdrawn while its item is still being fetched.
    client.stopPreview();
    // The download is not cancelled by stopPreview: ready still arrives, and only the playing that
    // would have followed is dropped.
    ASSERT_TRUE(waitUntil([&] { return !ready.isEmpty(); }));
    // Gives a late preview request or a late player the chance to appear before both are shown to
    // be missing.
    test::settle();
    // A missing player is stronger proof than a stopped one, as it shows that playback was never
    // prepared.
    EXPECT_EQ(client.findChild<QMediaPlayer*>(QStringLiteral("previewPlayer")), nullptr);
    EXPECT_TRUE(server.requestsTo(resources::urlPath("s1", "1.0", "preview.mp3")).isEmpty());
}

// Playback on a private sound server with null sinks.
class AuditionOnPulse : public AuditionTest {
protected:
    void SetUp() override
    {
        AuditionTest::SetUp();
        ASSERT_TRUE(sound.start()) << sound.errorText().toStdString();
        // The process has to be switched to the private server before a client opens its sink, so
        // this belongs in SetUp and not in the tests.
        sound.useInThisProcess();
        ASSERT_TRUE(folder.isValid());
    }

    // Three seconds of a 440 Hz tone.
    QByteArray tone() const
    {
        const QString path = folder.filePath(QStringLiteral("tone.wav"));
        // The tone is made in the default audition format, 48000 Hz and stereo, and three seconds
        // leave time to see it playing.
        const test::ToolRun run = test::runFfmpeg(
            {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-ac", "2", "-ar", "48000", path});
        // ASSERT cannot be used in a function that returns a value, so a failed run is recorded
        // here and the test goes on with whatever bytes there are.
        EXPECT_TRUE(run.succeeded()) << run.errors.toStdString();
        return test::readFile(path);
    }

    // A downloaded music track of the catalogue.
    void storeMusic(const QByteArray& bytes)
    {
        QJsonObject item = test::item("m1", "audio", "1.0");
        // The subtype is what sends an audio item to the decoder and the sink instead of the media
        // player. It is given in the catalogue and again in the manifest.
        item.insert(QStringLiteral("subtype"), QStringLiteral("music"));
        storeCatalog({item});
        storeDownload("m1", "audio", "1.0", "track.wav", bytes, {{"subtype", "music"}});
    }

    // The running music audition: the owner of the sink.
    static QObject* audition(ResourceClient& client)
    {
        // The audition has no name of its own to search for, so it is found as the parent of its
        // sink. A null result means that none is running.
        QAudioSink* sink = client.findChild<QAudioSink*>(QStringLiteral("musicAuditionSink"));
        return sink ? sink->parent() : nullptr;
    }

    test::PulseNullSink sound;
    QTemporaryDir folder;
};

TEST_F(AuditionOnPulse, AMusicTrackIsDecodedInRealTimeUntilReleased)
{
    storeMusic(tone());
    ResourceClient client;
    client.previewVoice(QStringLiteral("m1"), true);
    // The QPointer turns null when the audition is destroyed, which is how the end of the test
    // sees it go.
    QPointer<QObject> running = audition(client);
    ASSERT_TRUE(running);
    QAudioSink* sink = client.findChild<QAudioSink*>(QStringLiteral("musicAuditionSink"));
    // The sink is in place before sound has been decoded, so the test waits for the property that
    // reports a signal and then for the client to say that it plays.
    ASSERT_TRUE(waitUntil([&] { return sink->property("signalDetected").toBool(); }));
    EXPECT_TRUE(waitUntil([&] { return client.auditionPlaying(); }));

    // Debian's ffmpeg refuses an option it does not know, so it is not given one.
    QProcess* decoder = client.findChild<QProcess*>(QStringLiteral("musicAuditionDecoder"));
    ASSERT_NE(decoder, nullptr);
    // The expectation is taken from the installed ffmpeg itself, so the test holds with releases
    // on either side of 6.1. -readrate is required in both cases.
    const bool knows = resources::knowsInitialBurst(test::runFfmpeg({"-version"}).output);
    EXPECT_EQ(decoder->arguments().contains(QStringLiteral("-readrate_initial_burst")), knows);
    EXPECT_TRUE(decoder->arguments().contains(QStringLiteral("-readrate")));
    EXPECT_TRUE(decoder->arguments().contains(QStringLiteral("file")));

    // Hovering on goes on; the release ends the decoder and the audition goes.
    client.previewVoice(QStringLiteral("m1"), true);
    // The same object is still there, so asking again for the item that is playing does not start
    // it over.
    EXPECT_EQ(audition(client), running.data());
    client.stopAudition();
    // The client reports silence as soon as stopAudition returns, but the objects behind it go
    // later, through the event loop, so their end has to be waited for.
    EXPECT_FALSE(client.auditionPlaying());
    ASSERT_TRUE(waitUntil([&] { return running.isNull(); }));
}

TEST_F(AuditionOnPulse, ADecoderRunningAheadOfPlaybackEndsTheAudition)
{
    // A decoder that pours out far more than real time and then waits.
    const QString script = folder.filePath(QStringLiteral("ffmpeg"));
    // The script stands in for ffmpeg. It reports release 6.1.2 when asked, and otherwise writes
    // 8000000 bytes at once: at 48000 Hz, two channels and two bytes a sample that is 192000 bytes
    // a second, so about 41 seconds of sound. It then stays alive instead of leaving, and exec
    // turns the shell into the sleep, so stopping the process leaves no child behind.
    test::writeFile(script,
        "#!/bin/sh\n"
        "if [ \"$1\" = -version ]; then echo 'ffmpeg version 6.1.2 Copyright'; exit 0; fi\n"
        "head -c 8000000 /dev/zero\n"
        "exec sleep 30\n");
    // The file is started as a program, which needs the execute bit that writing it does not give.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The variable has to be in force before the client asks for the version and starts the
    // decoder, so it is set ahead of both.
    test::ScopedEnvironment ffmpeg("TESK_FFMPEG", script.toUtf8());
    // The script never reads its input, so the track need not be valid sound. It just has to exist
    // as a download.
    storeMusic(QByteArrayLiteral("RIFF not decoded here"));
    ResourceClient client;
    client.previewVoice(QStringLiteral("m1"), true);
    QProcess* decoder = client.findChild<QProcess*>(QStringLiteral("musicAuditionDecoder"));
    ASSERT_NE(decoder, nullptr);
    // This release knows the burst.
    EXPECT_TRUE(decoder->arguments().contains(QStringLiteral("-readrate_initial_burst")));
    // Output far ahead of playback means that the pacing is not working, and the audition then
    // ends its decoder instead of buffering without bound.
    ASSERT_TRUE(waitUntil([&] { return decoder->state() == QProcess::NotRunning; }));
    EXPECT_FALSE(client.auditionPlaying());
    QAudioSink* sink = client.findChild<QAudioSink*>(QStringLiteral("musicAuditionSink"));
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->state(), QAudio::StoppedState);
    // Silent, but still there until the card lets go.
    QPointer<QObject> silent = audition(client);
    ASSERT_TRUE(silent);
    // Releasing the item is what finally removes the silent audition, the same step that ends one
    // that plays.
    client.previewVoice(QStringLiteral("m1"), false);
    ASSERT_TRUE(waitUntil([&] { return silent.isNull(); }));
}

TEST_F(AuditionOnPulse, APreviewTogglesAndAFetchedPreviewPlaysWhenItArrives)
{
    const QByteArray preview = tone();
    const QByteArray art = QByteArrayLiteral("sticker art");
    storeCatalog({itemWithPreview("s1", "sticker", "1.0", preview)});
    // The manifest names preview.mp3 but only the picture is on disk, so the sticker counts as
    // downloaded while its preview still has to come from the server.
    storeDownload(
        "s1", "sticker", "1.0", "a.png", art, {}, {test::fileEntry("preview.mp3", preview, QStringLiteral("preview"))});
    server.on("GET", resources::urlPath("s1", "1.0", "preview.mp3"), FakeHttpServer::Reply::bytes(preview));
    ResourceClient client;
    // Not cached yet: fetched, then played.
    client.preview(QStringLiteral("s1"));
    // The player is made once the preview has arrived, so its appearance marks the end of the
    // fetch.
    ASSERT_TRUE(waitUntil([&] { return client.findChild<QMediaPlayer*>(QStringLiteral("previewPlayer")); }));
    QMediaPlayer* player = client.findChild<QMediaPlayer*>(QStringLiteral("previewPlayer"));
    // The fetched preview is kept under the digest of its bytes and played from there, not from
    // the server's address.
    const QUrl blob = QUrl::fromLocalFile(cache + QStringLiteral("/blobs/") + test::digestOf(preview));
    EXPECT_EQ(player->source(), blob);
    ASSERT_TRUE(waitUntil([&] { return player->playbackState() == QMediaPlayer::PlayingState; }));
    // A second call for the item that is playing stops it at once. The third starts it again, and
    // starting takes the event loop, hence the wait below.
    client.preview(QStringLiteral("s1"));
    EXPECT_EQ(player->playbackState(), QMediaPlayer::StoppedState);
    client.preview(QStringLiteral("s1"));
    EXPECT_TRUE(waitUntil([&] { return player->playbackState() == QMediaPlayer::PlayingState; }));
    // stopPreview only ever stops, unlike preview, which would start the sound again if it were
    // called on a silent item.
    client.stopPreview();
    EXPECT_EQ(player->playbackState(), QMediaPlayer::StoppedState);
}

} // namespace
} // namespace tesk
