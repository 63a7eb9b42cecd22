#include "editor/Text/SubtitleHighlights.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tesk {

namespace subtitlehighlights {

QString tokenPattern()
{
    return QStringLiteral("[0-9]+(?:[.,][0-9]+)*(?:[%％]|分钟|小时|公斤|公里|元|秒|年|月|日|倍|ms|fps|kg|km)?"
                          "|[\\p{L}\\p{M}]+(?:['’_-][\\p{L}\\p{M}]+)*");
}

QString clausePattern()
{
    return QStringLiteral("[。！？!?；;\\n]+|(?<!\\d)\\.(?!\\d)");
}

} // namespace subtitlehighlights

namespace {

using subtitlehighlights::Candidate;

QRegularExpression compiled(const QString& pattern)
{
    QRegularExpression expression(pattern);
    expression.optimize();
    return expression;
}

// Words held in one list, looked up through views into it.
struct WordSet {
    QStringList words;
    QSet<QStringView> lookup;

    explicit WordSet(QStringList list)
        : words(std::move(list))
    {
        for (const QString& word : std::as_const(words))
            lookup.insert(QStringView(word));
    }
    bool contains(QStringView word) const { return lookup.contains(word); }
};

// The patterns and stop sets, built on first use (thread-safe) and read-only afterwards.
struct Tables {
    QRegularExpression token = compiled(subtitlehighlights::tokenPattern());
    QRegularExpression cjkRun = compiled(QStringLiteral("^[\\x{3400}-\\x{9fff}]+$"));
    QRegularExpression cjkStop = compiled(QStringLiteral(
        "我们|你们|他们|她们|它们|自己|这个|那个|这些|那些|这样|那样|一个|一种|一下|一些|什么|怎么|如何|为什么|是不是|"
        "是否|因为|所以|但是|不过|然后|如果|虽然|而且|并且|或者|以及|已经|正在|现在|时候|就是|只是|都是|还是|也是|不是|"
        "可以|能够|需要|应该|一定|其实|真的|非常|特别|比较|有点|一直|的|了|着|和|与|及|把|被|啊|呢|吧|吗|呀|嘛|哦|嗯|"
        "呃"));
    QRegularExpression clause = compiled(subtitlehighlights::clausePattern());
    WordSet cjkStopSet{QStringLiteral("今天 明天 大家 东西 事情 进行 使用 通过 相关 方面").split(u' ')};
    WordSet wordStopSet{QStringLiteral(
        "a an the and or but if so to of in on at for from with by as is are was were be been being am it its "
        "this that these those i me my we us our you your he him his she her they them their do does did have has "
        "had can could would should will shall may might must not just really very also then than now here there "
        "how what when where who which why all any some each every about into out up down only even more most much "
        "such no yes ok okay hello thanks thank please well um uh le la les un une des du de et ou mais pour dans "
        "sur avec est sont ce cette ces je nous vous il elle ils elles mon ton son en au aux que qui pas plus très "
        "der die das ein eine und oder aber ist sind war waren zu von im am mit für auf ich wir sie es nicht auch "
        "noch wie was el los las una unos unas y o pero es son en con por para del se lo yo tu nos como muy más il "
        "gli uno e ma di da per che non sono io noi voi o os as um uma e mas em com por para que eu nós você и в на "
        "с а но это как что мы вы он она они не да вот من في على إلى أن هذا هذه هو هي نحن هم و أو لا ini itu dan "
        "atau yang di ke dari saya kamu kita adalah untuk dengan ve veya ama bir bu şu ben biz siz için ile çok "
        "और का की के में है हैं यह वह हम आप एक को से là và của có cho một những các tôi bạn chúng ta này đó "
        "です ます でした そして それ これ あれ こと もの ため いる ある する した して 私 あなた 그리고 또는 하지만 "
        "이것 저것 저는 나는 우리 당신 은 는 이 가 을 를 의 에 에서 입니다 있어요 해요")
                            .split(u' ', Qt::SkipEmptyParts)};
};

const Tables& tables()
{
    static const Tables built;
    return built;
}

bool isDecimalDigit(QChar c)
{
    return c.category() == QChar::Number_DecimalDigit;
}

bool inCjkRange(QChar c)
{
    return c.unicode() >= 0x3400 && c.unicode() <= 0x9fff;
}

// A candidate as a place in its cue; its case-folded text lies at `key` in the cue's key text.
struct Span {
    int position = 0;
    int length = 0;
    double score = 0.0;
    int key = 0;
};

// One cue while a call works on it: its candidates and the case-folded texts they are counted by.
struct Cue {
    QString text;
    // The folded cue itself where folding keeps every length, else the folded candidates end to end.
    QString keys;
    bool keysAreText = true;
    std::vector<Span> spans;

