#include "app/UiLanguage.h"

#include "app/ProgramObjects.h"
#include "app/TextPatterns.h"
#include "platform/LocalFiles.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QLibraryInfo>
#include <QLocale>
#include <QMap>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSettings>
#include <optional>

namespace tesk {

namespace {

const char* const languageKey = "ui/language";

struct LanguageRow {
    const char* code;
    const char* name;
    const char* flag;
};

const LanguageRow languageRows[] = {
    {"zh", "简体中文", "qrc:/flags/cn.svg"},
    {"zh-TW", "繁體中文", "qrc:/flags/hk.svg"},
    {"en", "English", "qrc:/flags/us.svg"},
    {"ja", "日本語", "qrc:/flags/jp.svg"},
    {"ko", "한국어", "qrc:/flags/kr.svg"},
    {"fr", "Français", "qrc:/flags/fr.svg"},
    {"de", "Deutsch", "qrc:/flags/de.svg"},
    {"es", "Español", "qrc:/flags/es.svg"},
    {"pt", "Português", "qrc:/flags/pt.svg"},
    {"ru", "Русский", "qrc:/flags/ru.svg"},
    {"ar", "العربية", "qrc:/flags/sa.svg"},
    {"hi", "हिन्दी", "qrc:/flags/in.svg"},
    {"id", "Bahasa Indonesia", "qrc:/flags/id.svg"},
    {"it", "Italiano", "qrc:/flags/it.svg"},
    {"tr", "Türkçe", "qrc:/flags/tr.svg"},
    {"vi", "Tiếng Việt", "qrc:/flags/vn.svg"},
};

bool isGuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

bool hasIdeograph(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    }
    return false;
}

const QString& otherCategory()
{
    static const QString other = QStringLiteral("other");
    return other;
}

// The form a text with a count stands by where no count is given: its "other" form, else the
// last of its forms (Russian words every whole number by "one", "few" or "many").
QString standingForm(const QJsonObject& forms)
{
    static const QStringList lastFirst = {otherCategory(), QStringLiteral("many"), QStringLiteral("few"),
        QStringLiteral("two"), QStringLiteral("one"), QStringLiteral("zero")};
    for (const QString& category : lastFirst) {
        const QString form = forms.value(category).toString();
        if (!form.isEmpty())
            return form;
    }
    return {};
}

// A table's non-empty texts by source: what a look-up finds at once. A text with a count,
// given as its forms by plural category, stands by its standing form.
QHash<QString, QString> textsOf(const QJsonObject& catalog)
{
    QHash<QString, QString> texts;
    texts.reserve(catalog.size());
    for (auto it = catalog.constBegin(); it != catalog.constEnd(); ++it) {
        QString value = it.value().isObject() ? standingForm(it.value().toObject()) : it.value().toString();
        if (!value.isEmpty())
            texts.insert(it.key(), std::move(value));
    }
    return texts;
}

// The forms of a table's texts with a count by source, each by plural category: a text given
// as one string (a language without plural forms) is its "other" form.
QHash<QString, QHash<QString, QString>> countedOf(const QJsonObject& catalog)
{
    QHash<QString, QHash<QString, QString>> counted;
    for (auto it = catalog.constBegin(); it != catalog.constEnd(); ++it) {
        if (!it.key().contains(countPlaceholder))
            continue;
        QHash<QString, QString> forms;
        if (it.value().isObject()) {
            const QJsonObject given = it.value().toObject();
            for (auto form = given.constBegin(); form != given.constEnd(); ++form) {
                if (!form.value().toString().isEmpty())
                    forms.insert(form.key(), form.value().toString());
            }
        } else if (!it.value().toString().isEmpty()) {
            forms.insert(otherCategory(), it.value().toString());
        }
        if (!forms.isEmpty())
            counted.insert(it.key(), std::move(forms));
    }
    return counted;
}

// Qt's own dialog buttons, by their English label without mnemonics.
const QHash<QString, QString>& qtButtonLabels()
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("Yes"), QStringLiteral("是")},
        {QStringLiteral("No"), QStringLiteral("否")},
        {QStringLiteral("OK"), QStringLiteral("确定")},
        {QStringLiteral("Cancel"), QStringLiteral("取消")},
        {QStringLiteral("Close"), QStringLiteral("关闭")},
        {QStringLiteral("Apply"), QStringLiteral("应用")},
        {QStringLiteral("Reset"), QStringLiteral("重置")},
        {QStringLiteral("Help"), QStringLiteral("帮助")},
    };
    return labels;
}

