/*
 * Colours source text line by line with regular expressions, and redoes it when the document or
 * the language changes. CodeHighlight keeps both settings and puts a Painter on the document's
 * text; Qt then calls highlightBlock() for each line that needs colouring. That method picks its
 * patterns by language and lays one format per match over the line, reading nothing from its
 * neighbours.
 */
#include "codeanimation/CodeHighlight.h"

#include <QColor>
#include <QRegularExpression>
#include <QTextCharFormat>

namespace tesk {

namespace {

struct Pass {
    QColor colour;
    QRegularExpression pattern;
};

// The patterns of the passes, compiled once.
struct Patterns {
    QRegularExpression keywords{
        QStringLiteral("\\b(?:const|let|var|function|return|if|else|for|while|class|new|this|true|false|null|"
                       "undefined|async|await|window|document)\\b")};
    // The lookahead leaves the colon out of the match: in "color: red" only "color" is coloured.
    QRegularExpression cssNames{QStringLiteral("[\\w-]+(?=\\s*:)|#[0-9a-fA-F]{3,8}\\b")};
    QRegularExpression htmlTags{QStringLiteral("</?[A-Za-z][\\w:-]*|/?>")};
    QRegularExpression numbers{QStringLiteral("\\b\\d+(?:\\.\\d+)?(?:px|s|ms|em|rem|%)?")};
    // A backslash takes the next character with it, so "a\"b" is one string and does not end at
    // the inner quote.
    QRegularExpression strings{QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\"|'(?:[^'\\\\]|\\\\.)*'|`[^`]*`")};
    QRegularExpression comments{QStringLiteral("//.*$|/\\*.*?(?:\\*/|$)")};
    QRegularExpression htmlComments{QStringLiteral("<!--.*?(?:-->|$)")};
};

const Patterns& patterns()
{
    static const Patterns compiled;
    return compiled;
}

} // namespace

CodeHighlight::Painter::Painter(QTextDocument* document, const QString& language)
    : QSyntaxHighlighter(document)
    , m_language(language)
{
}

void CodeHighlight::Painter::highlightBlock(const QString& text)
{
    const bool html = m_language == QLatin1String("html");
    const bool css = m_language == QLatin1String("css");
    // Later passes win where they overlap: comments over strings over numbers over keywords.
    const Patterns& p = patterns();
    const QRegularExpression& first = html ? p.htmlTags : css ? p.cssNames : p.keywords;
    const Pass passes[] = {
        {QColor(0x8c, 0xbc, 0xff), first},
        {QColor(0xe9, 0xbd, 0x82), p.numbers},
        {QColor(0x9f, 0xdb, 0xb4), p.strings},
        {QColor(0x82, 0x95, 0x8c), html ? p.htmlComments : p.comments},
    };
    for (const Pass& pass : passes) {
        QTextCharFormat format;
        format.setForeground(pass.colour);
        QRegularExpressionMatchIterator matches = pass.pattern.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // setFormat replaces what an earlier pass set on the same characters: in "12px" within
            // quotes, the number's colour gives way to the string's.
            setFormat(int(match.capturedStart()), int(match.capturedLength()), format);
        }
    }
}

CodeHighlight::CodeHighlight(QObject* parent)
    : QObject(parent)
{
}

void CodeHighlight::setDocument(QQuickTextDocument* document)
{
    if (document == m_document.data())
        return;
    // The text document owns the painter and may have deleted it already; the QPointer is null
    // then, and deleting null does nothing.
    delete m_painter.data();
    m_document = document;
    if (document) {
        m_painter = new Painter(document->textDocument(), m_language);
        m_painter->rehighlight();
    }
    emit changed();
}

void CodeHighlight::setLanguage(const QString& language)
{
    if (language == m_language)
        return;
    m_language = language;
    if (m_painter) {
        // The painter keeps its own copy of the language, which must change before rehighlight()
        // reads it.
        m_painter->setLanguage(language);
        m_painter->rehighlight();
    }
    emit changed();
}

} // namespace tesk
