// The language tables and the label tables that ship in the program's resources: every
// table holds exactly the texts the interface shows (as scripts/i18n-sources collects them
// from the sources), each one translated, with its placeholders, and no Chinese left over.
#include "app/UiLanguage.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace tesk;

namespace {

const QString sourceRoot = QStringLiteral(TESK_TEST_DATA "/../..");

// The collected texts of the interface, each with the files that hold it.
struct Collected {
    std::map<QString, QStringList> texts;
    // The texts worded by a count, and the places that fill such a text's count by hand.
    QStringList counted;
    QStringList uncounted;
    QStringList stale;
    QString failure;
};

const Collected& collected()
{
    static const Collected result = [] {
        Collected out;
        QProcess collector;
        collector.start(QStringLiteral("python3"),
            {sourceRoot + QStringLiteral("/scripts/i18n-sources"), QStringLiteral("--json"), sourceRoot});
        if (!collector.waitForFinished(120000)) {
            out.failure = QStringLiteral("scripts/i18n-sources did not finish: ") + collector.errorString();
            return out;
        }
        const QJsonDocument document = QJsonDocument::fromJson(collector.readAllStandardOutput());
        const QJsonObject texts = document.object().value(QStringLiteral("texts")).toObject();
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            QStringList files;
            for (const QJsonValue& file : it.value().toArray())
                files.append(file.toString());
            out.texts.emplace(it.key(), files);
        }
        for (const QJsonValue& entry : document.object().value(QStringLiteral("stale")).toArray())
            out.stale.append(entry.toString());
        for (const QJsonValue& entry : document.object().value(QStringLiteral("counted")).toArray())
            out.counted.append(entry.toString());
        for (const QJsonValue& entry : document.object().value(QStringLiteral("uncounted")).toArray())
            out.uncounted.append(entry.toString());
        if (out.texts.empty())
            out.failure = QStringLiteral("scripts/i18n-sources gave no texts: ")
                + QString::fromUtf8(collector.readAllStandardError());
        return out;
    }();
    return result;
}

