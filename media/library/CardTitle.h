#pragma once

#include <QCache>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tesk {

// Everything a card title's picture depends on.
struct CardTitleKey {
    QString text;
    QFont font;
    // The room for the text, in item pixels.
    qreal width = 0;
    QRgb color = 0;
    qreal devicePixelRatio = 1;

    friend bool operator==(const CardTitleKey& a, const CardTitleKey& b)
    {
        return a.text == b.text && a.width == b.width && a.color == b.color && a.devicePixelRatio == b.devicePixelRatio
            && a.font == b.font;
    }
};

size_t qHash(const CardTitleKey& key, size_t seed = 0);

// One line of plain text drawn as a Text item with `elide: Text.ElideRight` and
// `horizontalAlignment: Text.AlignHCenter` draws it: elided at its logical end to the width,
// centred, its direction taken from its characters, as tall as the laid-out line.
struct CardTitlePicture {
    QImage image;
    // The line's height in item pixels, which the item takes as its implicit height.
    qreal height = 0;
    bool elided = false;
};

CardTitlePicture drawCardTitle(const CardTitleKey& key);

// The title pictures of a gallery's cards, shared by all its cards: each title is laid out and
// drawn once per text, font, width, colour and pixel ratio, and then only looked up, so cards
// taking new rows while a grid scrolls never lay out text. The pictures kept stay within
// `byteLimit`, the least recently used going first. Item type of "Tesk.Media".
class CardTitleImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int byteLimit READ byteLimit WRITE setByteLimit NOTIFY byteLimitChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // About a thousand titles of a 90 px card at a pixel ratio of 1.
    static constexpr int kDefaultByteLimit = 4 * 1024 * 1024;

    explicit CardTitleImages(QObject* parent = nullptr);

    int byteLimit() const { return int(m_pictures.maxCost()); }
    // Anything below 0 keeps nothing.
    void setByteLimit(int bytes);
    int count() const { return int(m_pictures.count()); }
    qint64 bytes() const { return m_pictures.totalCost(); }
    bool contains(const CardTitleKey& key) const { return m_pictures.contains(key); }

    // The picture of `key`, drawn now unless kept; it stays kept when it fits in the limit.
    CardTitlePicture picture(const CardTitleKey& key);

signals:
    void byteLimitChanged();
    void countChanged();

private:
    QCache<CardTitleKey, CardTitlePicture> m_pictures;
};

// A card's title: the text `images` keeps as a picture, drawn as one textured rectangle at the
// item's top left. Reads no markup. Item type of "Tesk.Media".
class CardTitle : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // The shared pictures; without them the item draws its own each time it changes.
    Q_PROPERTY(tesk::CardTitleImages* images READ images WRITE setImages NOTIFY imagesChanged)
    // Whether the text was cut to the width, as Text's `truncated`.
    Q_PROPERTY(bool truncated READ truncated NOTIFY truncatedChanged)

public:
    explicit CardTitle(QQuickItem* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    CardTitleImages* images() const { return m_images; }
    void setImages(CardTitleImages* images);
    bool truncated() const { return m_truncated; }

    // The picture drawn now, for tests.
    QImage picture() const { return m_picture; }

signals:
    void textChanged();
    void fontChanged();
    void colorChanged();
    void imagesChanged();
    void truncatedChanged();

protected:
    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& next, const QRectF& previous) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    CardTitleKey key() const;

    QString m_text;
    QFont m_font;
    QColor m_color = Qt::black;
    QPointer<CardTitleImages> m_images;
    QImage m_picture;
    qint64 m_textureKey = 0;
    bool m_truncated = false;
};

} // namespace tesk
