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
    qmlRegisterTypesAndRevisions<CodeHighlight>("Tesk.Media", 1);
    registerMediaItemTypes();
}

} // namespace tesk
