/*
 * Keeps four separate thread pools, indexed by pass and built on first call, whose idle threads
 * never expire.
 */
#include "render/GradeBands.h"

namespace tesk::grade {

namespace {

struct PassPool {
    QThreadPool pool;
    PassPool()
    {
        pool.setMaxThreadCount(4);
        pool.setExpiryTimeout(-1);
    }
};

} // namespace

QThreadPool& passPool(Pass pass)
{
    static PassPool pools[4];
    return pools[int(pass)].pool;
}

} // namespace tesk::grade
