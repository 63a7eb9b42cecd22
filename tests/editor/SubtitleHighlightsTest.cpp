/*
 * Checks which words automaticSubtitleHighlights picks for each cue, and the scored candidates
 * those picks start from. One test compares candidates() with hand-worked scores, a second
 * compares whole picks for small cues with a table. The third feeds random cues to both the
 * function under test and literalHighlights, a plain model of the same rules, and wants identical
 * lists in identical order. A change to a scoring or picking rule therefore has to be made in the
 * model and in the tables as well.
 */
#include "editor/Text/SubtitleHighlights.h"

#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tesk {
namespace {

using subtitlehighlights::Candidate;
using subtitlehighlights::candidates;

QList<QStringList> highlights(const QStringList& texts, const QStringList& vocabulary = {})
{
    return automaticSubtitleHighlights(texts, vocabulary);
}

// The second pass read word for word: every candidate of the cue tested against every clause,
// every term searched from every clause start.
QList<QStringList> literalHighlights(const QStringList& texts, const QStringList& vocabulary)
{
    QList<QList<Candidate>> lists;
    QHash<QString, int> frequency;
    for (const QString& text : texts) {
        lists.append(candidates(text));
        // The set makes a word repeated inside one cue count once, so frequency holds the number
        // of cues with the word, not its occurrences. Keys are case-folded: "Apple apple" adds 1
        // for "apple".
        QSet<QString> folded;
        for (const Candidate& candidate : lists.constLast())
            folded.insert(candidate.text.toCaseFolded());
        for (const QString& key : std::as_const(folded))
            ++frequency[key];
    }
    const QRegularExpression clause(subtitlehighlights::clausePattern());
    QList<QStringList> result;
    for (qsizetype cue = 0; cue < texts.size(); ++cue) {
        const QString& text = texts.at(cue);
        QList<QPair<int, int>> clauses;
        int from = 0;
        for (auto it = clause.globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            clauses.append({from, int(match.capturedStart())});
            from = int(match.capturedEnd());
        }
        // The text after the last separator, or the whole cue when there is none, is a clause too.
        // It is empty when the cue ends in a separator, and then yields no picks.
        clauses.append({from, int(text.size())});
        // Shared by all clauses of the cue, so the limit of twelve and the overlap check reach
        // back to the picks of earlier clauses.
        QStringList chosen;
        for (const auto& [b, e] : clauses) {
            QList<Candidate> list;
            for (const Candidate& candidate : lists.at(cue)) {
                if (candidate.position < b || candidate.position >= e)
                    continue;
                const int x = std::max(1, frequency.value(candidate.text.toCaseFolded()));
                // Scores below 1.0 belong to the short pieces cut from a Chinese run. A piece
                // found in one cue only is dropped here, before the vocabulary bonus could lift
                // it.
                if (candidate.score < 1.0 && x <= 1)
                    continue;
                double s = candidate.score + 0.45 * std::log(double(texts.size() + 1) / double(x + 1) + 1.0);
                // Lifts pieces that several cues share. With "欢迎" in all ten cues, 0.4 + 0.45 *
                // ln(11/11 + 1) = 0.71 becomes 0.71 + ln 10 + 1 = 4.01, ahead of the 3.64 of
                // "欢迎你来", which one cue has.
                if (s < 2.0 && x > 1)
                    s += std::log(double(x)) + 1.0;
                for (const QString& term : vocabulary) {
                    if (!term.isEmpty() && term.toCaseFolded() == candidate.text.toCaseFolded())
                        s += 5.0;
                }
                list.append({candidate.text, candidate.position, s});
            }
            for (const QString& term : vocabulary) {
                if (term.trimmed().isEmpty() || term.size() > 80)
                    continue;
                const qsizetype at = text.indexOf(term, b, Qt::CaseInsensitive);
                // Only the first occurrence at or after b counts, and it must end inside the
                // clause. mid() keeps the cue's own spelling, so the term "QML" yields "qml".
                if (at >= 0 && at + term.size() <= e)
                    list.append({text.mid(at, term.size()), int(at), 9.0});
            }
            // Equal scores must keep their order in the list, with searched terms after
            // candidates: the digits of "1 2 3 4 5" all tie, and the picks have to be 1 and 2.
            std::stable_sort(list.begin(), list.end(), [](const auto& l, const auto& r) { return l.score > r.score; });
            const QString span = text.mid(b, e - b);
            const int visible = int(std::count_if(span.begin(), span.end(), [](QChar c) { return !c.isSpace(); }));
            // "Apple, Banana" has 12 visible characters: 0.28 * 12 = 3.36, rounded up to a budget
            // of 4.
            const int budget = std::max(2, int(std::ceil(0.28 * visible)));
            int picked = 0;
            int used = 0;
            for (const Candidate& entry : list) {
                if (chosen.size() >= 12)
                    break;
                bool overlaps = false;
                for (const QString& done : chosen)
                    overlaps = overlaps || done.contains(entry.text, Qt::CaseInsensitive)
                        || entry.text.contains(done, Qt::CaseInsensitive);
                if (overlaps)
                    continue;
                // The first pick goes in at any length, a second may break the budget if it scores
                // 4.0 or more, and a third has to fit. In "Apple, Banana" the first pick "Banana"
                // uses 6 of 4; "Apple" would make it 11 and scores only 2.71, so it stays out.
                if (used == 0 || used + entry.text.size() <= budget || (entry.score >= 4.0 && picked <= 1)) {
                    chosen.append(entry.text);
                    ++picked;
                    used += int(entry.text.size());
                    if (picked == 3)
                        break;
                }
            }
        }
        result.append(chosen);
    }
    return result;
}

TEST(SubtitleHighlights, CandidatesOfWordsNumbersAndChineseRuns)
{
    // The expected word scores follow 2 + 0.08 per character up to ten, plus 0.7 for a capital
    // inside a sentence and 2 for a digit: "cat" 2.24, "Apple" 2 + 0.4 + 0.7 = 3.1, "3.5kg" 4.4.
    const struct {
        const char* name;
        QString text;
        QList<Candidate> expected;
    } rows[] = {
        {"stopWordsAndSingleLettersDropADigitStays", QStringLiteral("the cat and 我们 的 a b 5"),
            {{"cat", 4, 2.24}, {"5", 21, 4.08}}},
        {"aCapitalAfterTheStartGainsASentenceStartDoesNot", QStringLiteral("Buy Apple"),
            {{"Buy", 0, 2.24}, {"Apple", 4, 3.1}}},
        {"aNumberWithItsUnitIsOneCandidate", QStringLiteral("重 3.5kg 12%"), {{"3.5kg", 2, 4.4}, {"12%", 8, 4.24}}},
        {"wordsLongerThanTenCountAsTen", QStringLiteral("x internationalisation"), {{"internationalisation", 2, 2.8}}},
        {"aRunSplitsAtStopWords", QStringLiteral("我们喜欢的电影"), {{"喜欢", 2, 2.4}, {"电影", 5, 2.4}}},
        {"aStopSetSegmentProposesNothing", QStringLiteral("今天"), {}},
        {"aRunOfFiveProposesItsLastFourFirst", QStringLiteral("北京欢迎你"),
            {{"京欢迎你", 1, 2.6}, {"北京欢迎", 0, 1.8}, {"北京", 0, 0.4}, {"京欢", 1, 0.4}, {"欢迎", 2, 0.4},
                {"迎你", 3, 0.4}, {"北京欢", 0, 0.5}, {"京欢迎", 1, 0.5}, {"欢迎你", 2, 0.5}, {"北京欢迎", 0, 0.6},
                {"京欢迎你", 1, 0.6}}},
        {"aRunOfFourIsWholeWithoutItsOwnNGram", QStringLiteral("欢迎光临"),
            {{"欢迎光临", 0, 2.8}, {"欢迎", 0, 0.4}, {"迎光", 1, 0.4}, {"光临", 2, 0.4}, {"欢迎光", 0, 0.5},
                {"迎光临", 1, 0.5}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<Candidate> found = candidates(row.text);
        // Order is compared as well as content, because it settles ties when picks are made. The
        // fatal check keeps the loop from indexing past the shorter list.
        ASSERT_EQ(found.size(), row.expected.size());
        for (qsizetype i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].text, row.expected[i].text) << i;
            EXPECT_EQ(found[i].position, row.expected[i].position) << i;
            EXPECT_NEAR(found[i].score, row.expected[i].score, 1e-9) << i;
        }
    }

    // More than eight characters: the last four once more, last, at 1.4.
    const QList<Candidate> nine = candidates(QStringLiteral("春夏秋冬东南西北中"));
    // The last four and the first four characters, then 8 pairs, 7 triples and 6 fours, then the
    // repeated last four.
    ASSERT_EQ(nine.size(), 2 + 8 + 7 + 6 + 1);
    EXPECT_EQ(nine.first(), (Candidate{"南西北中", 5, 2.6}));
    EXPECT_EQ(nine.last().text, QStringLiteral("南西北中"));
    EXPECT_DOUBLE_EQ(nine.last().score, 1.4);
}

TEST(SubtitleHighlights, PicksFromTheRules)
{
    const QString x80(80, u'x');
    // Only the picks of the first cue are compared; further cues in a row are there to raise the
    // number of cues sharing a word.
    const struct {
        const char* name;
        QStringList texts;
        QStringList vocabulary;
        QStringList first;
    } rows[] = {
        {"stopWordsNeverADigitMay", {"the cat and 我们 的 a b 5"}, {}, {"5", "cat"}},
        {"onlyStopWordsAndSingleCharacters", {"the and 的 好 a"}, {}, {}},
        {"anEmptyCue", {""}, {}, {}},
        {"aCapitalOutranksAndTheBudgetStopsTheRest", {"Apple, Banana"}, {}, {"Banana"}},
        {"aFullStopAndASpaceEndAClause", {"Apple. Banana"}, {}, {"Apple", "Banana"}},
        {"theFullStopOfANumberDoesNot", {"Apple 3.5 Banana"}, {}, {"3.5"}},
        {"digitsFillTheBudgetAStrongSecondStillFits", {"1 2 3 4 5"}, {}, {"1", "2"}},
        {"threePerClause", {"1 2 3 4 5" + QString(20, u',')}, {}, {"1", "2", "3"}},
        {"aContainedCandidateIsSkippedIgnoringCase", {"Apple apple"}, {}, {"Apple"}},
        {"anUnsharedBigramIsDropped", {"欢迎你来"}, {}, {"欢迎你来"}},
        {"aBigramSharedByManyCuesWins",
            {"欢迎你来", "欢迎", "欢迎", "欢迎", "欢迎", "欢迎", "欢迎", "欢迎", "欢迎", "欢迎"}, {}, {"欢迎"}},
        {"withoutVocabulary", {"我们讨论量子计算的未来"}, {}, {"量子计算"}},
        {"aTermOutranksAndLeavesRoom", {"我们讨论量子计算的未来"}, {"量子"}, {"量子", "未来"}},
        {"aTermIsFoundIgnoringCaseAsWritten", {"Learn about qml today"}, {"QML"}, {"qml"}},
        {"aTermOfEightyUnitsIsSearched", {"y" + x80 + "x"}, {x80}, {x80}},
        {"aTermOfEightyOneUnitsIsNot", {"y" + x80 + "x"}, {x80 + "x"}, {"y" + x80 + "x"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<QStringList> picked = highlights(row.texts, row.vocabulary);
        ASSERT_EQ(picked.size(), row.texts.size());
        EXPECT_EQ(picked.first(), row.first);
    }

    EXPECT_TRUE(highlights({}).isEmpty());

    // Twelve per cue: five clauses of three distinct strong numbers give the first twelve.
    QString many;
    QStringList expected;
    // Each clause has 26 visible characters and so a budget of 8, of which three two-digit numbers
    // use 6. Fifteen numbers are on offer, so the limit leaves nothing for the fifth clause.
    for (int clause = 0; clause < 5; ++clause) {
        QStringList numbers;
        for (int i = 0; i < 3; ++i)
            numbers.append(QString::number(10 + clause * 3 + i));
        many += numbers.join(u' ') + QString(20, u',') + QStringLiteral("。");
        expected += numbers;
    }
    EXPECT_EQ(highlights({many}).first(), expected.mid(0, 12));
}

TEST(SubtitleHighlights, AssigningClausesInOnePassAgreesWithTheLiteralReading)
{
    // Pieces are joined without a separator, so neighbours fuse into new words, runs and numbers.
    // The two spellings of "école" exercise case folding beyond ASCII.
    const QStringList pieces = {"量子", "计算", "我们", "的", "欢迎", "光临", "北京", "未来", "模型", "Apple", "apple",
        "the", "Data", "3.5kg", "12%", "7", "don't", "e-mail", "。", "，", ",", ". ", "3.5", "!", "\n", " ", " ",
        "ÉCOLE", "école", "学习", "人工智能", "非常", "x", "为什么", "是不是", "是否", "今天", "一个"};
    // The fixed seed repeats the same 200 rounds on every run, so a failure can be reproduced.
    QRandomGenerator random(88);
    for (int round = 0; round < 200; ++round) {
        QStringList texts;
        const int cues = random.bounded(1, 8);
        for (int c = 0; c < cues; ++c) {
            QString text;
            const int parts = random.bounded(0, 40);
            for (int p = 0; p < parts; ++p)
                text += pieces.at(random.bounded(int(pieces.size())));
            texts.append(text);
        }
        QStringList vocabulary;
        // Up to three terms, possibly the same one twice; the model adds 5.0 for each repeat.
        const int terms = random.bounded(0, 4);
        for (int t = 0; t < terms; ++t)
            vocabulary.append(pieces.at(random.bounded(int(pieces.size()))));
        ASSERT_EQ(highlights(texts, vocabulary), literalHighlights(texts, vocabulary))
            << texts.join(u'|').toStdString() << " / " << vocabulary.join(u'|').toStdString();
    }
}

} // namespace
} // namespace tesk
