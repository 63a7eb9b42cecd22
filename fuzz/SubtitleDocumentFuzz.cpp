// Feeds arbitrary text to the subtitle reader; the first byte picks the grammar. A document it
// accepts must give cues that a project can hold (within the cue and text limits, positive
// lengths, sorted by start), and a refused one must say why.
#include "editor/Text/SubtitleImport.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "subtitle document fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* const formats[] = {"srt", "lrc", "ass", "SSA"};
    const QString format = QString::fromLatin1(formats[data[0] % 4]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    // Bytes that decode as neither UTF-8 nor GB18030 are refused before any parsing.
    const std::optional<QString> text = tesk::decodeSubtitleText(bytes);
    if (!text)
        return 0;
    QString error;
    const QList<tesk::TextClip> cues = tesk::parseSubtitleDocument(*text, format, &error);
    if (cues.isEmpty()) {
        check(error == tesk::subtitleDocumentError(), "a refused document gives the sentence");
        return 0;
    }
    check(error.isEmpty(), "an accepted document gives no sentence");
    check(cues.size() <= tesk::kMaxSubtitleCues, "at most 4,096 cues");
    qint64 previous = 0;
    for (const tesk::TextClip& cue : cues) {
        check(!cue.text.isEmpty() && cue.text.size() <= tesk::kMaxSubtitleCueUnits, "text within bounds");
        check(cue.text == cue.text.trimmed(), "text trimmed");
        check(cue.startMs >= 0 && cue.durationMs >= 1, "a start and a positive length");
        check(cue.startMs >= previous, "sorted by start");
        previous = cue.startMs;
    }
    return 0;
}
