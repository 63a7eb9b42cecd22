#include "codeanimation/CodeHighlight.h"

namespace tesk {

CodeHighlight::CodeHighlight(QQuickItem* parent)
    : QQuickItem(parent)
{
}

} // namespace tesk
