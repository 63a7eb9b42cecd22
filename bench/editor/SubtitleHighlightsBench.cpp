// Automatic highlights of a recognised transcript, against a bare pass that only matches the
// token and clause patterns over the same texts: 4,096 ordinary cues, and one 4,000-character cue
// of a thousand clauses with 100 vocabulary terms.
#include "editor/Text/SubtitleHighlights.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <benchmark/benchmark.h>

namespace {

using namespace tesk;

// Sentences of Chinese with English words, numbers and units, as a recognition returns them.
const QStringList& transcript()
{
    static const QStringList texts = [] {
        const QStringList pieces = {"今天我们来聊一聊", "人工智能的发展", "Apple", "发布了新产品", "重量只有", "3.5kg",
            "，", "价格是", "1999元", "。", "这个功能", "非常实用", "machine learning", "模型训练", "需要", "大量数据",
            "的", "Data", "提升了", "30%", "性能", "用户体验", "越来越好", "！", " ", "然后", "我们看看", "屏幕"};
        QRandomGenerator random(4096);
        QStringList list;
        for (int cue = 0; cue < 4096; ++cue) {
            QString text;
            const int parts = random.bounded(4, 10);
            for (int p = 0; p < parts; ++p)
                text += pieces.at(random.bounded(int(pieces.size())));
            list.append(text);
        }
        return list;
    }();
    return texts;
}

// A thousand three-character clauses of a few words only, so that no clause reaches the cue's
// cap and every one is weighed; and 100 terms: some in the text, most not.
const QStringList& longCue()
{
    static const QStringList text = [] {
        const QStringList clauses = {"量子计", "abc", "数据集", "Qt6"};
        QString cue;
        for (int i = 0; i < 1000; ++i)
            cue += clauses.at(i % clauses.size()) + (i % 2 ? QStringLiteral("。") : QStringLiteral("; ").left(1));
        return QStringList{cue};
    }();
    return text;
}

const QStringList& vocabulary()
{
    static const QStringList terms = [] {
        QStringList list;
        const QStringList present = {"量子", "神经", "abc", "qt6", "数据", "计算", "x86", "模型", "云", "集"};
        for (int i = 0; i < 50; ++i)
            list.append(present.at(i % present.size()) + (i < 10 ? QString() : QString(i / 10, u'算')));
        for (int i = 0; i < 50; ++i)
            list.append(QStringLiteral("absent%1").arg(i));
        return list;
    }();
    return terms;
}

void barePass(benchmark::State& state, const QStringList& texts)
{
    const QRegularExpression token(subtitlehighlights::tokenPattern());
    const QRegularExpression clause(subtitlehighlights::clausePattern());
    token.optimize();
    clause.optimize();
    for (auto _ : state) {
        int matches = 0;
        for (const QString& text : texts) {
            for (QRegularExpressionMatchIterator it = token.globalMatch(text); it.hasNext(); it.next())
                ++matches;
            for (QRegularExpressionMatchIterator it = clause.globalMatch(text); it.hasNext(); it.next())
                ++matches;
        }
        benchmark::DoNotOptimize(matches);
    }
}

void BM_HighlightsBareTranscript(benchmark::State& state)
{
    barePass(state, transcript());
}
BENCHMARK(BM_HighlightsBareTranscript)->Unit(benchmark::kMillisecond);

void BM_HighlightsTranscript(benchmark::State& state)
{
    for (auto _ : state) {
        const QList<QStringList> words = automaticSubtitleHighlights(transcript(), {});
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(BM_HighlightsTranscript)->Unit(benchmark::kMillisecond);

void BM_HighlightsBareLongCue(benchmark::State& state)
{
    barePass(state, longCue());
}
BENCHMARK(BM_HighlightsBareLongCue)->Unit(benchmark::kMicrosecond);

void BM_HighlightsLongCue(benchmark::State& state)
{
    for (auto _ : state) {
        const QList<QStringList> words = automaticSubtitleHighlights(longCue(), vocabulary());
        if (words.first().isEmpty())
            state.SkipWithError("no highlight was picked");
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(BM_HighlightsLongCue)->Unit(benchmark::kMicrosecond);

} // namespace