// Labels of Qt's own dialogs that Qt's tables leave in English, by context and label.
const QHash<QString, QString>& qtDialogLabels()
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("FileDialog/Filter"), QStringLiteral("筛选")},
        {QStringLiteral("FileDialog/File name"), QStringLiteral("文件名")},
    };
    return labels;
}

// The locale whose Qt tables belong to a language code of ours.
QLocale qtTableLocale(const QString& code)
{
    if (code == QLatin1String("zh"))
        return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    if (code == QLatin1String("zh-TW"))
        return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    if (code == QLatin1String("pt"))
        return QLocale(QLocale::Portuguese, QLocale::Portugal);
    return QLocale(code);
}

// The entries of the English table and a language's with placeholders, the language's winning.
// Only keys with a placeholder can match a built text; a language's entry written as its key
// leaves the English template in place.
QMap<QString, QString> templatesOf(const QHash<QString, QString>& english, const QHash<QString, QString>& texts)
{
    QMap<QString, QString> templates;
    for (auto it = english.constBegin(); it != english.constEnd(); ++it) {
        if (isTemplate(it.key()))
            templates.insert(it.key(), it.value());
    }
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
        if (it.value() != it.key() && isTemplate(it.key()))
            templates.insert(it.key(), it.value());
    }
    return templates;
}

// Qt's own tables ("qt_*.qm", "qtdeclarative_*.qm") for a language, those Qt has.
std::vector<std::unique_ptr<QTranslator>> qtTablesFor(const QString& code)
{
    std::vector<std::unique_ptr<QTranslator>> tables;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale locale = qtTableLocale(code);
    for (const char* name : {"qt", "qtdeclarative"}) {
        auto table = std::make_unique<QTranslator>();
        if (table->load(locale, QString::fromLatin1(name), QStringLiteral("_"), folder))
            tables.push_back(std::move(table));
    }
    return tables;
}

bool isOfClass(const QMetaObject* type, const char* className)
{
    for (; type; type = type->superClass()) {
        if (qstrcmp(type->className(), className) == 0)
            return true;
    }
    return false;
}

// Whether a Qt Quick item answers a language change itself rather than only passing it on to
// its children: a dialog's button box writes its standard buttons' labels from Qt's tables, a
// combo box its shown text from its model. Known by class name, as both types are Qt's private ones.
bool readsLanguageItself(const QQuickItem* item)
{
    const QMetaObject* type = item->metaObject();
    return isOfClass(type, "QQuickDialogButtonBox") || isOfClass(type, "QQuickComboBox");
}

// The items below `item` (itself included) that answer a language change themselves. Such an
// item passes the change on to its own children, as every item does, so its subtree is not
// searched further.
void collectLanguageReaders(QQuickItem* item, QList<QPointer<QQuickItem>>* readers)
{
    if (readsLanguageItself(item)) {
        readers->append(item);
        return;
    }
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        collectLanguageReaders(child, readers);
}

QPointer<UiLanguage>& sharedInstance()
{
    static QPointer<UiLanguage> object;
    return object;
}

} // namespace

QStringList languageCodes()
{
    QStringList codes;
    for (const LanguageRow& row : languageRows)
        codes.append(QString::fromUtf8(row.code));
    return codes;
}

QStringList pluralCategories(const QString& code)
{
    const QString one = QStringLiteral("one");
    const QString many = QStringLiteral("many");
    if (code == QLatin1String("en") || code == QLatin1String("de") || code == QLatin1String("hi")
        || code == QLatin1String("tr"))
        return {one, otherCategory()};
    // A million and its whole multiples take a form of their own ("1 000 000 de projets").
    if (code == QLatin1String("fr") || code == QLatin1String("es") || code == QLatin1String("it")
        || code == QLatin1String("pt"))
        return {one, many, otherCategory()};
    // Russian's "other" is for fractions only; a count is always one of these three.
    if (code == QLatin1String("ru"))
        return {one, QStringLiteral("few"), many};
    if (code == QLatin1String("ar"))
        return {QStringLiteral("zero"), one, QStringLiteral("two"), QStringLiteral("few"), many, otherCategory()};
    // Chinese, Japanese, Korean, Indonesian and Vietnamese say a thing the same way after any
    // number.
    return {otherCategory()};
}

