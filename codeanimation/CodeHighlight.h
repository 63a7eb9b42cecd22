#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QString>
#include <QSyntaxHighlighter>
#include <QtQml/qqmlregistration.h>

namespace tesk {

// Colours the source in a QML text editor, line by line: keywords (CSS properties and hex
// colours, HTML tags), numbers, strings and comments, each pass over the one before. Languages
// "css" and "html"; every other name reads as TSX. No state crosses lines: a comment or template
// string that spans lines is coloured on its first line only.
class CodeHighlight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY changed)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)

public:
    // The highlighter on a document's text; owned by that text document.
    class Painter : public QSyntaxHighlighter {
    public:
        Painter(QTextDocument* document, const QString& language);
        void setLanguage(const QString& language) { m_language = language; }

    protected:
        void highlightBlock(const QString& text) override;

    private:
        QString m_language;
    };

    explicit CodeHighlight(QObject* parent = nullptr);

    QQuickTextDocument* document() const { return m_document.data(); }
    void setDocument(QQuickTextDocument* document);
    QString language() const { return m_language; }
    void setLanguage(const QString& language);

signals:
    void changed();

private:
    QPointer<QQuickTextDocument> m_document;
    QPointer<Painter> m_painter;
    QString m_language;
};

} // namespace tesk
