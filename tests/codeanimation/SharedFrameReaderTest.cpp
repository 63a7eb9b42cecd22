/*
 * Drives SharedFrameReader against blocks in shared memory, filled either by a separate writer
 * process or by hand. In most tests the Writer helper starts that process, takes "ready" as the
 * sign that the block can be used, then sends one command line at a time and reads one reply for
 * it. The reader is then polled on the test's own thread, and lastSequence() tells whether a frame
 * was accepted. Block and lock are tied together by name alone, so a test that makes its own names
 * also has to see them removed.
 */
#include "codeanimation/SharedFrameReader.h"
#include "platform/SharedFrameLayout.h"
#include "platform/SharedMemory.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <QUuid>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <vector>

namespace tesk {
namespace {

namespace sf = platform::sharedframe;

// Carries no process id, unlike newFrameBlockName(), so frameBlockOwner() gives 0 for it and the
// orphan sweep leaves it alone. Id128 gives bare hex digits, without braces or dashes.
QString freshName()
{
    return QStringLiteral("/TeskCode-") + QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128));
}

// Looks where Linux shows the names as files: for "/TeskCode-ab" the block is
// "/dev/shm/TeskCode-ab" and the lock "/dev/shm/sem.TeskCode-ab-mutex". mid(1) drops the leading
// slash, which would otherwise land inside the file name.
bool nameExists(const QString& name, bool lock)
{
    const QString path = lock ? QStringLiteral("/dev/shm/sem.") + name.mid(1) + QStringLiteral("-mutex")
                              : QStringLiteral("/dev/shm") + name;
    struct stat status { };
    return ::stat(path.toUtf8().constData(), &status) == 0;
}

// The stand-in host of the tests, driven line by line.
class Writer {
public:
    // Returns before the block exists; a test reads the "ready" line with answer() before it
    // relies on the block.
    Writer(const QString& name, int width, int height)
    {
        m_process.start(
            QStringLiteral(TESK_SHARED_FRAME_WRITER), {name, QString::number(width), QString::number(height)});
    }
    // Skipped after kill(), which has already waited for the process to end.
    ~Writer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Blocks without an event loop. It loops because output may arrive with its line still
    // incomplete; after 10 s without output it returns a text that equals no expected reply, so
    // the test fails instead of hanging.
    QString answer()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return QStringLiteral("(no answer)");
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // Leaves the reply unread, so the test can act before the writer answers. Call answer() once
    // for it before the next command(), which would otherwise return this older reply.
    void send(const QByteArray& line) { m_process.write(line + '\n'); }
    QString command(const QByteArray& line)
    {
        send(line);
        return answer();
    }
    // SIGKILL lets the process run no cleanup, so names that vanish afterwards were not removed by
    // its exit code.
    void kill()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};

// A killed editor leaves its host's block and lock when the host was killed with it before the
// editor opened them: the next start removes the names whose editor is gone, and only those.
TEST(FrameBlockNames, TheNamesOfEditorsThatAreGoneAreRemoved)
{
    const QString own = newFrameBlockName();
    EXPECT_EQ(frameBlockOwner(own), QCoreApplication::applicationPid());
    EXPECT_EQ(frameBlockOwner(freshName()), 0) << "a name without an owner";
    // A number in the right place is not enough: the prefix has to match too.
    EXPECT_EQ(frameBlockOwner(QStringLiteral("/Other-12-ab")), 0);
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForFinished(10000));
    // QProcess reports id 0 once its program has ended, so the fallback is used then; 999999999
    // lies above the largest process id Linux hands out.
    const qint64 gonePid = ended.processId() > 0 ? ended.processId() : 999999999;
    const QString gone = QStringLiteral("/TeskCode-%1-%2")
                             .arg(gonePid)
                             .arg(QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128)));
    const QString ownerless = freshName();
    // Held open through the sweep: the name of the ended process has to go although this process
    // still has its block and lock open.
    std::vector<std::unique_ptr<platform::SharedMemory>> blocks;
    std::vector<std::unique_ptr<platform::NamedLock>> locks;
    for (const QString& name : {own, gone, ownerless}) {
        blocks.push_back(platform::createSharedMemory(name, 4096));
        locks.push_back(platform::createNamedLock(platform::sharedFrameLockName(name)));
        ASSERT_TRUE(blocks.back() && locks.back());
    }
    EXPECT_TRUE(platform::sharedMemoryNames(QStringLiteral("/TeskCode-")).contains(gone));
    EXPECT_TRUE(platform::namedLockNames(QStringLiteral("/TeskCode-")).contains(platform::sharedFrameLockName(gone)));

    // Two are the block and lock of the ended process; leftovers of earlier runs may add to the
    // count.
    EXPECT_GE(removeOrphanFrameBlocks(), 2);
    EXPECT_FALSE(nameExists(gone, false));
    EXPECT_FALSE(nameExists(gone, true));
    for (const QString& name : {own, ownerless}) {
        EXPECT_TRUE(nameExists(name, false)) << qPrintable(name);
        EXPECT_TRUE(nameExists(name, true)) << qPrintable(name);
        platform::removeSharedMemoryName(name);
        platform::removeNamedLockName(platform::sharedFrameLockName(name));
    }
}

