#pragma once

// The band runner of the grade's passes, shared by the grade's sources only.

#include "render/TransitionFields.h"

#include <QThreadPool>

namespace tesk::grade {

// Runs `pass` over 0 … count − 1: in the calling thread, or in bands over the caller's pool
// (the one its RenderCaches hands out), the calling thread taking bands too. So a grade painted
// inside another pass's band never waits on a pool that band fills, and the grade wakes no
// threads of its own.
template <typename Body> void rows(QThreadPool& pool, int count, bool parallel, const Body& pass)
{
    if (!parallel) {
        pass(0, count);
        return;
    }
    spreadOn(pool, 0, count, pass);
}

} // namespace tesk::grade
