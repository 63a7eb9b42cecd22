#include "editor/Transport/TimelineAudioGraph.h"

#include "export/AudioGraph.h"
#include "model/Project.h"

namespace tesk {

AudioMixGraph TimelineAudioGraph::audioGraph(const Project& project) const
{
    const AudioGraph graph = buildAudioGraph(project, false, 0);
    return {graph.audible, graph.inputs, graph.filters};
}

} // namespace tesk
