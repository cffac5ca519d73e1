// The display the window benchmarks draw on.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "support/xvfb.hpp"

namespace bench {

// The one given, else one private Xvfb kept for every window of the run.
inline bool have_display(benchmark::State& state) {
    static std::unique_ptr<testing_support::Xvfb> xvfb;
    if (std::getenv("DISPLAY")) return true;
    xvfb = std::make_unique<testing_support::Xvfb>();
    if (!xvfb->ok()) {
        state.SkipWithError(xvfb->error().c_str());
        return false;
    }
    setenv("DISPLAY", xvfb->display().c_str(), 1);
    return true;
}

}  // namespace bench