QString pluralCategory(const QString& code, qint64 count)
{
    // The rules of the Unicode plural tables for whole numbers, which a count always is.
    const qint64 n = count < 0 ? -count : count;
    const qint64 lastTwo = n % 100;
    const qint64 last = n % 10;
    if (code == QLatin1String("ru")) {
        if (last == 1 && lastTwo != 11)
            return QStringLiteral("one");
        if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
            return QStringLiteral("few");
        return QStringLiteral("many");
    }
    if (code == QLatin1String("ar")) {
        static const QStringList firstThree = {QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two")};
        if (n <= 2)
            return firstThree.at(int(n));
        if (lastTwo >= 3 && lastTwo <= 10)
            return QStringLiteral("few");
        if (lastTwo >= 11)
            return QStringLiteral("many");
        return otherCategory();
    }
    const QStringList categories = pluralCategories(code);
    if (categories.size() == 1)
        return otherCategory();
    // French and Hindi word zero as they word one.
    const bool zeroIsOne = code == QLatin1String("fr") || code == QLatin1String("hi");
    if (n == 1 || (n == 0 && zeroIsOne))
        return QStringLiteral("one");
    if (n != 0 && n % 1000000 == 0 && categories.contains(QLatin1String("many")))
        return QStringLiteral("many");
    return otherCategory();
}

QJsonObject loadCatalog(const QString& code, const QString& folder)
{
    // A language table is a few hundred KiB at most; a larger file is not one.
    constexpr qint64 catalogCap = 4 * 1024 * 1024;
    const platform::FileRead read = platform::readRegularFile(folder + code + QStringLiteral(".json"), catalogCap);
    if (!read.ok())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(read.bytes);
    return document.isObject() ? document.object() : QJsonObject();
}

UiLanguage* UiLanguage::instance()
{
    QPointer<UiLanguage>& object = sharedInstance();
    if (!object) {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return nullptr;
        object = new UiLanguage(QStringLiteral(":/i18n/"), application);
        // Gone while the application can still take it out of its translators: once the
        // application is being torn down it can no longer, and a network thread may still ask
        // it for a text.
        qAddPostRoutine([] { delete sharedInstance().data(); });
    }
    return object.data();
}

UiLanguage::UiLanguage(const QString& catalogFolder, QObject* parent)
    : QTranslator(parent)
    , m_catalogFolder(catalogFolder)
{
    if (isGuiApplication())
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/NotoSansDevanagari.ttf"));
    m_settingsWriter.setMaxThreadCount(1);
    const QJsonObject english = loadCatalog(QStringLiteral("en"), m_catalogFolder);
    m_english = textsOf(english);
    m_englishCounted = countedOf(english);
    setLanguage(QSettings().value(QLatin1String(languageKey), QStringLiteral("zh")).toString());
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installTranslator(this);
        m_installed = true;
    }
}

UiLanguage::~UiLanguage()
{
    // Out of the application's translators before the tables go, waiting for any thread that
    // is translating through them.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeTranslator(this);
    waitForStoredLanguage();
}

void UiLanguage::waitForStoredLanguage()
{
    m_settingsWriter.waitForDone();
}

void UiLanguage::storeLater(const QString& code)
{
    QMutexLocker holding(&m_storeLock);
    const bool writing = !m_toStore.isEmpty();
    m_toStore = code;
    if (!writing)
        m_settingsWriter.start([this] { storeChosenLanguage(); });
}

void UiLanguage::storeChosenLanguage()
{
    for (;;) {
        QString code;
        {
            QMutexLocker holding(&m_storeLock);
            code = m_toStore;
        }
        QSettings().setValue(QLatin1String(languageKey), code);
        QMutexLocker holding(&m_storeLock);
        if (m_toStore == code) {
            m_toStore.clear();
            return;
        }
    }
}

void UiLanguage::attach(QQmlEngine* engine)
{
    setProgramProperty(*engine, "i18n", this);
    connect(this, &UiLanguage::languageChanged, engine, &QQmlEngine::retranslate);
}

QVariantList UiLanguage::languages() const
{
    QVariantList list;
    for (const LanguageRow& row : languageRows) {
        list.append(QVariantMap{{QStringLiteral("code"), QString::fromUtf8(row.code)},
            {QStringLiteral("name"), QString::fromUtf8(row.name)},
            {QStringLiteral("flag"), QString::fromUtf8(row.flag)}});
    }
    return list;
}