    QStringView keyOf(const Span& span) const { return QStringView(keys).mid(span.key, span.length); }
    QStringView textOf(int position, int length) const { return QStringView(text).mid(position, length); }
};

void emitSpan(Cue& cue, int position, int length, double score, QStringView folded)
{
    Span span{position, length, score, position};
    if (!cue.keysAreText) {
        span.key = static_cast<int>(cue.keys.size());
        cue.keys.append(folded);
    }
    cue.spans.push_back(span);
}

void cutCjkRun(Cue& cue, int runStart, int runLength, const Tables& t)
{
    const QStringView run = QStringView(cue.text).mid(runStart, runLength);
    const auto segment = [&](int a, int b) {
        const int c = b - a;
        if (c <= 1 || t.cjkStopSet.contains(run.mid(a, c)))
            return;
        // Chinese characters of this range have no case: a segment folds to itself.
        const auto add = [&](int at, int length, double score) {
            emitSpan(cue, runStart + at, length, score, run.mid(at, length));
        };
        if (c > 4) {
            add(b - 4, 4, 2.6);
            add(a, 4, 1.8);
        } else {
            add(a, c, 2.0 + 0.2 * c);
        }
        for (int n = 2; n <= 4; ++n) {
            if (n == c)
                continue;
            for (int i = 0; i + n <= c; ++i) {
                if (!t.cjkStopSet.contains(run.mid(a + i, n)))
                    add(a + i, n, 0.2 + 0.1 * n);
            }
        }
        if (c > 8)
            add(b - 4, 4, 1.4);
    };
    int from = 0;
    for (QRegularExpressionMatchIterator it = t.cjkStop.globalMatch(run); it.hasNext();) {
        const QRegularExpressionMatch stop = it.next();
        segment(from, static_cast<int>(stop.capturedStart()));
        from = static_cast<int>(stop.capturedEnd());
    }
    segment(from, runLength);
}

void cutWord(Cue& cue, int start, int length, const Tables& t)
{
    const QStringView token = cue.textOf(start, length);
    const QString ownFold = cue.keysAreText ? QString() : token.toString().toCaseFolded();
    const QStringView folded = cue.keysAreText ? QStringView(cue.keys).mid(start, length) : QStringView(ownFold);
    if (t.wordStopSet.contains(folded))
        return;
    const QChar first = token.front();
    if (length == 1 && !isDecimalDigit(first))
        return;
    double score = 2.0 + 0.08 * std::min(length, 10);
    if (isDecimalDigit(first))
        score += 2.0;
    else if (start != 0 && first.category() == QChar::Letter_Uppercase)
        score += 0.7;
    emitSpan(cue, start, length, score, folded);
}

Cue cutCue(const QString& text)
{
    const Tables& t = tables();
    Cue cue;
    cue.text = text;
    cue.keys = text.toCaseFolded();
    if (cue.keys.size() != text.size()) {
        cue.keysAreText = false;
        cue.keys.clear();
    }
    for (QRegularExpressionMatchIterator it = t.token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const int start = static_cast<int>(match.capturedStart());
        const int length = static_cast<int>(match.capturedLength());
        const QStringView token = QStringView(text).mid(start, length);
        if (inCjkRange(token.front()) && t.cjkRun.match(token).hasMatch())
            cutCjkRun(cue, start, length, t);
        else
            cutWord(cue, start, length, t);
    }
    return cue;
}

// How many cues propose a folded text, and the last cue counted for it.
struct Frequency {
    int cues = 0;
    int lastCue = -1;
};

// The vocabulary as the second pass reads it.
struct Vocabulary {
    // Searchable terms (not blank, at most 80 units), as listed.
    QStringList searched;
    // Folded non-empty terms and how often each is listed.
    QStringList folded;
    QHash<QStringView, int> listed;

