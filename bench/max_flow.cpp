/*
 * Finds a maximum flow in phases. levels() labels the nodes by their breadth-first distance over
 * arcs with capacity left, push() sends flow along arcs that climb exactly one level, and run()
 * repeats the two until the sink gets no level. The capacities in arcs_ are what is left and
 * change with each push, so flow_on() reports the flow only after run().
 */
#include "max_flow.hpp"

#include <algorithm>
#include <limits>
#include <queue>

namespace staffomat::bench {

MaxFlow::MaxFlow(int nodes) : first_(static_cast<std::size_t>(nodes), -1) {}

int MaxFlow::add_node() {
    first_.push_back(-1);
    return nodes() - 1;
}

int MaxFlow::add_arc(int from, int to, long capacity) {
    const int index = static_cast<int>(arcs_.size());
    // Both arcs are appended together, the forward one at an even index, so index ^ 1 finds the
    // partner: 6 and 7 belong together. A single arc appended elsewhere would break every pair
    // after it.
    arcs_.push_back({to, first_[static_cast<std::size_t>(from)], capacity});
    first_[static_cast<std::size_t>(from)] = index;
    arcs_.push_back({from, first_[static_cast<std::size_t>(to)], 0});
    first_[static_cast<std::size_t>(to)] = index + 1;
    return index;
}

long MaxFlow::flow_on(int arc) const {
    // The reverse arc holds what went forward.
    return arcs_[static_cast<std::size_t>(arc ^ 1)].capacity;
}

bool MaxFlow::levels(int source, int sink) {
    level_.assign(first_.size(), -1);
    std::queue<int> todo;
    level_[static_cast<std::size_t>(source)] = 0;
    todo.push(source);
    while (!todo.empty()) {
        const int node = todo.front();
        todo.pop();
        for (int a = first_[static_cast<std::size_t>(node)]; a >= 0;
             a = arcs_[static_cast<std::size_t>(a)].next) {
            const Arc& arc = arcs_[static_cast<std::size_t>(a)];
            if (arc.capacity > 0 && level_[static_cast<std::size_t>(arc.to)] < 0) {
                level_[static_cast<std::size_t>(arc.to)] =
                    level_[static_cast<std::size_t>(node)] + 1;
                todo.push(arc.to);
            }
        }
    }
    return level_[static_cast<std::size_t>(sink)] >= 0;
}

long MaxFlow::push(int node, int sink, long limit) {
    if (node == sink) return limit;
    // The cursor is taken by reference: an arc found useless stays skipped for the rest of the
    // phase, while one that carried flow is tried again.
    for (int& a = cursor_[static_cast<std::size_t>(node)]; a >= 0;
         a = arcs_[static_cast<std::size_t>(a)].next) {
        Arc& arc = arcs_[static_cast<std::size_t>(a)];
        if (arc.capacity <= 0 ||
            level_[static_cast<std::size_t>(arc.to)] != level_[static_cast<std::size_t>(node)] + 1)
            continue;
        const long pushed = push(arc.to, sink, std::min(limit, arc.capacity));
        if (pushed > 0) {
            arc.capacity -= pushed;
            arcs_[static_cast<std::size_t>(a ^ 1)].capacity += pushed;
            return pushed;
        }
    }
    return 0;
}

long MaxFlow::run(int source, int sink) {
    long total = 0;
    // Otherwise push() would return its limit at once each time and the loop would not end.
    if (source == sink) return 0;
    while (levels(source, sink)) {
        cursor_ = first_;
        for (long pushed = push(source, sink, std::numeric_limits<long>::max()); pushed > 0;
             pushed = push(source, sink, std::numeric_limits<long>::max()))
            total += pushed;
    }
    return total;
}

}  // namespace staffomat::bench