void UiLanguage::setLanguage(const QString& code)
{
    const QString chosen = languageCodes().contains(code) ? code : QStringLiteral("zh");
    if (chosen == m_language)
        return;
    // The tables are read before the swap; look-ups on other threads wait only for the swap.
    const Tables& tables = tablesOf(chosen);
    const QString previous = m_language;
    const bool firstStart = previous.isEmpty();
    {
        QWriteLocker swapping(&m_tablesLock);
        m_previousLanguage = m_language;
        m_previous = m_current;
        m_language = chosen;
        m_current = &tables;
    }
    // The first start writes back before anything else reads the settings.
    if (firstStart)
        QSettings().setValue(QLatin1String(languageKey), chosen);
    else
        storeLater(chosen);
    applyFont(previous);
    // What installing a translator does, once: the application takes up the new language (its
    // layout direction) and passes the change on to every window.
    if (QCoreApplication* application = QCoreApplication::instance(); application && m_installed) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(application, &change);
        announceToQuickWindows();
    }
    emit languageChanged();
}

void UiLanguage::announceToQuickWindows()
{
    // A Qt Quick window hands the change on to each of its items, thousands in the editor
    // window, and nearly all of them only pass it on again: their texts are re-read by the
    // engines' retranslation. The few that read Qt's own tables themselves (the button boxes
    // and combo boxes of dialogs) hear it here instead. This interface shows them only in
    // popups, whose items are in the window's overlay while they are open: the walk looks
    // there and leaves the pages alone. A closed popup is out of the window's items, as it
    // is for the window's own walk; it hears the change when it next opens.
    m_toldPopups.clear();
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (!quick || !quick->contentItem())
            continue;
        QCoreApplication::removePostedEvents(quick, QEvent::LanguageChange);
        const QList<QQuickItem*> layers = quick->contentItem()->childItems();
        for (QQuickItem* layer : layers) {
            if (!isOfClass(layer->metaObject(), "QQuickOverlay"))
                continue;
            if (!m_heardOverlays.contains(layer)) {
                m_heardOverlays.removeAll(nullptr);
                m_heardOverlays.append(layer);
                connect(layer, &QQuickItem::childrenChanged, this, [this, layer] { tellOpenedPopups(layer); });
            }
            tellOpenedPopups(layer);
        }
    }
}

void UiLanguage::tellOpenedPopups(QQuickItem* overlay)
{
    m_toldPopups.removeAll(nullptr);
    QList<QPointer<QQuickItem>> readers;
    const QList<QQuickItem*> popups = overlay->childItems();
    for (QQuickItem* popup : popups) {
        if (m_toldPopups.contains(popup))
            continue;
        m_toldPopups.append(popup);
        collectLanguageReaders(popup, &readers);
    }
    for (const QPointer<QQuickItem>& reader : std::as_const(readers)) {
        QEvent change(QEvent::LanguageChange);
        if (reader)
            QCoreApplication::sendEvent(reader, &change);
    }
}

const UiLanguage::Tables& UiLanguage::tablesOf(const QString& code)
{
    std::unique_ptr<const Tables>& kept = m_read[code];
    if (!kept) {
        auto tables = std::make_unique<Tables>();
        if (code != QLatin1String("zh")) {
            const QJsonObject catalog = loadCatalog(code, m_catalogFolder);
            tables->texts = textsOf(catalog);
            tables->counted = countedOf(catalog);
        }
        tables->templates = templatesOf(m_english, tables->texts);
        tables->qtTables = qtTablesFor(code);
        kept = std::move(tables);
    }
    return *kept;
}

void UiLanguage::applyFont(const QString& previous)
{
    const QString hindi = QStringLiteral("hi");
    if ((m_language != hindi && previous != hindi) || !isGuiApplication())
        return;
    static const QFont baseFont = QGuiApplication::font();
    if (m_language == hindi) {
        QFont font = baseFont;
        font.setFamilies({QStringLiteral("Noto Sans Devanagari"), QStringLiteral("Nirmala UI"), baseFont.family()});
        QGuiApplication::setFont(font);
    } else {
        QGuiApplication::setFont(baseFont);
    }
}

QString UiLanguage::text(const QString& source) const
{
    QReadLocker reading(&m_tablesLock);
    return lookUp(source);
}

QString UiLanguage::text(const QString& source, qint64 count) const
{
    QReadLocker reading(&m_tablesLock);
    return withCount(countedIn(m_language, m_current, source, count), count);
}

bool UiLanguage::readsDifferently(const QString& source) const
{
    QReadLocker reading(&m_tablesLock);
    return lookUpIn(m_previousLanguage, m_previous, source) != lookUp(source);
}

QString UiLanguage::lookUp(const QString& source) const
{
    return lookUpIn(m_language, m_current, source);
}

