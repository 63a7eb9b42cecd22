/*
 * Names frame blocks, clears away the names of editors that are gone, and copies frames out of
 * memory shared with a host. The process id written into a name later decides whether it is an
 * orphan. A reader keeps its block and lock once opened, and from then on a changed sequence
 * number marks a new frame.
 */
#include "codeanimation/SharedFrameReader.h"

#include "platform/ProcessPriority.h"
#include "platform/SharedFrameLayout.h"

#include <QCoreApplication>
#include <QUuid>

#include <QtEndian>

namespace tesk {

namespace sf = platform::sharedframe;

namespace {

const QString blockPrefix = QStringLiteral("/TeskCode-");

} // namespace

QString newFrameBlockName()
{
    return blockPrefix + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
        + QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128));
}

qint64 frameBlockOwner(const QString& name)
{
    if (!name.startsWith(blockPrefix))
        return 0;
    // "/TeskCode-4711-ab" gives 4711, the digits between the prefix and the next dash. With no
    // such dash, or anything but a number before it, the answer is 0.
    const qsizetype dash = name.indexOf(QLatin1Char('-'), blockPrefix.size());
    bool numbered = false;
    const qint64 owner = dash < 0 ? 0 : name.mid(blockPrefix.size(), dash - blockPrefix.size()).toLongLong(&numbered);
    return numbered && owner > 0 ? owner : 0;
}

int removeOrphanFrameBlocks()
{
    int removed = 0;
    // An owner of 0 is not taken for a dead editor, so names that cannot be parsed are left alone.
    const auto gone = [](const QString& name) {
        const qint64 owner = frameBlockOwner(name);
        return owner > 0 && !platform::processRunning(owner);
    };
    for (const QString& name : platform::sharedMemoryNames(blockPrefix))
        removed += gone(name) && platform::removeSharedMemoryName(name) ? 1 : 0;
    for (const QString& name : platform::namedLockNames(blockPrefix))
        removed += gone(name) && platform::removeNamedLockName(name) ? 1 : 0;
    return removed;
}

SharedFrameReader::SharedFrameReader(const QString& name, QSize canvas)
    : m_name(name)
    , m_canvas(canvas)
{
}

SharedFrameReader::~SharedFrameReader() = default;

void SharedFrameReader::removeNames()
{
    platform::removeSharedMemoryName(m_name);
    platform::removeNamedLockName(platform::sharedFrameLockName(m_name));
}

std::optional<SharedFrameCopy> SharedFrameReader::poll()
{
    if (!m_block) {
        m_block = platform::openSharedMemory(m_name);
        if (!m_block)
            return std::nullopt;
    }
    if (!m_lock) {
        m_lock = platform::openNamedLock(platform::sharedFrameLockName(m_name));
        if (!m_lock)
            return std::nullopt;
        // Runs once, on the poll that opens the lock. Removed any earlier, the lock's name would
        // be gone before a later poll could open it.
        removeNames();
    }
    // Computed in 64 bits and compared before the block is read: a 1920x1080 canvas needs 8294400
    // bytes after the header.
    const qint64 pixelBytes = qint64(m_canvas.width()) * m_canvas.height() * 4;
    if (m_canvas.isEmpty() || m_block->size() < sf::headerSize + pixelBytes)
        return std::nullopt;
    if (!m_lock->tryLock())
        return std::nullopt;
    const uchar* block = m_block->constData();
    const quint32 magic = qFromLittleEndian<quint32>(block + sf::magicOffset);
    // Compared for equality only, so a counter that wraps round still counts as new; a sequence of
    // 0 before the first frame does not.
    const quint32 sequence = qFromLittleEndian<quint32>(block + sf::sequenceOffset);
    const qint32 width = qFromLittleEndian<qint32>(block + sf::widthOffset);
    const qint32 height = qFromLittleEndian<qint32>(block + sf::heightOffset);
    if (magic != sf::magic || sequence == m_sequence || width != m_canvas.width() || height != m_canvas.height()) {
        m_lock->unlock();
        return std::nullopt;
    }
    SharedFrameCopy frame;
    // The inner QImage only points into the block, so the deep copy must be made before the unlock
    // lets the host write again.
    frame.image
        = QImage(block + sf::headerSize, width, height, qsizetype(width) * 4, QImage::Format_ARGB32_Premultiplied)
              .copy();
    frame.request = qFromLittleEndian<qint64>(block + sf::requestOffset);
    frame.time = qFromLittleEndian<qint64>(block + sf::timeOffset);
    frame.capture = qFromLittleEndian<quint32>(block + sf::captureOffset) != 0;
    // Remembered only for a frame really taken. If the host goes from 5 to 8 between polls, one
    // frame comes out and the ones between are skipped.
    m_sequence = sequence;
    m_lock->unlock();
    return frame;
}

} // namespace tesk
