#pragma once

// What the benchmarks' --dimer prints of a tally of landings against its closed form, in the
// plane or in space.

#include "LandingTally.h"

#include <cstdio>
#include <vector>

/// The landings within each of `arcs` of `place` ("a neck", "the rim") against the model's
/// counts, then the chi-squares of the `bins` ("neck", "rim") and of the uniform place.
template <typename Model>
void printLandings(const LandingTally<Model>& tally, const std::vector<double>& arcs, const char* place, const char* bins)
{
    using Tally = LandingTally<Model>;
    for (double arc : arcs) {
        const auto [observed, expected] = tally.within(arc);
        std::printf("within arc %.3f of %s: %.0f landings, %.1f expected: %+.2f %% (%+.2f standard errors)\n", arc, place,
                    observed, expected, 100 * (observed / expected - 1), tally.excessInErrors(arc));
    }
    std::printf("chi-square of the %d %s bins: %.2f (%d degrees of freedom); of %d equal bins of the uniform "
                "place: %.2f (%d)\n",
                Tally::Bins, bins, tally.arcChiSquare(), Tally::Bins - 1, Tally::UniformBins, tally.uniformChiSquare(),
                Tally::UniformBins - 1);
}
