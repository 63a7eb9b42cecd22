#include "editor/EditorItemTypes.h"

#include "codeanimation/CodeHighlight.h"
#include "media/MediaItemTypes.h"

#include <QtQml/qqml.h>

namespace tesk {

void registerEditorItemTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    qmlRegisterType<CodeHighlight>("Tesk.Media", 1, 0, "CodeHighlight");
    registerMediaItemTypes();
}

} // namespace tesk
