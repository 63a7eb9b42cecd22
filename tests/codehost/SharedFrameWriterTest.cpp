/*
 * Drives a SharedFrameWriter and checks the result from outside it, reading the raw bytes through
 * a separate mapping, the lock through a separate handle and the names through the file system.
 * Each test makes a fresh name first, opens a writer on it and then looks at the block, which
 * carries a 64-byte header followed by four bytes per pixel. The header's sequence number serves
 * as the witness throughout: it moves by one for a written frame and stands still for a dropped
 * one. The last tests cover how names are made, refused and removed.
 */
#include "codehost/SharedFrameWriter.h"
#include "platform/SharedFrameLayout.h"
#include "platform/SharedMemory.h"

#include <QUuid>
#include <QtEndian>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace tesk::codehost {
namespace {

namespace sf = platform::sharedframe;

// Id128 prints the UUID as bare hex digits without braces or hyphens, so the name holds one
// leading slash and no other. A new name per call keeps tests that run at the same time out of
// each other's blocks.
QString freshName()
{
    return QStringLiteral("/TeskCode-") + QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128));
}

// The field order matters: headerOf() fills this struct by position, so moving a field here
// without moving its read there mixes up the values.
struct Header {
    quint32 magic, sequence, capture;
    qint32 width, height;
    qint64 request, time;
};

// Decodes field by field at the layout's offsets instead of casting the block to a struct, so
// neither padding nor the machine's byte order affects the result. The values are a copy and must
// be read again after each frame.
Header headerOf(const uchar* block)
{
    return {qFromLittleEndian<quint32>(block + sf::magicOffset), qFromLittleEndian<quint32>(block + sf::sequenceOffset),
        qFromLittleEndian<quint32>(block + sf::captureOffset), qFromLittleEndian<qint32>(block + sf::widthOffset),
        qFromLittleEndian<qint32>(block + sf::heightOffset), qFromLittleEndian<qint64>(block + sf::requestOffset),
        qFromLittleEndian<qint64>(block + sf::timeOffset)};
}

// Any failure of stat counts as absent, not just a missing name.
bool nameExists(const QString& path)
{
    struct stat status { };
    return ::stat(path.toUtf8().constData(), &status) == 0;
}

TEST(SharedFrameWriter, WritesPixelsThenTheHeaderAndLeavesTheReservedBytesZero)
{
    const QString name = freshName();
    SharedFrameWriter writer;
    ASSERT_TRUE(writer.open(name, 3, 2));
    auto view = platform::openSharedMemory(name);
    ASSERT_TRUE(view);
    // 24 bytes of pixels and 64 of header make 88.
    EXPECT_EQ(view->size(), 3 * 2 * 4 + 64);
    EXPECT_EQ(headerOf(view->constData()).magic, 0u) << "no frame yet";

    std::vector<uchar> pixels(3 * 2 * 4);
    // The largest value is 23 * 7 = 161, which fits a byte, so all 24 bytes differ and a shifted
    // or swapped pixel shows up in the comparison.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uchar(i * 7);
    // A negative time beyond 32 bits shows that both the sign and the upper half survive.
    ASSERT_TRUE(writer.writeFrame(pixels.data(), 3, 2, true, 42, -1234567890123));
    Header header = headerOf(view->constData());
    EXPECT_EQ(header.magic, sf::magic);
    EXPECT_EQ(header.sequence, 1u);
    EXPECT_EQ(header.width, 3);
    EXPECT_EQ(header.height, 2);
    EXPECT_EQ(header.request, 42);
    EXPECT_EQ(header.time, -1234567890123);
    EXPECT_EQ(header.capture, 1u);
    // Three 32-bit numbers, two 32-bit sizes and two 64-bit numbers take 12 + 8 + 16 = 36 bytes;
    // the rest up to the pixels is reserved.
    for (int offset = 36; offset < 64; ++offset)
        EXPECT_EQ(view->constData()[offset], 0) << "reserved byte " << offset;
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), view->constData() + 64));

    ASSERT_TRUE(writer.writeFrame(pixels.data(), 3, 2, false, 43, 5));
    header = headerOf(view->constData());
    EXPECT_EQ(header.sequence, 2u);
    EXPECT_EQ(header.capture, 0u);
}

