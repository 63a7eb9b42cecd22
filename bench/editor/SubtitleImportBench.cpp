// Reading an 8 MiB SRT of 4,096 cues into cues, against a bare pass of the same cue pattern over
// the same text: the reader's own work (markup removal, times, cue records, the sort) on top of
// the matching must stay small. The reader finds the matches the pattern finds, but only the
// head of each by a pattern and its text's end by a scan, where the whole pattern tries its
// lookahead at every character of the text; so it comes in under the bare pass (0.76–0.79×
// against 1.52–1.63× when it ran the whole pattern, at -O3 on a machine at load 35).
#include "bench/Goal.h"
#include "editor/Text/SubtitleImport.h"

#include <QRegularExpression>
#include <benchmark/benchmark.h>

namespace {

using namespace tesk;

// 4,096 cues of two lines with an italic word, each some 2 KiB, filling 8 MiB.
const QString& document()
{
    static const QString text = [] {
        QString srt;
        const QString words = QStringLiteral("字幕 subtitle <i>text</i> ").repeated(70);
        for (int i = 0; i < 4096; ++i) {
            const int second = i % 3600;
            srt += QStringLiteral("%1\n%2:%3:%4,000 --> %2:%3:%4,900\n%5\n%5\n\n")
                       .arg(i + 1)
                       .arg(second / 3600, 2, 10, QChar(u'0'))
                       .arg(second / 60 % 60, 2, 10, QChar(u'0'))
                       .arg(second % 60, 2, 10, QChar(u'0'))
                       .arg(words);
        }
        const qsizetype bytes = srt.toUtf8().size();
        if (bytes < kSubtitleFileCap)
            srt += QString(kSubtitleFileCap - bytes, u'\n');
        return srt;
    }();
    return text;
}

void BM_SubtitleSrtBarePattern(benchmark::State& state)
{
    const QString& text = document();
    for (auto _ : state) {
        const QRegularExpression cue(srtCuePattern(), QRegularExpression::DotMatchesEverythingOption);
        int matches = 0;
        for (QRegularExpressionMatchIterator it = cue.globalMatch(text); it.hasNext(); it.next())
            ++matches;
        if (matches != 4096)
            state.SkipWithError("the pattern missed cues");
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_SubtitleSrtBarePattern)->Unit(benchmark::kMillisecond);

void BM_SubtitleSrtParse(benchmark::State& state)
{
    const QString& text = document();
    for (auto _ : state) {
        const QList<TextClip> cues = parseSubtitleDocument(text, QStringLiteral("srt"));
        if (cues.size() != 4096)
            state.SkipWithError("the reader missed cues");
        benchmark::DoNotOptimize(cues);
    }
    // Within 1.5 times the bare pattern pass.
    tesk::bench::goal(state, "BM_SubtitleSrtBarePattern", 1.5);
}
BENCHMARK(BM_SubtitleSrtParse)->Unit(benchmark::kMillisecond);

} // namespace
