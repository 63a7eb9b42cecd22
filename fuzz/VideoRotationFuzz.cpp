// Feeds arbitrary bytes to the movie-header reader as the body of a `moov` box.
// It must answer a quarter turn and never read outside the bytes.
#include "media/VideoRotation.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const int rotation = tesk::movieRotation(bytes);
    if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270)
        std::abort();
    return 0;
}