QString shown(const QString& text)
{
    QString line = text;
    return line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

// The translation tables present among the resources: every code of the table but "zh".
std::vector<std::string> presentTables()
{
    std::vector<std::string> codes;
    for (const QString& code : languageCodes()) {
        if (code != QLatin1String("zh") && QFile::exists(QStringLiteral(":/i18n/") + code + QStringLiteral(".json")))
            codes.push_back(code.toStdString());
    }
    return codes;
}

bool isHan(QChar c)
{
    return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF;
}

bool hasHan(const QString& text)
{
    return std::any_of(text.begin(), text.end(), isHan);
}

QStringList placeholders(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("%(?:[1-9][0-9]*|n)"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found.append(it.next().captured());
    found.sort();
    return found;
}

// Names and marks that a translation may keep in Chinese: the languages' own names are
// written in their own script, and the Chinese and Traditional Chinese entries of the
// subtitle languages name what the recogniser writes.
const QSet<QString>& hanAllowed()
{
    static const QSet<QString> allowed = {
        QStringLiteral("简体中文"),
        QStringLiteral("繁體中文"),
        QStringLiteral("中文"),
    };
    return allowed;
}

// The part of a translation that must hold no Han character: the value with the allowed
// names taken out.
QString withoutAllowedNames(QString value)
{
    for (const QString& name : hanAllowed())
        value.remove(name);
    return value;
}

class LanguageTable : public ::testing::TestWithParam<std::string> {
protected:
    QString code() const { return QString::fromStdString(GetParam()); }
};

TEST(LanguageTablesTest, TheCollectorReadsTheSourcesAndItsListIsCurrent)
{
    const Collected& texts = collected();
    ASSERT_TRUE(texts.failure.isEmpty()) << texts.failure.toStdString();
    EXPECT_TRUE(texts.stale.isEmpty()) << texts.stale.join(QLatin1Char('\n')).toStdString();
    // Texts of each kind the collector must find: a QML qsTr with a placeholder, a compiled
    // status text, a help hint, a text inside the beauty panel's JSON document, a compiled text
    // with a placeholder, and a line break kept as written.
    for (const char* text : {"导出", "工程已自动保存", "X 向右为正、Y 向下为正，以画布中心为原点。", "祛法令纹",
             "导出完成：%1", "字幕文件 (*.srt)"}) {
        EXPECT_EQ(texts.texts.count(QString::fromUtf8(text)), 1u) << text;
    }
    EXPECT_TRUE(std::any_of(texts.texts.begin(), texts.texts.end(),
        [](const auto& entry) { return entry.first.contains(QLatin1Char('\n')) && hasHan(entry.first); }));
    // Texts worded by a count, from a QML qsTr and from compiled code, are known as such, and no
    // count is filled in without choosing its form.
    for (const char* text : {"%n 个工程 · 最近编辑优先", "已删除 %n 项素材及时间线中的关联片段"})
        EXPECT_TRUE(texts.counted.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(std::all_of(texts.counted.begin(), texts.counted.end(),
        [&texts](const QString& text) { return texts.texts.count(text) == 1 && text.contains(QLatin1String("%n")); }));
    EXPECT_TRUE(texts.uncounted.isEmpty()) << texts.uncounted.join(QLatin1Char('\n')).toStdString();
    // Patterns and words the program only matches are not texts to translate.
    EXPECT_EQ(texts.texts.count(QStringLiteral("qwen|whisper|large-v[0-9]|nllb|forced[-_ ]?aligner|模型")), 0u);
}

TEST_P(LanguageTable, HoldsExactlyTheTextsTheInterfaceShows)
{
    const Collected& texts = collected();
    ASSERT_TRUE(texts.failure.isEmpty()) << texts.failure.toStdString();
    const QJsonObject table = loadCatalog(code());
    ASSERT_FALSE(table.isEmpty());
    QStringList missing;
    for (const auto& [text, files] : texts.texts) {
        if (!table.contains(text))
            missing.append(shown(text) + QStringLiteral("    (") + files.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    QStringList unused;
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (texts.texts.count(it.key()) == 0)
            unused.append(shown(it.key()));
    }
    EXPECT_TRUE(missing.isEmpty()) << "texts of the interface missing from " << GetParam() << ".json:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(unused.isEmpty()) << "texts of " << GetParam() << ".json that the interface no longer shows:\n"
                                  << unused.join(QLatin1Char('\n')).toStdString();
}

// Whether `category` of the language `code` stands for one number only (Arabic's "two"), so a
// form may write that number as a word.
bool holdsOneNumber(const QString& code, const QString& category)
{
    int numbers = 0;
    for (qint64 n : {0, 1, 2, 3, 5, 11, 21, 22, 25, 100, 101, 102, 111, 1000000})
        numbers += pluralCategory(code, n) == category ? 1 : 0;
    return numbers == 1;
}

// The forms of one entry by plural category: a text without a count, or a language that says
// a thing the same way after any number, has one string, given as "other".
QHash<QString, QString> formsOf(const QJsonValue& value)
{
    QHash<QString, QString> forms;
    if (value.isString()) {
        forms.insert(QStringLiteral("other"), value.toString());
        return forms;
    }
    const QJsonObject given = value.toObject();
    for (auto it = given.begin(); it != given.end(); ++it)
        forms.insert(it.key(), it.value().isString() ? it.value().toString() : QString());
    return forms;
}

TEST_P(LanguageTable, EveryValueIsATranslationWithItsKeysPlaceholders)
{
    const QString code = this->code();
    const QJsonObject table = loadCatalog(code);
    ASSERT_FALSE(table.isEmpty());
    const bool chinese = code == QLatin1String("zh-TW");
    QStringList categories = pluralCategories(code);
    categories.sort();
    QStringList faults;
    for (auto it = table.begin(); it != table.end(); ++it) {
        const bool counted = it.key().contains(QLatin1String("%n"));
        // A text with a count has a form for each plural category of the language, and no other.
        if (counted && categories.size() > 1) {
            QStringList given = it.value().isObject() ? it.value().toObject().keys() : QStringList();
            given.sort();
            if (given != categories) {
                faults.append(QStringLiteral("forms ") + given.join(QLatin1Char(',')) + QStringLiteral(" instead of ")
                    + categories.join(QLatin1Char(',')) + QStringLiteral(": ") + shown(it.key()));
                continue;
            }
        } else if (!it.value().isString()) {
            faults.append(QStringLiteral("not one string: ") + shown(it.key()));
            continue;
        }
        const QHash<QString, QString> forms = formsOf(it.value());
        for (auto form = forms.begin(); form != forms.end(); ++form) {
            const QString& value = form.value();
            if (value.trimmed().isEmpty()) {
                faults.append(QStringLiteral("empty: ") + shown(it.key()) + QLatin1Char(' ') + form.key());
                continue;
            }
            QStringList expected = placeholders(it.key());
            // A form for one number only may write the number as a word ("مشروعان", two projects).
            if (counted && holdsOneNumber(code, form.key()) && !value.contains(QLatin1String("%n")))
                expected.removeAll(QStringLiteral("%n"));
            if (placeholders(value) != expected)
                faults.append(
                    QStringLiteral("placeholders differ: ") + shown(it.key()) + QStringLiteral(" => ") + shown(value));
            if (!chinese && code != QLatin1String("ja") && hasHan(withoutAllowedNames(value)))
                faults.append(
                    QStringLiteral("Chinese left: ") + shown(it.key()) + QStringLiteral(" => ") + shown(value));
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << code.toStdString() << ".json:\n" << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_P(LanguageTable, IsNoCopyOfTheEnglishTable)
{
    const QString code = this->code();
    if (code == QLatin1String("en"))
        GTEST_SKIP() << "the English table itself";
    const QJsonObject table = loadCatalog(code);
    const QJsonObject english = loadCatalog(QStringLiteral("en"));
    ASSERT_FALSE(table.isEmpty());
    qsizetype same = 0;
    for (auto it = table.begin(); it != table.end(); ++it)
        same += english.value(it.key()) == it.value() ? 1 : 0;
    // Names, units and file patterns read the same in many languages; most texts do not.
    EXPECT_LT(same, table.size() / 4) << code.toStdString() << ".json repeats " << same << " English values";
}

// The glossary's terms for this table's language: term, forms it uses, forms it avoids, and
// whether a narrower word may stand for it.
struct GlossaryTerm {
    QString term;
    QStringList uses;
    QStringList avoids;
    bool loose = false;
};

QList<GlossaryTerm> glossaryOf(const QString& code)
{
    QFile file(sourceRoot + QStringLiteral("/app/i18n/glossary.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<GlossaryTerm> terms;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QStringList columns = line.split(QLatin1Char('\t'));
        if (line.startsWith(QLatin1Char('#')) || columns.size() < 3 || columns.at(1) != code)
            continue;
        GlossaryTerm term;
        term.term = columns.at(0);
        term.uses = columns.at(2).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        if (columns.size() > 3)
            term.avoids = columns.at(3).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        term.loose = columns.size() > 4 && columns.at(4) == QLatin1String("loose");
        terms.append(term);
    }
    return terms;
}

TEST_P(LanguageTable, SaysEachKeyTermOneWay)
{
    const QString code = this->code();
    const QList<GlossaryTerm> glossary = glossaryOf(code);
    // Every translated language has its words for the key terms.
    ASSERT_GE(glossary.size(), 10) << code.toStdString();
    const QJsonObject table = loadCatalog(code);
    QStringList faults;
    for (const GlossaryTerm& term : glossary) {
        for (auto it = table.begin(); it != table.end(); ++it) {
            if (!it.key().contains(term.term))
                continue;
            for (const QString& given : formsOf(it.value())) {
                const QString value = given.toLower();
                const auto holds = [&value](const QString& form) { return value.contains(form.toLower()); };
                if (!term.loose && std::none_of(term.uses.begin(), term.uses.end(), holds))
                    faults.append(term.term + QStringLiteral(" is not said as ") + term.uses.join(QLatin1Char('|'))
                        + QStringLiteral(": ") + shown(it.key()) + QStringLiteral(" => ") + shown(given));
                for (const QString& avoided : term.avoids) {
                    if (holds(avoided))
                        faults.append(term.term + QStringLiteral(" is said as ") + avoided + QStringLiteral(": ")
                            + shown(it.key()) + QStringLiteral(" => ") + shown(given));
                }
            }
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << code.toStdString() << ".json:\n" << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Present, LanguageTable, ::testing::ValuesIn(presentTables()),
    [](const ::testing::TestParamInfo<std::string>& info) {
        std::string name = info.param;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

TEST(LanguageTablesTest, TheEnglishTableIsPresent)
{
    // Every other language falls back to it for a text its own table lacks.
    const std::vector<std::string> codes = presentTables();
    EXPECT_NE(std::find(codes.begin(), codes.end(), "en"), codes.end());
}

TEST(LanguageTablesTest, EveryLanguageButTheSourceHasATable)
{
    // Fifteen languages besides the source language, each with its own table.
    const std::vector<std::string> codes = presentTables();
    EXPECT_EQ(codes.size(), std::size_t(15));
    EXPECT_EQ(codes.size(), std::size_t(languageCodes().size() - 1));
}

TEST(LanguageTablesTest, TransitionLabelsNameTheSameIdsInEveryLanguage)
{
    const QJsonObject labels = loadCatalog(QStringLiteral("transition-labels"));
    const QStringList codes = languageCodes();
    ASSERT_EQ(labels.size(), codes.size());
    const QStringList ids = labels.value(QStringLiteral("zh")).toObject().keys();
    // Every transition the renderer draws (the four basic ones by name, the rest by their
    // three-digit index) and every category the library groups them in.
    QStringList known = {QStringLiteral("transition-crossfade"), QStringLiteral("transition-wipe"),
        QStringLiteral("transition-slide"), QStringLiteral("transition-zoom"), QStringLiteral("basic-transitions")};
    for (int index = 4; index < 250; ++index)
        known.append(QStringLiteral("transition-fx-%1").arg(index, 3, 10, QLatin1Char('0')));
    for (int category = 1; category <= 23; ++category)
        known.append(QStringLiteral("transitions-%1").arg(category, 2, 10, QLatin1Char('0')));
    known.sort();
    EXPECT_EQ(ids, known);
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        const QJsonObject language = labels.value(code).toObject();
        EXPECT_EQ(language.keys(), ids);
        for (auto it = language.begin(); it != language.end(); ++it) {
            EXPECT_FALSE(it.value().toString().trimmed().isEmpty()) << it.key().toStdString();
            if (code != QLatin1String("zh") && code != QLatin1String("zh-TW") && code != QLatin1String("ja")) {
                EXPECT_FALSE(hasHan(it.value().toString())) << it.key().toStdString();
            }
        }
    }
}

TEST(LanguageTablesTest, VoiceLabelsNameEveryVoiceInEveryLanguage)
{
    // The program ships no voice of its own: every voice comes with the online catalogue and
    // is shown by the catalogue's own name, so the table may be empty, but it is one object.
    QFile file(QStringLiteral(":/i18n/voice-labels.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    ASSERT_TRUE(document.isObject());
    const QJsonObject labels = document.object();
    QStringList codes = languageCodes();
    codes.sort();
    for (auto it = labels.begin(); it != labels.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QJsonObject voice = it.value().toObject();
        QStringList named = voice.keys();
        named.sort();
        EXPECT_EQ(named, codes);
        for (auto label = voice.begin(); label != voice.end(); ++label)
            EXPECT_FALSE(label.value().toString().trimmed().isEmpty()) << label.key().toStdString();
    }
}

} // namespace
