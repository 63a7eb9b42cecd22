#pragma once

#include "platform/SharedMemory.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

namespace tesk {

// A new frame block name: "/TeskCode-<pid>-<32 hex digits>", the pid this editor's, so names a
// killed editor and its host left can be told from those of editors still running.
QString newFrameBlockName();
// The editor that made a frame block (or lock) name; 0 for a name not made by newFrameBlockName.
qint64 frameBlockOwner(const QString& name);
// Removes the frame blocks and their locks whose editor no longer runs; answers how many names went.
int removeOrphanFrameBlocks();

// One frame taken from a code host's frame block.
struct SharedFrameCopy {
    QImage image; // Format_ARGB32_Premultiplied, the canvas size
    qint64 request = 0;
    qint64 time = 0;
    bool capture = false;
};

// The editor's side of a code host's frame block: opens the block and then its lock by name,
// retrying on every poll until the host has made them, and copies each new frame out while
// holding the lock for that copy only. Never waits for the lock.
class SharedFrameReader {
public:
    SharedFrameReader(const QString& name, QSize canvas);
    ~SharedFrameReader();
    SharedFrameReader(const SharedFrameReader&) = delete;
    SharedFrameReader& operator=(const SharedFrameReader&) = delete;

    // One look at the block: a frame when the host wrote a new one of the canvas size since the
    // last one taken; none while the names do not exist yet or the host holds the lock.
    std::optional<SharedFrameCopy> poll();

    // Both names are removed as soon as both are held (the mapping stays valid), so no name
    // outlives the two processes; call again once the host has exited.
    void removeNames();

    bool isOpen() const { return m_block && m_lock; }
    quint32 lastSequence() const { return m_sequence; }

private:
    QString m_name;
    QSize m_canvas;
    std::unique_ptr<platform::SharedMemory> m_block;
    std::unique_ptr<platform::NamedLock> m_lock;
    quint32 m_sequence = 0;
};

} // namespace tesk
