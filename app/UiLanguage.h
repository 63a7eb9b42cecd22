#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QReadWriteLock>
#include <QString>
#include <QThreadPool>
#include <QTranslator>
#include <QVariantList>
#include <map>
#include <memory>
#include <vector>

class QQmlEngine;
class QQuickItem;

namespace tesk {

// Reads the language table ":/i18n/<code>.json" (or <folder><code>.json); a
// missing or damaged table gives an empty object.
QJsonObject loadCatalog(const QString& code, const QString& folder = QStringLiteral(":/i18n/"));

// Shows the Chinese source texts of the interface in the language the user
// picked. One process-wide object: the application's translator (qsTr, Qt's
// own button labels, and Qt's own strings from its translation tables for that
// language), the windows' `Program.i18n`, and the lookup that the compiled
// code calls for its messages.
class UiLanguage : public QTranslator {
    Q_OBJECT
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY languageChanged)

public:
    // The one object, created on first use as a child of the application;
    // null when there is no application (any more).
    static UiLanguage* instance();

    // Reads its tables from `catalogFolder` (the resources for the program,
    // fixture folders in tests), applies the stored language and installs itself.
    explicit UiLanguage(const QString& catalogFolder, QObject* parent = nullptr);
    ~UiLanguage() override;

    // Sets `Program.i18n` on the engine and retranslates it on every change of language.
    void attach(QQmlEngine* engine);

    QString language() const { return m_language; }
    // Switches at once; the choice reaches the settings file shortly after, off this thread.
    void setLanguage(const QString& code);
    // Returns once every chosen language is in the settings file (also done on destruction).
    void waitForStoredLanguage();
    QVariantList languages() const;
    bool rightToLeft() const { return m_language == QLatin1String("ar"); }

    Q_INVOKABLE QString text(const QString& source) const;
    // A text with a count ("%n"), worded for `count` by the plural rules of the language and
    // with the number filled in.
    QString text(const QString& source, qint64 count) const;
    // For a handler of languageChanged: whether `source` reads differently now than in the
    // language just left. An owner re-announces a text only when it does: a name, a number or
    // a text that neither language translates looks the same, and its readers need not wake.
    bool readsDifferently(const QString& source) const;
    QString timelineName(const QString& name, bool defaultName) const;

    QString translate(
        const char* context, const char* sourceText, const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }

signals:
    void languageChanged();

private:
    // What a language is shown through, read once and kept while the object lives: switching back
    // to a language (the user trying a few in turn) reads no file and parses no table again.
    // Never changed once made, so a look-up on another thread may keep reading a language's
    // tables while the GUI thread swaps to another's.
    struct Tables {
        // The table's texts by source, only the non-empty ones: an empty value is untranslated.
        // A text with a count stands here by its "other" form.
        QHash<QString, QString> texts;
        // The forms of the texts with a count ("%n") by source, each by plural category.
        QHash<QString, QHash<QString, QString>> counted;
        // The entries of the English table and this language's with placeholders, this
        // language's winning: what a text built at run time is matched against. Gathered once
        // per language, as a text missing from both tables (a label already shown in Japanese,
        // a status built from values) would otherwise walk both whole tables on every look-up.
        QMap<QString, QString> templates;
        // Qt's own tables ("qt_*.qm", "qtdeclarative_*.qm") for the language, when Qt has them.
        std::vector<std::unique_ptr<QTranslator>> qtTables;
    };

    // The tables of `code`, read on its first use.
    const Tables& tablesOf(const QString& code);
    void applyFont(const QString& previous);
    // In place of the language change each Qt Quick window would hand to every item it holds.
    void announceToQuickWindows();
    // Tells the popups that opened in `overlay` since the latest change, once each.
    void tellOpenedPopups(QQuickItem* overlay);
    // Hands `code` to the settings writer, starting it unless it is already writing.
    void storeLater(const QString& code);
    // Runs on the settings writer: writes the latest choice until no newer one waits.
    void storeChosenLanguage();
    // `text` for a caller that holds the tables' lock.
    QString lookUp(const QString& source) const;
    // `text` as it reads in `code` through its `tables` (null: the source itself).
    QString lookUpIn(const QString& code, const Tables* tables, const QString& source) const;
    // The form of the text with a count `source` for `count` in `code`, its "%n" not yet filled.
    QString countedIn(const QString& code, const Tables* tables, const QString& source, qint64 count) const;

    QString m_catalogFolder;
    QString m_language; // empty until the first setLanguage, so the first start writes it back
    // The English texts, the fallback of every other language.
    QHash<QString, QString> m_english;
    QHash<QString, QHash<QString, QString>> m_englishCounted;
    // Every language's tables read so far, by code; only the GUI thread adds to it.
    std::map<QString, std::unique_ptr<const Tables>> m_read;
    // The tables of `m_language`, one of `m_read`'s; null before the first language.
    const Tables* m_current = nullptr;
    // The language left by the latest change and its tables, for `readsDifferently`; empty and
    // null until a second language is chosen.
    QString m_previousLanguage;
    const Tables* m_previous = nullptr;
    // Held for reading by every look-up and for writing while a change swaps the language and
    // its tables: network replies and workers translate on their own threads. Changing under
    // this lock, rather than out of the application's translators, keeps one switch to one
    // language-change event for every window.
    mutable QReadWriteLock m_tablesLock;
    bool m_installed = false; // among the application's translators
    // The popups (their top items) that read the language of the moment: those open at the
    // latest change, and those opened since. A popup closed at a change is out of every
    // window's items then, and is told when it next opens in a window's overlay.
    QList<QPointer<QQuickItem>> m_toldPopups;
    // The overlays heard for popups opening after a change.
    QList<QPointer<QQuickItem>> m_heardOverlays;
    // Writes the chosen language to the settings off the GUI thread, one write at a time: a
    // switch would otherwise wait for the settings file to reach the disk. Quick switches
    // share one write of the latest choice, held in `m_toStore` until it is written.
    QMutex m_storeLock;
    QString m_toStore;
    QThreadPool m_settingsWriter;
};

// The codes of the language table, in table order.
QStringList languageCodes();

// The plural categories ("zero", "one", "two", "few", "many", "other") that a language's
// texts with a count ("%n") are worded in, as its table names them: "other" alone for a
// language that says a thing the same way after any number.
QStringList pluralCategories(const QString& code);

// The plural category of `count` in the language `code`.
QString pluralCategory(const QString& code, qint64 count);

// The one look-up of compiled code: a Chinese source text in the language the
// user picked, or the source itself while there is no language object (early
// start-up, tests).
QString translated(const QString& source);

// A text with placeholders ("%1", "%2", ...): the template is translated first,
// so a language table holds it as one entry, then `values` fill it in order.
QString translated(const QString& pattern, const QStringList& values);

// A text with a count ("%n"): worded for `count` in the language the user picked, with the
// number filled in.
QString translated(const QString& pattern, qint64 count);

} // namespace tesk
