// Feeds arbitrary console messages of a page to the code host's bridge, arbitrary DevTools
// console calls to the text the bridge is given, and arbitrary bytes to the screenshot
// decoder. The first byte picks the message's level. Whatever comes in, the bridge writes only
// whole JSON lines, its paint state stays whole and a decoded picture fills its rows exactly.
#include "codehost/ChromiumBrowser.h"
#include "codehost/HostRun.h"
#include "codehost/PngPicture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "code host console fuzz: %s\n", what);
        std::abort();
    }
}

QByteArray drain(int descriptor)
{
    QByteArray all;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(descriptor, buffer, sizeof buffer)) > 0)
        all.append(buffer, count);
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    const bool error = data[0] & 1;
    const QByteArray text(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    int ends[2];
    if (::pipe(ends) != 0)
        return 0;
    // Room for the longest line one message makes (every byte escaped), read only afterwards.
    ::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
    {
        tesk::codehost::HostShared shared(ends[1]);
        tesk::codehost::handleConsoleMessage(shared, text, error);
        if (shared.paints.wantsPicture()) {
            shared.paints.frameStarted();
            check(shared.paints.frameFinished(true).has_value(), "a due picture had no delivery");
        }
        check(!shared.paints.wantsPicture() || !shared.paints.frameFinished(true), "a frame finished twice");
    }
    ::close(ends[1]);
    const QByteArray written = drain(ends[0]);
    ::close(ends[0]);
    if (!written.isEmpty()) {
        check(written.endsWith('\n') && written.count('\n') == 1, "not one whole line");
        // Passed-through events are the page's own JSON object; the host's own are compact JSON.
        check(QJsonDocument::fromJson(written).isObject(), "an event line that is no JSON object");
    }

    const QJsonDocument call = QJsonDocument::fromJson(text);
    if (call.isObject()) {
        const tesk::codehost::ConsoleLine line = tesk::codehost::consoleLine(call.object());
        const bool assertion = call.object().value(QLatin1String("type")).toString() == QLatin1String("assert");
        check(!assertion || (line.error && line.text.startsWith("Assertion failed")), "a failed assert not an error");
        tesk::codehost::exceptionText(call.object());
    }
    if (const std::optional<tesk::codehost::BgraPicture> picture = tesk::codehost::decodePng(text, 64)) {
        check(picture->width > 0 && picture->height > 0 && picture->width <= 64 && picture->height <= 64,
            "a picture outside its bounds");
        check(picture->pixels.size() == qsizetype(picture->width) * picture->height * 4, "rows not filled exactly");
    }
    return 0;
}
