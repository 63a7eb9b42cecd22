#pragma once

#include <QString>
#include <QtGlobal>

namespace tesk::platform {

// The frame block the code host writes and the editor reads (the one layout both programs
// share, so it lives on the floor both reach): a 64-byte little-endian header
// followed by width × height premultiplied BGRA pixels, rows top to bottom.
namespace sharedframe {
constexpr quint32 magic = 0x5445534B;
constexpr qint64 headerSize = 64;
constexpr int magicOffset = 0;
constexpr int sequenceOffset = 4;
constexpr int widthOffset = 8;
constexpr int heightOffset = 12;
constexpr int requestOffset = 16;
constexpr int timeOffset = 24;
constexpr int captureOffset = 32;
} // namespace sharedframe

// The name of the lock that guards the block of that name.
inline QString sharedFrameLockName(const QString& blockName)
{
    return blockName + QStringLiteral("-mutex");
}

inline qint64 sharedFrameSize(int width, int height)
{
    return qint64(width) * height * 4 + sharedframe::headerSize;
}

} // namespace tesk::platform