TEST(SharedFrameReader, TakesTheFirstFrameWithItsHeaderAndNothingBeforeIt)
{
    const QString name = freshName();
    SharedFrameReader reader(name, QSize(4, 3));
    EXPECT_FALSE(reader.poll()) << "no host yet";
    Writer writer(name, 4, 3);
    ASSERT_EQ(writer.answer(), QStringLiteral("ready"));
    EXPECT_FALSE(reader.poll()) << "the block holds no frame before the first paint";
    // The poll that returned no frame has still opened the block.
    EXPECT_TRUE(reader.isOpen());

    ASSERT_EQ(writer.command("paint 5 1200 200"), QStringLiteral("written"));
    const auto frame = reader.poll();
    ASSERT_TRUE(frame);
    EXPECT_EQ(reader.lastSequence(), 1u);
    EXPECT_EQ(frame->request, 5);
    EXPECT_EQ(frame->time, 1200);
    EXPECT_FALSE(frame->capture);
    EXPECT_EQ(frame->image.size(), QSize(4, 3));
    EXPECT_EQ(frame->image.format(), QImage::Format_ARGB32_Premultiplied);
    // The last pixel of the 4 by 3 image, so the copy reached its end. For this format pixel()
    // returns the stored premultiplied value, hence 200 in all four channels.
    EXPECT_EQ(frame->image.pixel(3, 2), qRgba(200, 200, 200, 200));
    EXPECT_FALSE(reader.poll()) << "the same sequence is no new frame";

    ASSERT_EQ(writer.command("capture 6 1300 100"), QStringLiteral("written"));
    const auto capture = reader.poll();
    ASSERT_TRUE(capture);
    EXPECT_TRUE(capture->capture);
    EXPECT_EQ(capture->image.pixel(0, 0), qRgba(100, 100, 100, 100));
    EXPECT_EQ(reader.lastSequence(), 2u);
}

TEST(SharedFrameReader, ALivePaintIsDroppedWhileTheLockIsHeldAndACaptureWaitsForIt)
{
    const QString name = freshName();
    Writer writer(name, 2, 2);
    ASSERT_EQ(writer.answer(), QStringLiteral("ready"));
    SharedFrameReader reader(name, QSize(2, 2));
    auto lock = platform::openNamedLock(platform::sharedFrameLockName(name));
    ASSERT_TRUE(lock);
    ASSERT_TRUE(lock->tryLock());
    EXPECT_EQ(writer.command("paint 1 0 10"), QStringLiteral("dropped"));
    EXPECT_FALSE(reader.poll()) << "the reader never waits for a held lock";

    writer.send("capture 2 0 20");
    QThread::msleep(300);
    lock->unlock();
    EXPECT_EQ(writer.answer(), QStringLiteral("written"));
    const auto frame = reader.poll();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->request, 2);
    EXPECT_EQ(reader.lastSequence(), 1u) << "the dropped paint wrote nothing";
}

