#include "editor/Text/SubtitleHighlights.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <limits>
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

    // No word is shorter or longer, and none starts with a unit outside `firsts` (folded into 64
    // bits): most texts need no look-up.
    qsizetype shortest = 0;
    qsizetype longest = 0;
    quint64 firsts = 0;

    explicit WordSet(QStringList list)
        : words(std::move(list))
    {
        for (const QString& word : std::as_const(words)) {
            lookup.insert(QStringView(word));
            shortest = shortest == 0 ? word.size() : std::min(shortest, word.size());
            longest = std::max(longest, word.size());
            firsts |= bitOf(word.front());
        }
    }
    static quint64 bitOf(QChar c) { return quint64(1) << (c.unicode() % 64); }
    bool contains(QStringView word) const
    {
        return word.size() >= shortest && word.size() <= longest && (firsts & bitOf(word.front())) != 0
            && lookup.contains(word);
    }
};

// Chinese stop words as one alternation of words ("我们|你们|…"), matched left to right where at
// one place the first listed word wins, as a pattern of these alternatives matches; the words are
// looked up by their first unit, with no match object per hit.
struct StopWords {
    QStringList words;
    QHash<char16_t, std::vector<int>> byFirst;

    explicit StopWords(const QString& alternation)
        : words(alternation.split(u'|'))
    {
        for (int i = 0; i < words.size(); ++i)
            byFirst[words.at(i).front().unicode()].push_back(i);
    }
    // The length of the word matching at `at`, else 0.
    qsizetype matchAt(QStringView text, qsizetype at) const
    {
        const auto found = byFirst.constFind(text.at(at).unicode());
        if (found == byFirst.cend())
            return 0;
        for (int index : *found) {
            const QString& word = words.at(index);
            if (text.mid(at).startsWith(word))
                return word.size();
        }
        return 0;
    }
};

// The patterns and stop sets, built on first use (thread-safe) and read-only afterwards.
struct Tables {
    QRegularExpression token = compiled(subtitlehighlights::tokenPattern());
    StopWords cjkStop{QStringLiteral(
        "我们|你们|他们|她们|它们|自己|这个|那个|这些|那些|这样|那样|一个|一种|一下|一些|什么|怎么|如何|为什么|是不是|"
        "是否|因为|所以|但是|不过|然后|如果|虽然|而且|并且|或者|以及|已经|正在|现在|时候|就是|只是|都是|还是|也是|不是|"
        "可以|能够|需要|应该|一定|其实|真的|非常|特别|比较|有点|一直|的|了|着|和|与|及|把|被|啊|呢|吧|吗|呀|嘛|哦|嗯|"
        "呃")};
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
    // The folded text's entry in the call's frequency table, set by the first pass.
    int text = -1;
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
    for (int at = 0; at < runLength;) {
        const auto length = static_cast<int>(t.cjkStop.matchAt(run, at));
        if (length == 0) {
            ++at;
            continue;
        }
        segment(from, at);
        at += length;
        from = at;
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
    cue.spans.reserve(static_cast<size_t>(text.size()));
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
        // A run of Chinese characters: every one in U+3400 to U+9FFF (a token has no line break,
        // so this is the whole-token test without a pattern match per token).
        if (std::all_of(token.begin(), token.end(), inCjkRange))
            cutCjkRun(cue, start, length, t);
        else
            cutWord(cue, start, length, t);
    }
    return cue;
}

// How many cues propose a folded text, the last cue counted for it, and how often the
// vocabulary lists it (-1 until asked).
struct Frequency {
    int cues = 0;
    int lastCue = -1;
    int listed = -1;
};

// The vocabulary as the second pass reads it.
struct Vocabulary {
    // Searchable terms (not blank, at most 80 units), as listed, and folded where folding keeps
    // their length (else empty): a folded cue is searched for them exactly, which is much faster
    // than a search ignoring case and finds the same places.
    QStringList searched;
    QStringList searchedFolded;
    // Folded non-empty terms and how often each is listed.
    QStringList folded;
    QHash<QStringView, int> listed;