TEST(SharedFrameWriter, DropsFramesItMayNotWrite)
{
    const QString name = freshName();
    SharedFrameWriter writer;
    std::vector<uchar> pixels(4 * 4 * 4, 9);
    EXPECT_FALSE(writer.writeFrame(pixels.data(), 4, 4, false, 1, 0)) << "not mapped";
    ASSERT_TRUE(writer.open(name, 4, 4));
    writer.raiseHighestRequest(10);
    writer.raiseHighestRequest(3);
    EXPECT_EQ(writer.highestRequest(), 10) << "a lower request never lowers it";

    struct Row {
        const char* why;
        int width, height;
        bool capture;
        qint64 request;
        bool written;
    };
    // The rows share one writer whose highest request starts at 10. The two size rows and the
    // request 0 row are live paints, so staleness cannot be what drops them; the last two rows
    // bring the sequence to 2.
    const Row rows[] = {
        {"another width", 5, 4, false, 11, false},
        {"another height", 4, 3, false, 11, false},
        {"request 0", 4, 4, false, 0, false},
        {"a stale capture", 4, 4, true, 9, false},
        {"a capture of the highest request", 4, 4, true, 10, true},
        {"a live paint below the highest request", 4, 4, false, 2, true},
    };
    auto view = platform::openSharedMemory(name);
    ASSERT_TRUE(view);
    quint32 sequence = 0;
    for (const Row& row : rows) {
        // Sized for the row's own dimensions, so that a writer that wrongly accepted the size
        // would still read inside the buffer.
        std::vector<uchar> sized(size_t(row.width) * row.height * 4, 1);
        EXPECT_EQ(writer.writeFrame(sized.data(), row.width, row.height, row.capture, row.request, 0), row.written)
            << row.why;
        sequence += row.written ? 1 : 0;
        EXPECT_EQ(headerOf(view->constData()).sequence, sequence) << row.why;
    }
}

TEST(SharedFrameWriter, LivePaintsNeverWaitForTheLockAndCapturesWaitASecond)
{
    const QString name = freshName();
    SharedFrameWriter writer;
    ASSERT_TRUE(writer.open(name, 2, 2));
    auto lock = platform::openNamedLock(platform::sharedFrameLockName(name));
    ASSERT_TRUE(lock);
    // Taken through a handle of the test's own, this stands in for a reader that is busy with the
    // block.
    ASSERT_TRUE(lock->tryLock());
    std::vector<uchar> pixels(2 * 2 * 4, 1);
    EXPECT_FALSE(writer.writeFrame(pixels.data(), 2, 2, false, 1, 0));
    EXPECT_FALSE(writer.writeFrame(pixels.data(), 2, 2, true, 1, 0)) << "the lock stayed taken past the wait";
    lock->unlock();
    EXPECT_TRUE(writer.writeFrame(pixels.data(), 2, 2, false, 1, 0));
}

TEST(SharedFrameWriter, AQueuedCaptureStaysUntilTakenAndIsNeverStale)
{
    const QString name = freshName();
    SharedFrameWriter writer;
    ASSERT_TRUE(writer.open(name, 2, 2));
    auto view = platform::openSharedMemory(name);
    ASSERT_TRUE(view);
    std::vector<uchar> pixels(2 * 2 * 4, 1);
    writer.raiseHighestRequest(9);
    // Request 7 is below the highest request, 9, which makes writeFrame() drop a capture as stale;
    // writeInOrder() writes it all the same.
    ASSERT_TRUE(writer.writeInOrder(pixels.data(), 2, 2, 7, 230)) << "later requests were asked for with it";
    EXPECT_TRUE(writer.awaitingTake());
    EXPECT_EQ(headerOf(view->constData()).request, 7);
    EXPECT_EQ(headerOf(view->constData()).capture, 1u);
    bool lockBusy = false;
    // Request 10 is a live paint of the right size and nobody holds the lock here, so only the
    // untaken capture stands in its way. The flag reports that case as busy too.
    EXPECT_FALSE(writer.writeFrame(pixels.data(), 2, 2, false, 10, 0, &lockBusy)) << "the reader has not taken it";
    EXPECT_TRUE(lockBusy);
    writer.taken(6);
    EXPECT_TRUE(writer.awaitingTake()) << "an older request frees nothing";
    writer.taken(7);
    EXPECT_FALSE(writer.awaitingTake());
    EXPECT_TRUE(writer.writeFrame(pixels.data(), 2, 2, false, 10, 0, &lockBusy));
    EXPECT_EQ(headerOf(view->constData()).sequence, 2u);
    EXPECT_FALSE(writer.writeInOrder(pixels.data(), 3, 2, 11, 0)) << "a foreign size";
    EXPECT_FALSE(writer.awaitingTake()) << "nothing written, nothing held";
}

