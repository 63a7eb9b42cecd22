/*
 * Turns a title into a one-line picture and shows it as a textured rectangle. Setters, width
 * changes and window changes only ask for a polish; updatePolish() then builds the key from the
 * item's current state and gets the picture from the shared store, or draws it directly when there
 * is none. The height and truncation go back to the item there, and a repaint is asked for only
 * when the image differs. updatePaintNode() later places the stored image without any text work.
 */
#include "media/library/CardTitle.h"

#include "media/ImageNode.h"

#include <QFontMetricsF>
#include <QHashFunctions>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace tesk {

// Hashes the same five fields that operator== compares, so equal keys land in the same bucket. A
// field added to the key belongs in both, or the cache returns a picture drawn for another state.
size_t qHash(const CardTitleKey& key, size_t seed)
{
    return qHashMulti(seed, key.text, key.font, key.width, key.color, key.devicePixelRatio);
}

CardTitlePicture drawCardTitle(const CardTitleKey& key)
{
    const qreal width = std::isfinite(key.width) ? std::max<qreal>(0, key.width) : 0;
    // A title shows on one line: its line breaks read as spaces.
    QString text = key.text;
    // Works on a copy and swaps one character for one, so the key stays as it was. The elision
    // test below compares against this copy, so a replaced line break alone doesn't count as a
    // cut.
    for (QChar& c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    CardTitlePicture picture;
    const QString shown = QFontMetricsF(key.font).elidedText(text, Qt::ElideRight, width);
    picture.elided = shown != text;

    QTextLayout layout(shown, key.font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    if (!line.isValid())
        return picture;
    // Set before the empty cases return, so a title with no text or no width still reports the
    // height of its line.
    picture.height = line.height();

    const qreal ratio = key.devicePixelRatio > 0 && std::isfinite(key.devicePixelRatio) ? key.devicePixelRatio : 1;
    // Rounds up so that a fraction of a pixel isn't cut off: a width of 90 at a ratio of 1.25 is
    // 112.5, which gives 113 pixels.
    const int pixelsWide = int(std::ceil(width * ratio));
    const int pixelsHigh = int(std::ceil(picture.height * ratio));
    if (shown.isEmpty() || pixelsWide <= 0 || pixelsHigh <= 0)
        return picture;
    QImage image(pixelsWide, pixelsHigh, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QColor::fromRgba(key.color));
    layout.draw(&painter, QPointF(0, 0));
    // QImage makes a deep copy while a painter is active on it; ending first lets the assignment
    // share the pixels.
    painter.end();
    picture.image = image;
    return picture;
}

CardTitleImages::CardTitleImages(QObject* parent)
    : QObject(parent)
    , m_pictures(kDefaultByteLimit)
{
}

void CardTitleImages::setByteLimit(int bytes)
{
    bytes = std::max(0, bytes);
    if (bytes == m_pictures.maxCost())
        return;
    const int before = count();
    // Lowering the limit evicts at once, so the count may change here too.
    m_pictures.setMaxCost(bytes);
    emit byteLimitChanged();
    if (count() != before)
        emit countChanged();
}

CardTitlePicture CardTitleImages::picture(const CardTitleKey& key)
{
    if (const CardTitlePicture* kept = m_pictures.object(key))
        return *kept;
    // Held by value because QCache owns what it is given and deletes it straight away when its
    // cost is above the limit; the inserted pointer can't be relied on afterwards.
    const CardTitlePicture drawn = drawCardTitle(key);
    const int before = count();
    // A picture is charged at least a byte, so an empty title is kept too but never for free.
    m_pictures.insert(key, new CardTitlePicture(drawn), std::max<qsizetype>(1, drawn.image.sizeInBytes()));
    // An insert that evicts exactly one other picture leaves the count unchanged and announces
    // nothing.
    if (count() != before)
        emit countChanged();
    return drawn;
}

CardTitle::CardTitle(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void CardTitle::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    polish();
    emit textChanged();
}

void CardTitle::setFont(const QFont& font)
{
    if (font == m_font)
        return;
    m_font = font;
    polish();
    emit fontChanged();
}

void CardTitle::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    polish();
    emit colorChanged();
}

void CardTitle::setImages(CardTitleImages* images)
{
    if (images == m_images)
        return;
    m_images = images;
    polish();
    emit imagesChanged();
}

CardTitleKey CardTitle::key() const
{
    const QQuickWindow* view = window();
    return {m_text, m_font, width(), m_color.rgba(), view ? view->effectiveDevicePixelRatio() : qreal(1)};
}

// Changing the implicit height may resize the item, but geometryChange() asks for a polish only on
// a new width, so this doesn't set itself off again.
void CardTitle::updatePolish()
{
    const CardTitleKey wanted = key();
    const CardTitlePicture drawn = m_images ? m_images->picture(wanted) : drawCardTitle(wanted);
    setImplicitHeight(drawn.height);
    if (drawn.elided != m_truncated) {
        m_truncated = drawn.elided;
        emit truncatedChanged();
    }
    // Copies of one kept image share a cache key, so finding the same picture again costs no
    // repaint.
    if (drawn.image.cacheKey() != m_picture.cacheKey()) {
        m_picture = drawn.image;
        update();
    }
}

void CardTitle::geometryChange(const QRectF& next, const QRectF& previous)
{
    QQuickItem::geometryChange(next, previous);
    if (next.width() != previous.width())
        polish();
}

void CardTitle::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        polish();
}

QSGNode* CardTitle::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QSGImageNode* node = pictureNode(window(), old, m_picture, m_textureKey, QQuickWindow::TextureCanUseAtlas);
    if (node == nullptr)
        return nullptr;
    const qreal ratio = m_picture.devicePixelRatio();
    // Uses the image's rounded size, not the item's width: 113 pixels at 1.25 cover 90.4 item
    // pixels, which keeps the picture unscaled.
    node->setRect(QRectF(0, 0, m_picture.width() / ratio, m_picture.height() / ratio));
    return node;
}

} // namespace tesk