TEST(SharedFrameReader, AStaleCaptureIsNeverWritten)
{
    const QString name = freshName();
    Writer writer(name, 2, 2);
    ASSERT_EQ(writer.answer(), QStringLiteral("ready"));
    SharedFrameReader reader(name, QSize(2, 2));
    // Makes 7 the newest request: capture 6 is older and dropped, while 7 itself still counts as
    // current.
    ASSERT_EQ(writer.command("highest 7"), QStringLiteral("ok"));
    EXPECT_EQ(writer.command("capture 6 0 10"), QStringLiteral("dropped"));
    EXPECT_FALSE(reader.poll());
    EXPECT_EQ(writer.command("capture 7 0 10"), QStringLiteral("written"));
    EXPECT_TRUE(reader.poll());
}

TEST(SharedFrameReader, ABlockOfAnotherSizeIsNeverCopied)
{
    const QString name = freshName();
    Writer writer(name, 8, 8);
    ASSERT_EQ(writer.answer(), QStringLiteral("ready"));
    SharedFrameReader reader(name, QSize(4, 4));
    ASSERT_EQ(writer.command("paint 1 0 10"), QStringLiteral("written"));
    ASSERT_EQ(writer.command("paint 2 0 10"), QStringLiteral("written"));
    EXPECT_FALSE(reader.poll());
    EXPECT_EQ(reader.lastSequence(), 0u) << "the sequence of an ignored block is not recorded";
}

TEST(SharedFrameReader, NoNameOutlivesAHostKilledWhileTheReaderHadThem)
{
    const QString name = freshName();
    Writer writer(name, 2, 2);
    ASSERT_EQ(writer.answer(), QStringLiteral("ready"));
    SharedFrameReader reader(name, QSize(2, 2));
    ASSERT_EQ(writer.command("paint 1 0 30"), QStringLiteral("written"));
    // This poll has to come before the kill: it opens the block, which is what the names' removal
    // depends on.
    ASSERT_TRUE(reader.poll());
    writer.kill();
    EXPECT_FALSE(nameExists(name, false));
    EXPECT_FALSE(nameExists(name, true));
    EXPECT_FALSE(reader.poll()) << "the mapping stays valid; nothing new came";
}

// Headers the reader sees, written straight into a block: only a new frame of the canvas size counts.
TEST(SharedFrameReader, TakesOnlyANewFrameOfTheCanvasSize)
{
    struct Row {
        const char* why;
        quint32 magic, sequence;
        qint32 width, height;
        bool taken;
    };
    // Order matters, as each row starts from the sequence the rows before it left. Sequences 2 and
    // 3 come with a wrong size, so lastSequence() stays 1 until 4 is taken; 0 after 4 is taken as
    // well, because a sequence only has to differ, not grow.
    const Row rows[] = {
        {"no magic yet", 0, 1, 2, 2, false},
        {"the first frame", sf::magic, 1, 2, 2, true},
        {"the same sequence again", sf::magic, 1, 2, 2, false},
        {"another width", sf::magic, 2, 3, 2, false},
        {"another height", sf::magic, 3, 2, 1, false},
        {"a new sequence of the canvas size", sf::magic, 4, 2, 2, true},
        {"the sequence wrapped", sf::magic, 0, 2, 2, true},
    };
    const QString name = freshName();
    auto block = platform::createSharedMemory(name, platform::sharedFrameSize(2, 2));
    auto lock = platform::createNamedLock(platform::sharedFrameLockName(name));
    ASSERT_TRUE(block && lock);
    SharedFrameReader reader(name, QSize(2, 2));
    quint32 taken = 0;
    for (const Row& row : rows) {
        qToLittleEndian(row.magic, block->data() + sf::magicOffset);
        qToLittleEndian(row.sequence, block->data() + sf::sequenceOffset);
        qToLittleEndian(row.width, block->data() + sf::widthOffset);
        qToLittleEndian(row.height, block->data() + sf::heightOffset);
        // The explicit type makes this write all 8 bytes of the request; a plain 1 would be an int
        // and fill only 4.
        qToLittleEndian<qint64>(1, block->data() + sf::requestOffset);
        EXPECT_EQ(bool(reader.poll()), row.taken) << row.why;
        if (row.taken)
            taken = row.sequence;
        EXPECT_EQ(reader.lastSequence(), taken) << row.why;
    }
    reader.removeNames();
}

} // namespace
} // namespace tesk
