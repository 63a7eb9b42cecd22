/*
 * Checks which colours a CodeHighlight gives to text in a real QML TextEdit, and when it signals a
 * change. A helper builds the editor, hands its document to the highlighter and reads back the
 * colour at a line and column. The tests cover a table of single-line samples per language, a
 * comment spanning two lines, and the change signal across repeated, cleared and destroyed
 * documents. Colours are read straight after the setters with no event loop run between, so
 * highlighting has to be finished when a setter returns.
 */
#include "codeanimation/CodeHighlight.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <memory>

namespace tesk {
namespace {

// A QML text editor holding `text`, as the inspector's source editor is.
struct Editor {
    // Declared before the item so that it is destroyed after it: members go in reverse order, and
    // a QML object should not outlive its engine.
    QQmlEngine engine;
    std::unique_ptr<QObject> item;

    explicit Editor(const QString& text)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nTextEdit {}", QUrl());
        item.reset(component.create());
        EXPECT_NE(item, nullptr) << component.errorString().toStdString();
        item->setProperty("text", text);
    }
    // Dereferences the item, so it can't be called once the item has been reset.
    QQuickTextDocument* document() const { return item->property("textDocument").value<QQuickTextDocument*>(); }
    // The colour the highlighter gave the character at `column` of `line`; empty when none.
    QString colourAt(int line, int column) const
    {
        // The colours are read from the block's layout, where a syntax highlighter puts its
        // formats, not from the document's own character formats.
        const QTextBlock block = document()->textDocument()->findBlockByNumber(line);
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            // The range is half open: start 0 with length 5 covers columns 0 to 4.
            if (column >= range.start && column < range.start + range.length)
                return range.format.foreground().color().name();
        }
        return {};
    }
};

// Written in lower case because QColor::name() returns lower-case #rrggbb and the comparison is
// exact.
constexpr const char* keyword = "#8cbcff";
constexpr const char* number = "#e9bd82";
constexpr const char* text = "#9fdbb4";
constexpr const char* comment = "#82958c";

TEST(CodeHighlight, ColoursEachLanguageInItsPasses)
{
    struct Row {
        const char* name;
        const char* language;
        const char* line;
        int column;
        const char* colour;
    };
    const Row rows[] = {
        {"a TSX keyword", "tsx", "const w = 10px; // wide", 0, keyword},
        {"a TSX number with its unit", "tsx", "const w = 10px; // wide", 12, number},
        {"a TSX comment to the line's end", "tsx", "const w = 10px; // wide", 20, comment},
        {"TSX plain text", "tsx", "const w = 10px; // wide", 8, ""},
        {"another case reads as TSX", "TSX", "return null;", 0, keyword},
        {"an unterminated block comment", "tsx", "x /* open", 8, comment},
        {"a string", "tsx", "let s = 'it\\'s';", 10, text},
        {"slashes inside a string start a comment", "tsx", "let u = \"http://x\";", 9, text},
        {"the comment wins over the string", "tsx", "let u = \"http://x\";", 15, comment},
        {"a CSS property", "css", "color: #fff;", 1, keyword},
        {"a CSS hex colour", "css", "color: #fff;", 8, keyword},
        {"a CSS length", "css", "width: 12px;", 8, number},
        {"an HTML tag opener", "html", "<div class=\"box\">", 1, keyword},
        {"an HTML attribute value", "html", "<div class=\"box\">", 13, text},
        {"an HTML closing bracket", "html", "<div class=\"box\">", 16, keyword},
        {"no slash comments in HTML", "html", "<p>// x</p>", 3, ""},
        {"an HTML comment", "html", "a <!-- note", 8, comment},
        {"no keywords in HTML", "html", "const", 0, ""},
    };
    for (const Row& row : rows) {
        Editor editor(QString::fromUtf8(row.line));
        CodeHighlight highlight;
        highlight.setLanguage(QString::fromLatin1(row.language));
        highlight.setDocument(editor.document());
        EXPECT_EQ(editor.colourAt(0, row.column), QString::fromLatin1(row.colour)) << row.name;
    }
}

TEST(CodeHighlight, NoStateCrossesLines)
{
    Editor editor(QStringLiteral("/* starts\nstill inside */ const"));
    // No language is set, so this also pins that the default one colours comments and keywords.
    CodeHighlight highlight;
    highlight.setDocument(editor.document());
    EXPECT_EQ(editor.colourAt(0, 4), comment);
    EXPECT_EQ(editor.colourAt(1, 0), "");
    EXPECT_EQ(editor.colourAt(1, 16), keyword);
}

TEST(CodeHighlight, AnnouncesRealChangesOnly)
{
    Editor editor(QStringLiteral("width: 3px;"));
    CodeHighlight highlight;
    // The spy's count is cumulative, so each expected size includes the signals of the earlier
    // steps.
    QSignalSpy changes(&highlight, &CodeHighlight::changed);
    highlight.setDocument(editor.document());
    highlight.setDocument(editor.document());
    EXPECT_EQ(changes.size(), 1) << "the same document twice";
    highlight.setLanguage(QStringLiteral("css"));
    highlight.setLanguage(QStringLiteral("css"));
    EXPECT_EQ(changes.size(), 2);
    // Here the language is set after the document, the reverse of the table test, so the language
    // setter has to recolour by itself.
    EXPECT_EQ(editor.colourAt(0, 0), keyword) << "a new language colours the text again";
    highlight.setDocument(nullptr);
    EXPECT_EQ(changes.size(), 3);
    EXPECT_EQ(highlight.language(), "css") << "a cleared highlighter keeps its language";
    highlight.setDocument(editor.document());
    // Destroys the text item while the highlighter is still alive, so its document pointer must
    // turn null and not dangle.
    editor.item.reset();
    EXPECT_EQ(highlight.document(), nullptr) << "a destroyed document reads as none";
}

} // namespace
} // namespace tesk