    explicit Vocabulary(const QStringList& terms)
    {
        for (const QString& term : terms) {
            if (!term.trimmed().isEmpty() && term.size() <= subtitlehighlights::kLongestVocabularyTerm)
                searched.append(term);
            if (!term.isEmpty())
                folded.append(term.toCaseFolded());
        }
        for (const QString& term : std::as_const(folded))
            ++listed[QStringView(term)];
    }
};

struct Clause {
    int begin = 0;
    int end = 0;
};

std::vector<Clause> clausesOf(const QString& text, const Tables& t)
{
    std::vector<Clause> clauses;
    int from = 0;
    for (QRegularExpressionMatchIterator it = t.clause.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        clauses.push_back({from, static_cast<int>(match.capturedStart())});
        from = static_cast<int>(match.capturedEnd());
    }
    clauses.push_back({from, static_cast<int>(text.size())});
    return clauses;
}

int clauseBudget(QStringView clause)
{
    const auto visible = std::count_if(clause.begin(), clause.end(), [](QChar c) { return !c.isSpace(); });
    return std::max(2, static_cast<int>(std::ceil(0.28 * static_cast<double>(visible))));
}

QStringList pickCue(const Cue& cue, const QHash<QStringView, Frequency>& frequency, const Vocabulary& vocabulary,
    qsizetype cueCount, const Tables& t)
{
    const std::vector<Clause> clauses = clausesOf(cue.text, t);

    // Each candidate's clause, in one pass keeping list order: the counts, then the places.
    std::vector<int> clauseOf(cue.spans.size(), -1);
    std::vector<int> firstInClause(clauses.size() + 1, 0);
    for (size_t i = 0; i < cue.spans.size(); ++i) {
        const int position = cue.spans[i].position;
        const auto after = std::upper_bound(
            clauses.begin(), clauses.end(), position, [](int p, const Clause& c) { return p < c.begin; });
        if (after == clauses.begin())
            continue;
        const auto index = static_cast<int>(after - clauses.begin() - 1);
        if (position < clauses[index].end) {
            clauseOf[i] = index;
            ++firstInClause[index + 1];
        }
    }
    for (size_t j = 1; j < firstInClause.size(); ++j)
        firstInClause[j] += firstInClause[j - 1];
    std::vector<int> byClause(firstInClause.back());
    {
        std::vector<int> fill(firstInClause.begin(), firstInClause.end() - 1);
        for (size_t i = 0; i < cue.spans.size(); ++i) {
            if (clauseOf[i] >= 0)
                byClause[fill[clauseOf[i]]++] = static_cast<int>(i);
        }
    }

    // The next place of each term at or after the clause start: -2 not yet searched, -1 none left.
    std::vector<qsizetype> nextTerm(vocabulary.searched.size(), -2);

    QStringList chosen;
    std::vector<Span> clauseList;
    for (size_t j = 0; j < clauses.size(); ++j) {
        const Clause clause = clauses[j];
        clauseList.clear();
        for (int k = firstInClause[j]; k < firstInClause[j + 1]; ++k) {
            const Span& span = cue.spans[byClause[k]];
            const QStringView key = cue.keyOf(span);
            const int x = std::max(1, frequency.value(key).cues);
            if (span.score < 1.0 && x <= 1)
                continue;
            double s
                = span.score + 0.45 * std::log(static_cast<double>(cueCount + 1) / static_cast<double>(x + 1) + 1.0);
            if (s < 2.0 && x > 1)
                s += std::log(static_cast<double>(x)) + 1.0;
            s += 5.0 * vocabulary.listed.value(key);
            clauseList.push_back({span.position, span.length, s, 0});
        }
        for (qsizetype v = 0; v < vocabulary.searched.size(); ++v) {
            qsizetype& at = nextTerm[v];
            const QString& term = vocabulary.searched.at(v);
            if (at == -1)
                continue;
            if (at < clause.begin)
                at = cue.text.indexOf(term, clause.begin, Qt::CaseInsensitive);
            if (at >= 0 && at + term.size() <= clause.end)
                clauseList.push_back({static_cast<int>(at), static_cast<int>(term.size()), 9.0, 0});
        }
        std::stable_sort(
            clauseList.begin(), clauseList.end(), [](const Span& a, const Span& b) { return a.score > b.score; });

        const int budget = clauseBudget(cue.textOf(clause.begin, clause.end - clause.begin));
        int picked = 0;
        int used = 0;
        for (const Span& entry : clauseList) {
            if (chosen.size() >= subtitlehighlights::kCueHighlights)
                return chosen;
            const QStringView text = cue.textOf(entry.position, entry.length);
            const bool overlaps = std::any_of(chosen.cbegin(), chosen.cend(), [&](const QString& highlight) {
                return QStringView(highlight).contains(text, Qt::CaseInsensitive)
                    || text.contains(QStringView(highlight), Qt::CaseInsensitive);
            });
            if (overlaps)
                continue;
            if (used != 0 && used + entry.length > budget && !(entry.score >= 4.0 && picked <= 1))
                continue;
            chosen.append(text.toString());
            ++picked;
            used += entry.length;
            if (picked == subtitlehighlights::kClauseHighlights)
                break;
        }
    }
    return chosen;
}

} // namespace

QList<Candidate> subtitlehighlights::candidates(const QString& text)
{
    const Cue cue = cutCue(text);
    QList<Candidate> list;
    list.reserve(static_cast<qsizetype>(cue.spans.size()));
    for (const Span& span : cue.spans)
        list.append({cue.textOf(span.position, span.length).toString(), span.position, span.score});
    return list;
}

QList<QStringList> automaticSubtitleHighlights(const QStringList& texts, const QStringList& vocabulary)
{
    const Tables& t = tables();
    // Keys of the frequency table point into the cues' key texts, which stay put until the end.
    std::vector<Cue> cues;
    cues.reserve(static_cast<size_t>(texts.size()));
    QHash<QStringView, Frequency> frequency;
    for (const QString& text : texts) {
        cues.push_back(cutCue(text));
        const Cue& cue = cues.back();
        const int index = static_cast<int>(cues.size() - 1);
        for (const Span& span : cue.spans) {
            Frequency& counted = frequency[cue.keyOf(span)];
            if (counted.lastCue != index) {
                counted.lastCue = index;
                ++counted.cues;
            }
        }
    }
    const Vocabulary terms(vocabulary);
    QList<QStringList> result;
    result.reserve(texts.size());
    for (const Cue& cue : cues)
        result.append(pickCue(cue, frequency, terms, texts.size(), t));
    return result;
}

} // namespace tesk