TEST(SharedFrameWriter, TheSequenceWrapsPastItsLargestValue)
{
    const QString name = freshName();
    {
        auto block = platform::createSharedMemory(name, platform::sharedFrameSize(2, 2));
        ASSERT_TRUE(block);
        // One more frame takes 0xFFFFFFFF to 0. If the writer started from a cleared block
        // instead, the sequence after its first frame would be 1.
        qToLittleEndian<quint32>(0xFFFFFFFFu, block->data() + sf::sequenceOffset);
    }
    SharedFrameWriter writer;
    ASSERT_TRUE(writer.open(name, 2, 2)) << "an existing block of the name is opened";
    std::vector<uchar> pixels(2 * 2 * 4, 1);
    ASSERT_TRUE(writer.writeFrame(pixels.data(), 2, 2, false, 1, 0));
    auto view = platform::openSharedMemory(name);
    EXPECT_EQ(headerOf(view->constData()).sequence, 0u);
    ASSERT_TRUE(writer.writeFrame(pixels.data(), 2, 2, false, 2, 0));
    EXPECT_EQ(headerOf(view->constData()).sequence, 1u);
}

TEST(SharedFrameWriter, NamesArePrivateAndGoneWhenTheWriterCloses)
{
    // On Linux a shared memory name appears under /dev/shm, and a named semaphore there with
    // "sem." before its name; mid(1) drops the leading slash so that the prefix joins on directly.
    const QString name = freshName();
    const QString blockPath = QStringLiteral("/dev/shm") + name;
    const QString lockPath = QStringLiteral("/dev/shm/sem.") + name.mid(1) + QStringLiteral("-mutex");
    {
        SharedFrameWriter writer;
        ASSERT_TRUE(writer.open(name, 2, 2));
        struct stat status { };
        ASSERT_EQ(::stat(blockPath.toUtf8().constData(), &status), 0);
        // The mask leaves only the permission bits, as st_mode also carries the file type.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        ASSERT_EQ(::stat(lockPath.toUtf8().constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
    EXPECT_FALSE(nameExists(blockPath));
    EXPECT_FALSE(nameExists(lockPath));
}

TEST(SharedFrameWriter, ABlockThatCannotBeReservedIsACreationFailure)
{
    const QString name = freshName();
    SharedFrameWriter writer;
    QString error;
    // The callback replaces the reservation step and reports a full device, so the failure of a 64
    // MiB block is tested without using up memory.
    EXPECT_FALSE(writer.open(name, 4096, 4096, &error, [](int, qint64) { return ENOSPC; }));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(writer.isOpen());
    EXPECT_FALSE(platform::openSharedMemory(name)) << "the half-made block's name is taken back";
    EXPECT_FALSE(platform::openNamedLock(platform::sharedFrameLockName(name)));
}

TEST(SharedFrameWriter, RefusesNamesThatAreNoSharedMemoryNames)
{
    for (const char* bad : {"", "/", "TeskCode-1", "/a/b"}) {
        SharedFrameWriter writer;
        QString error;
        EXPECT_FALSE(writer.open(QString::fromLatin1(bad), 2, 2, &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

} // namespace
} // namespace tesk::codehost
