/*
 * Stores a residual network as one edge list per node and cuts it in phases. Each phase labels the
 * nodes with their breadth-first distance from the source, then pushes flow along edges that climb
 * exactly one level until no path is left. The pushes change the capacities in place, so
 * reachable() describes a minimum cut only after maximumFlow() has answered true.
 */
#include "render/PixelGraph.h"

#include <algorithm>
#include <deque>

namespace tesk {

// The later initialisers read m_adjacency.size(), so the class must declare m_adjacency before
// them. A negative count gives an empty graph.
PixelGraph::PixelGraph(int nodes)
    : m_adjacency(std::size_t(std::max(0, nodes)))
    , m_levels(m_adjacency.size(), -1)
    , m_cursors(m_adjacency.size(), 0)
{
}

void PixelGraph::reserve(int node, int count)
{
    std::vector<Edge>& edges = m_adjacency[std::size_t(node)];
    edges.reserve(edges.size() + std::size_t(count));
}

void PixelGraph::addEdges(int from, int to, float capacity, float reverseCapacity)
{
    std::vector<Edge>& out = m_adjacency[std::size_t(from)];
    std::vector<Edge>& back = m_adjacency[std::size_t(to)];
    const qint32 outIndex = qint32(out.size());
    // For a loop on one node both edges go into the same list: with 4 edges there, the first lands
    // at 4 and its pair at 5, hence the extra 1.
    const qint32 backIndex = qint32(back.size()) + (from == to ? 1 : 0);
    out.push_back({qint32(to), backIndex, capacity});
    back.push_back({qint32(from), outIndex, reverseCapacity});
}

bool PixelGraph::assignLevels(int source, int sink)
{
    std::fill(m_levels.begin(), m_levels.end(), -1);
    std::deque<qint32> queue;
    m_levels[std::size_t(source)] = 0;
    queue.push_back(source);
    while (!queue.empty()) {
        const qint32 u = queue.front();
        queue.pop_front();
        for (const Edge& edge : m_adjacency[std::size_t(u)]) {
            if (edge.capacity > kSaturated && m_levels[std::size_t(edge.target)] < 0) {
                m_levels[std::size_t(edge.target)] = m_levels[std::size_t(u)] + 1;
                queue.push_back(edge.target);
            }
        }
    }
    return m_levels[std::size_t(sink)] >= 0;
}

float PixelGraph::push(int u, int sink, float limit)
{
    // The depth-first walk of the augmentation, kept on a stack of its own rather than the
    // thread's: a path may cross every pixel of the picture.
    struct Step {
        qint32 node;
        float limit;
    };
    std::vector<Step> path{{qint32(u), limit}};
    while (!path.empty()) {
        const Step step = path.back();
        if (step.node == sink) {
            const float sent = step.limit;
            // The last step is the sink and has no outgoing edge. The cursors still point at the
            // edges the walk took, so the path needs no record of its own.
            for (std::size_t i = 0; i + 1 < path.size(); ++i) {
                Edge& edge = m_adjacency[std::size_t(path[i].node)][std::size_t(m_cursors[std::size_t(path[i].node)])];
                edge.capacity -= sent;
                m_adjacency[std::size_t(edge.target)][std::size_t(edge.reverse)].capacity += sent;
            }
            return sent;
        }
        std::vector<Edge>& edges = m_adjacency[std::size_t(step.node)];
        qint32& cursor = m_cursors[std::size_t(step.node)];
        const qint32 next = m_levels[std::size_t(step.node)] + 1;
        bool advanced = false;
        for (; cursor < qint32(edges.size()); ++cursor) {
            const Edge& edge = edges[std::size_t(cursor)];
            if (edge.capacity > kSaturated && m_levels[std::size_t(edge.target)] == next) {
                path.push_back({edge.target, std::min(step.limit, edge.capacity)});
                advanced = true;
                break;
            }
        }
        if (advanced)
            continue;
        // A dead end: the edge that led here is used up for this phase.
        path.pop_back();
        // Moving the parent's cursor past the edge keeps later pushes of this phase from entering
        // the dead end again.
        if (!path.empty())
            ++m_cursors[std::size_t(path.back().node)];
    }
    return 0;
}

bool PixelGraph::maximumFlow(int source, int sink, const std::function<bool()>& cancelled)
{
    for (;;) {
        if (cancelled())
            return false;
        if (!assignLevels(source, sink))
            return true;
        // Cursors hold only for one set of levels; new levels may reopen edges that were skipped
        // before.
        std::fill(m_cursors.begin(), m_cursors.end(), 0);
        for (;;) {
            if (cancelled())
                return false;
            // A result of 0 means the walk backed out of the source, so the next phase needs new
            // levels.
            if (push(source, sink, 1e8f) <= kSaturated)
                break;
        }
    }
}

std::vector<char> PixelGraph::reachable(int source) const
{
    std::vector<char> seen(m_adjacency.size(), 0);
    std::deque<qint32> queue;
    seen[std::size_t(source)] = 1;
    queue.push_back(source);
    while (!queue.empty()) {
        const qint32 u = queue.front();
        queue.pop_front();
        for (const Edge& edge : m_adjacency[std::size_t(u)]) {
            if (edge.capacity > kSaturated && !seen[std::size_t(edge.target)]) {
                seen[std::size_t(edge.target)] = 1;
                queue.push_back(edge.target);
            }
        }
    }
    return seen;
}

} // namespace tesk