    explicit Vocabulary(const QStringList& terms)
    {
        for (const QString& term : terms) {
            if (!term.trimmed().isEmpty() && term.size() <= subtitlehighlights::kLongestVocabularyTerm) {
                searched.append(term);
                const QString folding = term.toCaseFolded();
                searchedFolded.append(folding.size() == term.size() ? folding : QString());
            }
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

void findClauses(const QString& text, const Tables& t, std::vector<Clause>& clauses)
{
    clauses.clear();
    int from = 0;
    for (QRegularExpressionMatchIterator it = t.clause.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        clauses.push_back({from, static_cast<int>(match.capturedStart())});
        from = static_cast<int>(match.capturedEnd());
    }
    clauses.push_back({from, static_cast<int>(text.size())});
}

int clauseBudget(QStringView clause)
{
    const auto visible
        = std::count_if(clause.begin(), clause.end(), [](QChar c) { return inCjkRange(c) || !c.isSpace(); });
    return std::max(2, static_cast<int>(std::ceil(0.28 * static_cast<double>(visible))));
}

// A folded text with the set of its code units folded into 64 bits: a text can hold another
// only when it has every bit of the other, which settles most pairs without a search.
struct Marked {
    QStringView folded;
    quint64 units = 0;

    explicit Marked(QStringView text)
        : folded(text)
    {
        for (QChar c : text)
            units |= quint64(1) << (c.unicode() % 64);
    }
    bool holds(const Marked& other) const
    {
        return folded.size() >= other.folded.size() && (other.units & ~units) == 0 && folded.contains(other.folded);
    }
};

// Whether a proposal overlaps a chosen highlight: one holds the other, ignoring case.
bool overlapsChosen(const Marked& proposal, const std::vector<Marked>& chosen)
{
    return std::any_of(chosen.cbegin(), chosen.cend(),
        [&proposal](const Marked& highlight) { return highlight.holds(proposal) || proposal.holds(highlight); });
}

// One proposal of a clause: a place in the cue, its folded text and its rescored value.
struct Proposal {
    int position = 0;
    int length = 0;
    double score = 0.0;
    int order = 0;
    QStringView folded;
};

// What the second pass works in, kept from cue to cue so that it allocates once per call.
struct Scratch {
    std::vector<Clause> clauses;
    std::vector<int> clauseOf;
    std::vector<int> firstInClause;
    std::vector<int> byClause;
    std::vector<int> fill;
    std::vector<qsizetype> nextTerm;
    std::vector<Proposal> proposals;
    std::vector<Marked> chosenFolded;
    // Folded vocabulary matches of cues whose folding changes lengths.
    QList<QString> ownedFolds;
    // The rarity term of each cue frequency, worked out on first use.
    std::vector<double> rarity;
};

// Each candidate's clause, in one pass keeping list order: the counts, then the places. The
// candidates of clause j are then `byClause[firstInClause[j]]` up to `firstInClause[j + 1]`.
void groupByClause(const Cue& cue, const std::vector<Clause>& clauses, Scratch& scratch)
{
    scratch.clauseOf.assign(cue.spans.size(), -1);
    scratch.firstInClause.assign(clauses.size() + 1, 0);
    for (size_t i = 0; i < cue.spans.size(); ++i) {
        const int position = cue.spans[i].position;
        const auto after = std::upper_bound(
            clauses.begin(), clauses.end(), position, [](int p, const Clause& c) { return p < c.begin; });
        if (after == clauses.begin())
            continue;
        const auto index = static_cast<int>(after - clauses.begin() - 1);
        if (position < clauses[index].end) {
            scratch.clauseOf[i] = index;
            ++scratch.firstInClause[index + 1];
        }
    }
    std::vector<int>& firstInClause = scratch.firstInClause;
    for (size_t j = 1; j < firstInClause.size(); ++j)
        firstInClause[j] += firstInClause[j - 1];
    scratch.byClause.resize(firstInClause.back());
    scratch.fill.assign(firstInClause.begin(), firstInClause.end() - 1);
    for (size_t i = 0; i < cue.spans.size(); ++i) {
        if (scratch.clauseOf[i] >= 0)
            scratch.byClause[scratch.fill[scratch.clauseOf[i]]++] = static_cast<int>(i);
    }
}

// Takes the clause's sorted proposals into `chosen` within the clause's length budget: at most
// the clause's share of highlights, none overlapping one chosen before.
void pickFromClause(
    const Cue& cue, const Clause& clause, const std::vector<Proposal>& proposals, Scratch& scratch, QStringList& chosen)
{
    const int budget = clauseBudget(cue.textOf(clause.begin, clause.end - clause.begin));
    int picked = 0;
    int used = 0;
    for (const Proposal& entry : proposals) {
        if (chosen.size() >= subtitlehighlights::kCueHighlights)
            break;
        if (used != 0 && used + entry.length > budget && !(entry.score >= 4.0 && picked <= 1))
            continue;
        const Marked marked(entry.folded);
        if (overlapsChosen(marked, scratch.chosenFolded))
            continue;
        chosen.append(cue.textOf(entry.position, entry.length).toString());
        scratch.chosenFolded.push_back(marked);
        ++picked;
        used += entry.length;
        if (picked == subtitlehighlights::kClauseHighlights)
            break;
    }
}

QStringList pickCue(const Cue& cue, std::vector<Frequency>& frequency, const Vocabulary& vocabulary, qsizetype cueCount,
    const Tables& t, Scratch& scratch)
{
    std::vector<Clause>& clauses = scratch.clauses;
    findClauses(cue.text, t, clauses);

    groupByClause(cue, clauses, scratch);
    const std::vector<int>& firstInClause = scratch.firstInClause;

    // The next place of each term at or after the clause start: -2 not yet searched, -1 none left.
    scratch.nextTerm.assign(vocabulary.searched.size(), -2);
    scratch.chosenFolded.clear();
    scratch.ownedFolds.clear();

    const auto rarity = [&](int x) {
        double& term = scratch.rarity[x];
        if (std::isnan(term))
            term = 0.45 * std::log(static_cast<double>(cueCount + 1) / static_cast<double>(x + 1) + 1.0);
        return term;
    };
    const auto foldedAt = [&](int position, int length) {
        if (cue.keysAreText)
            return QStringView(cue.keys).mid(position, length);
        scratch.ownedFolds.append(cue.textOf(position, length).toString().toCaseFolded());
        return QStringView(scratch.ownedFolds.constLast());
    };

    QStringList chosen;
    std::vector<Proposal>& proposals = scratch.proposals;
    for (size_t j = 0; j < clauses.size(); ++j) {
        if (chosen.size() >= subtitlehighlights::kCueHighlights)
            break;
        const Clause clause = clauses[j];
        proposals.clear();
        for (int k = firstInClause[j]; k < firstInClause[j + 1]; ++k) {
            const Span& span = cue.spans[scratch.byClause[k]];
            const QStringView key = cue.keyOf(span);
            Frequency& counted = frequency[static_cast<size_t>(span.text)];
            const int x = std::max(1, counted.cues);
            if (span.score < 1.0 && x <= 1)
                continue;
            double s = span.score + rarity(x);
            if (s < 2.0 && x > 1)
                s += std::log(static_cast<double>(x)) + 1.0;
            if (counted.listed < 0)
                counted.listed = vocabulary.listed.value(key);
            s += 5.0 * counted.listed;
            proposals.push_back({span.position, span.length, s, static_cast<int>(proposals.size()), key});
        }
        for (qsizetype v = 0; v < vocabulary.searched.size(); ++v) {
            qsizetype& at = scratch.nextTerm[v];
            const QString& term = vocabulary.searched.at(v);
            if (at == -1)
                continue;
            if (at < clause.begin) {
                const QString& folded = vocabulary.searchedFolded.at(v);
                at = cue.keysAreText && !folded.isEmpty() ? cue.keys.indexOf(folded, clause.begin)
                                                          : cue.text.indexOf(term, clause.begin, Qt::CaseInsensitive);
            }
            if (at >= 0 && at + term.size() <= clause.end) {
                const auto position = static_cast<int>(at);
                const auto length = static_cast<int>(term.size());
                proposals.push_back(
                    {position, length, 9.0, static_cast<int>(proposals.size()), foldedAt(position, length)});
            }
        }
        // Highest first; equal scores keep list order, candidates before vocabulary matches.
        std::sort(proposals.begin(), proposals.end(), [](const Proposal& a, const Proposal& b) {
            return a.score > b.score || (a.score == b.score && a.order < b.order);
        });

        pickFromClause(cue, clause, proposals, scratch, chosen);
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
    // Each folded text once, numbered (from 1) in the order first met; its counts by number.
    QHash<QStringView, int> numbers;
    std::vector<Frequency> frequency;
    for (const QString& text : texts) {
        cues.push_back(cutCue(text));
        Cue& cue = cues.back();
        const int index = static_cast<int>(cues.size() - 1);
        for (Span& span : cue.spans) {
            int& number = numbers[cue.keyOf(span)];
            if (number == 0) {
                frequency.push_back({});
                number = static_cast<int>(frequency.size());
            }
            span.text = number - 1;
            Frequency& counted = frequency[static_cast<size_t>(span.text)];
            if (counted.lastCue != index) {
                counted.lastCue = index;
                ++counted.cues;
            }
        }
    }
    const Vocabulary terms(vocabulary);
    Scratch scratch;
    scratch.rarity.assign(static_cast<size_t>(texts.size()) + 1, std::numeric_limits<double>::quiet_NaN());
    QList<QStringList> result;
    result.reserve(texts.size());
    for (const Cue& cue : cues)
        result.append(pickCue(cue, frequency, terms, texts.size(), t, scratch));
    return result;
}

} // namespace tesk