QString UiLanguage::lookUpIn(const QString& code, const Tables* tables, const QString& source) const
{
    if (!tables || code == QLatin1String("zh") || source.isEmpty())
        return source;
    const QString own = tables->texts.value(source);
    if (!own.isEmpty()) {
        if (own != source)
            return own;
        // These languages write some texts exactly as Chinese does.
        if (code == QLatin1String("zh-TW") || code == QLatin1String("ja"))
            return own;
    }
    const QString english = m_english.value(source);
    if (!english.isEmpty() && english != source)
        return english;
    if (!hasIdeograph(source))
        return source;

    // Paragraphs listed one after another (the failures of an import) are worded each on its
    // own: a template matched over the whole text would take the later ones in as its last part.
    const QString paragraphBreak = QStringLiteral("\n\n");
    if (source.contains(paragraphBreak)) {
        QStringList paragraphs = source.split(paragraphBreak);
        for (QString& paragraph : paragraphs)
            paragraph = lookUpIn(code, tables, paragraph);
        return paragraphs.join(paragraphBreak);
    }

    // A part that filled the template may be a source text itself: the platform's reason
    // inside the project library's sentence is worded as the sentence is. A sentence built with
    // a count is worded by the number it was built with.
    return translateByTemplate(
        tables->templates, source, [&](const QString& part) { return lookUpIn(code, tables, part); },
        [&](const QString& key, qint64 count) { return countedIn(code, tables, key, count); })
        .value_or(source);
}

QString UiLanguage::countedIn(const QString& code, const Tables* tables, const QString& source, qint64 count) const
{
    if (!tables || code == QLatin1String("zh") || !source.contains(countPlaceholder))
        return lookUpIn(code, tables, source);
    // A form the table lacks is worded by the language's "other" form before English.
    const QHash<QString, QString> forms = tables->counted.value(source);
    const QString own = forms.value(pluralCategory(code, count), forms.value(otherCategory()));
    // These languages write some texts exactly as Chinese does.
    if (!own.isEmpty() && (own != source || code == QLatin1String("zh-TW") || code == QLatin1String("ja")))
        return own;
    const QString english = m_englishCounted.value(source).value(pluralCategory(QStringLiteral("en"), count));
    if (!english.isEmpty() && english != source)
        return english;
    return source;
}

QString UiLanguage::timelineName(const QString& name, bool defaultName) const
{
    if (!defaultName)
        return name;
    const QString main = QStringLiteral("主时间线");
    if (name == main)
        return text(main);
    static const QRegularExpression numbered(
        QRegularExpression::anchoredPattern(QStringLiteral("时间线 ([1-9][0-9]*)")));
    const QRegularExpressionMatch match = numbered.match(name);
    if (match.hasMatch())
        return text(QStringLiteral("时间线 %1")).arg(match.captured(1));
    return name;
}

QString UiLanguage::translate(const char* context, const char* sourceText, const char* disambiguation, int n) const
{
    QReadLocker reading(&m_tablesLock);
    const QString source = sourceText ? QString::fromUtf8(sourceText) : QString();
    if (context && context[0] == 'Q') {
        const auto label = qtButtonLabels().constFind(QString(source).remove(QLatin1Char('&')));
        if (label != qtButtonLabels().constEnd())
            return lookUp(*label);
    }
    // Our own texts are Chinese; an English one comes from Qt, whose tables know it best.
    if (m_current && !source.isEmpty() && !hasIdeograph(source)) {
        for (const std::unique_ptr<QTranslator>& table : m_current->qtTables) {
            const QString found = table->translate(context, sourceText, disambiguation, n);
            if (!found.isEmpty())
                return found;
        }
        if (context) {
            const auto label = qtDialogLabels().constFind(QString::fromUtf8(context) + QLatin1Char('/') + source);
            if (label != qtDialogLabels().constEnd())
                return lookUp(*label);
        }
    }
    if (n >= 0)
        return countedIn(m_language, m_current, source, n);
    return lookUp(source);
}

QString translated(const QString& source)
{
    const UiLanguage* language = UiLanguage::instance();
    return language ? language->text(source) : source;
}

QString translated(const QString& pattern, const QStringList& values)
{
    QHash<QString, QString> fills;
    for (qsizetype i = 0; i < values.size(); ++i)
        fills.insert(QLatin1Char('%') + QString::number(i + 1), values.at(i));
    return fillPlaceholders(translated(pattern), fills);
}

QString translated(const QString& pattern, qint64 count)
{
    const UiLanguage* language = UiLanguage::instance();
    return language ? language->text(pattern, count) : withCount(pattern, count);
}

} // namespace tesk
