#include "editor/EditorItemTypes.h"

#include "agent/EditorAgent.h"
#include "app/Preferences.h"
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
    // The controller's preferences and agent are named so that QML may type a property with them.
    qmlRegisterTypesAndRevisions<CodeHighlight, Preferences, EditorAgent>("Tesk.Media", 1);
    registerMediaItemTypes();
}

} // namespace tesk
