// Verifying and placing one 256 MiB downloaded file as the blob cache does (the hashing worker's
// streamed SHA-256, then placing the payload file by copy through a hidden file committed whole)
// against a bare QCryptographicHash over the same file plus a bare QFile::copy, in one run.
#include "services/resources/BlobFiles.h"
#include "services/resources/ResourceCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// 256 shifted left by 20 is 268,435,456 bytes; the shift is done in 64 bits.
constexpr qint64 blobBytes = qint64(256) << 20;

struct Fixture {
    QTemporaryDir folder;
    QString root;
    QString digest;
    QJsonObject manifest;
    QString blob;
    QString target;
};

const Fixture& fixture()
{
    // Static, so the 256 MiB folder goes with the program.
    static Fixture shared;
    // Builds the blob once for both benchmarks, so they read the same file and check against the
    // same digest.
    static const bool made = [] {
        Fixture* f = &shared;
        f->root = f->folder.filePath(QStringLiteral("Resources"));
        QDir().mkpath(f->root + QStringLiteral("/blobs"));
        // The blob's name is its digest, known only after the last byte, so the data goes to a
        // working name first and is renamed afterwards.
        const QString part = f->root + QStringLiteral("/download.part");
        QFile out(part);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Left uninitialised on purpose to be cheap: the file and the hash take the same buffer,
        // so the digest fits whatever the untouched bytes hold.
        QByteArray piece(1 << 20, Qt::Uninitialized);
        // 256 pieces of 1 MiB. Every 64th byte is set from the piece number and its own position,
        // so byte 128 of piece 2 is 2 * 31 + 2 = 64 and neighbouring pieces differ.
        for (qint64 written = 0, n = 0; written < blobBytes; written += piece.size(), ++n) {
            for (qsizetype i = 0; i < piece.size(); i += 64)
                piece[i] = char(n * 31 + i / 64);
            out.write(piece);
            hash.addData(piece);
        }
        // Flushes the buffered tail to disk before the file is renamed and read by others.
        out.close();
        f->digest = QString::fromLatin1(hash.result().toHex());
        f->blob = f->root + QStringLiteral("/blobs/") + f->digest;
        QFile::rename(part, f->blob);
        const QJsonObject entry{{QStringLiteral("path"), QStringLiteral("clip.mp4")},
            {QStringLiteral("sha256"), f->digest}, {QStringLiteral("size"), blobBytes}};
        f->manifest = {{QStringLiteral("id"), QStringLiteral("v1")}, {QStringLiteral("version"), QStringLiteral("1.0")},
            {QStringLiteral("kind"), QStringLiteral("video")}, {QStringLiteral("files"), QJsonArray{entry}}};
        // Where the payload belongs for this manifest; the timed loop removes it after each pass.
        f->target = tesk::resources::payloadPath(f->root, f->manifest, entry);
        return true;
    }();
    Q_UNUSED(made);
    return shared;
}

void BareHashAndCopy(benchmark::State& state)
{
    const Fixture& f = fixture();
    const QString copy = f.root + QStringLiteral("/bare-copy");
    for (auto _ : state) {
        QFile file(f.blob);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // The order matters: the copy is made only once the digest matches, as in the cache's
        // path, and any failing step ends the run.
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)
            || QString::fromLatin1(hash.result().toHex()) != f.digest || !QFile::copy(f.blob, copy)) {
            state.SkipWithError("the bare pass failed");
            return;
        }
        state.PauseTiming();
        // QFile::copy refuses to overwrite, so a copy left here would fail the next pass. The
        // removal is kept out of the time.
        QFile::remove(copy);
        state.ResumeTiming();
    }
}
BENCHMARK(BareHashAndCopy)->Unit(benchmark::kMillisecond)->Iterations(5);

void VerifyAndPlaceByCopy(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        // Verifying reads the whole blob against its size and digest before anything is placed.
        // placePayload returns a text that is empty on success, hence the negated isEmpty.
        if (!tesk::resources::verifyFile(f.blob, blobBytes, f.digest)
            || !tesk::resources::placePayload(f.manifest, f.root, tesk::resources::Placing::CopyOnly).isEmpty()) {
            state.SkipWithError("verifying or placing failed");
            return;
        }
        state.PauseTiming();
        // Gone before the next pass, so each one has to place the file afresh instead of finding
        // it there.
        QFile::remove(f.target);
        state.ResumeTiming();
    }
}
BENCHMARK(VerifyAndPlaceByCopy)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
