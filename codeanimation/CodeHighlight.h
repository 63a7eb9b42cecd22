#pragma once

#include <QQuickItem>

namespace tesk {

// Syntax-coloured source of a code animation.
// Item type of the module "Tesk.Media"; draws nothing until its renderer is built.
class CodeHighlight : public QQuickItem {
    Q_OBJECT
public:
    explicit CodeHighlight(QQuickItem* parent = nullptr);
};

} // namespace tesk
