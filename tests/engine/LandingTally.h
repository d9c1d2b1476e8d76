#pragma once

// The second arrival's landings beside the first two, counted against a closed form, in the
// plane (DimerLanding) or in space (DimerLanding3D).

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

/// Landings counted by their arc to where the two particles' circles or spheres of contact cross
/// (a neck in the plane, the rim in space), in bins finest there, and by their uniform place in
/// [0, 1], in equal bins. `Model` gives the Landing, the bins' upper edges (Edges, the last at
/// the end of the arc), a landing's arc (arcOf), the share of all landings within an arc
/// (shareWithin) and a landing's uniform place (uniform).
template <typename Model>
class LandingTally {
public:
    static constexpr int UniformBins = 20;
    static constexpr int Bins = std::size(Model::Edges);

    void add(typename Model::Landing landing)
    {
        const double arc = Model::arcOf(landing);
        int bin = 0;
        while (bin + 1 < Bins && arc >= Model::Edges[bin])
            ++bin;
        ++arcs_[bin];
        ++uniform_[std::clamp(static_cast<int>(Model::uniform(landing) * UniformBins), 0, UniformBins - 1)];
        ++count_;
    }

    /// Landings within arc `a` (a bin edge) against the model's count: (observed, expected).
    std::pair<double, double> within(double a) const { return {withinArc(a), count_ * Model::shareWithin(a)}; }
    /// The standard errors by which the landings within arc `a` exceed the model's count.
    double excessInErrors(double a) const
    {
        const auto [observed, expected] = within(a);
        return (observed - expected) / std::sqrt(expected * (1 - expected / count_));
    }
    /// Pearson's chi-square of the arc's bins against the model (Bins - 1 degrees of freedom).
    double arcChiSquare() const
    {
        double chi = 0, low = 0;
        for (int bin = 0; bin < Bins; ++bin) {
            const double expected = count_ * (Model::shareWithin(Model::Edges[bin]) - Model::shareWithin(low));
            chi += (arcs_[bin] - expected) * (arcs_[bin] - expected) / expected;
            low = Model::Edges[bin];
        }
        return chi;
    }
    /// The same for the equal bins of the uniform place (UniformBins - 1 degrees of freedom).
    double uniformChiSquare() const
    {
        const double expected = count_ / UniformBins;
        double chi = 0;
        for (double observed : uniform_)
            chi += (observed - expected) * (observed - expected) / expected;
        return chi;
    }

private:
    double withinArc(double a) const
    {
        double within = 0;
        for (int bin = 0; bin < Bins && Model::Edges[bin] <= a + 1e-12; ++bin)
            within += arcs_[bin];
        return within;
    }
    double arcs_[Bins] = {};
    double uniform_[UniformBins] = {};
    double count_ = 0;
};
