/*
 * Builds the export's audio graph for a project and span and hands its four fields on as an
 * AudioMixGraph.
 */
#include "editor/Transport/TimelineAudioGraph.h"

#include "export/AudioGraph.h"
#include "model/Project.h"

namespace tesk {

AudioMixGraph TimelineAudioGraph::audioGraph(const Project& project, AudioSpan span) const
{
    const AudioGraph graph = buildAudioGraph(project, span);
    return {graph.audible, graph.inputs, graph.filters, graph.windowed};
}

} // namespace tesk
