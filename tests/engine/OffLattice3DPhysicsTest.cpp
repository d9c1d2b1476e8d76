// The 3D off-lattice growth's physics against what it simulates: start points uniform on the
// sphere, the return to the start sphere against the exterior harmonic measure, a fresh start
// after leaving for infinity, where the walk on spheres meets a cluster against small-step
// Brownian motion and against the closed form for a pair, and whole clusters against a slow,
// plainly right simulation and the dimension of the literature.

#include "offlattice/UnitDirection.h"
#include "offlattice/Xoshiro256PlusPlus.h"
#include "offlattice3d/BallExit.h"
#include "offlattice3d/ExteriorHarmonicMeasure.h"
#include "offlattice3d/OffLattice3DGrowth.h"
#include "offlattice3d/SphereDirection.h"
#include "DimerLanding3D.h"
#include "PlainOffLattice3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

/// The Kolmogorov-Smirnov distance between the sample and a distribution function.
double ksDistance(std::vector<double> sample, const std::function<double(double)>& cdf)
{
    std::sort(sample.begin(), sample.end());
    const double n = static_cast<double>(sample.size());
    double largest = 0;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const double f = cdf(sample[i]);
        largest = std::max({largest, std::abs(f - static_cast<double>(i) / n), std::abs(static_cast<double>(i + 1) / n - f)});
    }
    return largest;
}

/// The distance that a sample of n exceeds by chance once in a thousand.
double ksLimit(std::size_t n)
{
    return 1.95 / std::sqrt(static_cast<double>(n));
}

double dot(SpacePoint a, SpacePoint b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double distance(SpacePoint a, SpacePoint b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

} // namespace

TEST(OffLattice3DPhysicsTest, StartDirectionsAreUniformOnTheSphere)
{
    Xoshiro256PlusPlus random(3);
    constexpr int Draws = 200000;
    std::vector<double> heights, azimuths, alongTilted;
    const SpacePoint tilted{0.48, -0.6, 0.64}; // a unit axis none of the draws' own
    for (int i = 0; i < Draws; ++i) {
        const SpacePoint d = SphereDirection::from(random);
        ASSERT_NEAR(d.squaredLength(), 1.0, 1e-14);
        heights.push_back(d.z);
        azimuths.push_back(std::atan2(d.y, d.x));
        alongTilted.push_back(dot(d, tilted));
    }
    // Archimedes: the height along any axis is uniform on [-1, 1]; the azimuth is uniform.
    const auto uniformHeight = [](double t) { return (t + 1) / 2; };
    EXPECT_LT(ksDistance(heights, uniformHeight), ksLimit(Draws));
    EXPECT_LT(ksDistance(alongTilted, uniformHeight), ksLimit(Draws));
    EXPECT_LT(ksDistance(azimuths, [](double a) { return (a + std::numbers::pi) / (2 * std::numbers::pi); }), ksLimit(Draws));
}

TEST(OffLattice3DPhysicsTest, MotionOutsideTheStartSphereReturnsWithProbabilityROverRAtTheHarmonicMeasure)
{
    // From three distances: how often it comes back, against R / r within four standard errors,
    // and where, against the exterior harmonic measure's density (r^2 - R^2) / |x - y|^3
    // integrated numerically over the sphere (Simpson's rule in the cosine of the angle t from
    // the point's direction), by Kolmogorov-Smirnov; the azimuth about the direction is uniform.
    Xoshiro256PlusPlus random(11);
    constexpr double Radius = 7.0;
    constexpr int Tries = 100000;
    for (double ratio : {0.95, 0.5, 0.1}) {
        const double r = Radius / ratio;
        const SpacePoint axis{2.0 / 7, -3.0 / 7, 6.0 / 7};
        const SpacePoint from{r * axis.x, r * axis.y, r * axis.z};
        std::vector<double> cosines;
        double perpendicularX = 0, perpendicularY = 0;
        const SpacePoint side{3.0 / 7, 6.0 / 7, 2.0 / 7}; // perpendicular to the axis
        const SpacePoint other{axis.y * side.z - axis.z * side.y, axis.z * side.x - axis.x * side.z, axis.x * side.y - axis.y * side.x};
        for (int i = 0; i < Tries; ++i) {
            const std::optional<SpacePoint> back = ExteriorHarmonicMeasure::meet(from, r * r, Radius, random);
            if (!back)
                continue;
            ASSERT_NEAR(std::sqrt(back->squaredLength()), Radius, 1e-12);
            cosines.push_back(dot(*back, axis) / Radius);
            const double sine = std::sqrt(std::max(1e-300, 1 - cosines.back() * cosines.back()));
            perpendicularX += dot(*back, side) / Radius / sine;
            perpendicularY += dot(*back, other) / Radius / sine;
        }
        const double n = static_cast<double>(cosines.size());
        EXPECT_NEAR(n / Tries, ratio, 4 * std::sqrt(ratio * (1 - ratio) / Tries)) << "at R / r = " << ratio;
        // The azimuth's cosine and sine each have mean 0 and variance 1/2.
        EXPECT_LT(std::abs(perpendicularX / n), 4 * std::sqrt(0.5 / n));
        EXPECT_LT(std::abs(perpendicularY / n), 4 * std::sqrt(0.5 / n));

        const auto density = [&](double t) { return (r * r - Radius * Radius) / std::pow(r * r + Radius * Radius - 2 * r * Radius * t, 1.5); };
        constexpr int Steps = 20000;
        std::vector<double> cumulative(Steps + 1, 0.0);
        const double h = 2.0 / Steps;
        for (int k = 0; k < Steps; ++k) {
            const double a = -1 + k * h;
            cumulative[k + 1] = cumulative[k] + h / 6 * (density(a) + 4 * density(a + h / 2) + density(a + h));
        }
        const auto cdf = [&](double t) {
            const double position = std::clamp((t + 1) / h, 0.0, double(Steps));
            const auto k = std::min(Steps - 1, static_cast<int>(position));
            return (cumulative[k] + (position - k) * (cumulative[k + 1] - cumulative[k])) / cumulative[Steps];
        };
        EXPECT_LT(ksDistance(cosines, cdf), ksLimit(cosines.size())) << "at R / r = " << ratio;
    }
}

TEST(OffLattice3DPhysicsTest, TheFirstArrivalRemembersItsStartAsBrownianMotionDoesAndNoMore)
{
    // The first particle starts at 2 e, e the first direction its seed's random source draws,
    // and stops 1 from the origin at y. Brownian motion from 2 e meets the unit sphere with
    // probability 1/2, and the mean of y . e over those meetings is u(2 e) = 1/4 for the
    // dipole u(x) = e . x / |x|^3 (harmonic outside the sphere, y . e on it, 0 at infinity).
    // One that leaves for infinity comes back uniformly, remembering nothing of e: the mean of
    // y . e over all first arrivals is 1/4 exactly. Put back where it left, it would be more.
    constexpr int Samples = 20000;
    double sum = 0, squares = 0;
    for (std::uint32_t seed = 1; seed <= Samples; ++seed) {
        Xoshiro256PlusPlus random(seed);
        const SpacePoint e = SphereDirection::from(random);
        OffLattice3DGrowth growth(seed, 1);
        growth.run({1, 0});
        const double cosine = dot(growth.particles()[1].at, e);
        sum += cosine;
        squares += cosine * cosine;
    }
    const double mean = sum / Samples;
    const double error = std::sqrt((squares / Samples - mean * mean) / Samples);
    EXPECT_NEAR(mean, 0.25, 4 * error) << "(a mean near 0: is the first start no longer the seed's first direction?)";
}

TEST(OffLattice3DPhysicsTest, ExitsFromABallKeepTheMeanOfHarmonicFunctions)
{
    // Brownian motion leaves a ball where the Poisson kernel says exactly when every function
    // harmonic in the ball has, at the exit point, the mean of its value at the start. Starts at
    // depths from a fifth of the radius down to 1e-6 (the walk's stop distance), in a direction
    // along no axis and in two a hair from either end of the z axis; the functions: the height
    // along the start's direction and across it, a saddle, and 1 / |y - p| for a pole p just
    // outside the sphere beside where the start is nearest it, which varies on the scale of the
    // depth itself.
    const SpacePoint centre{0.3, -0.2, 0.5};
    constexpr double Radius = 0.4;
    const double norm = std::sqrt(4.0 + 9.0 + 36.0);
    constexpr int Draws = 200000;
    // The frame about the start's direction is built one way for directions up the z axis and
    // another for those down it, and either would fail close to the other's pole.
    const double tilt = std::sqrt(1.0 - 13e-10);
    const SpacePoint directions[] = {{2.0 / norm, -3.0 / norm, 6.0 / norm}, {2e-5, -3e-5, -tilt}, {-3e-5, 2e-5, tilt}};
    for (std::uint64_t way = 0; way < std::size(directions); ++way) {
        const SpacePoint e = directions[way];
        Xoshiro256PlusPlus random(5 + way);
        for (double depth : {0.2 * Radius, 1e-3, 1e-6}) {
            // Perpendicular to e: e x (1, 0, 0), made a unit vector.
            const double length = std::sqrt(e.z * e.z + e.y * e.y);
            const SpacePoint across{0.0, e.z / length, -e.y / length};
            const double s = Radius - depth;
            const SpacePoint start{centre.x + s * e.x, centre.y + s * e.y, centre.z + s * e.z};
            // The pole: 2 depths outside the sphere, a depth aside from the start's nearest point.
            const double out = Radius + 2 * depth;
            const SpacePoint pole{centre.x + out * e.x + depth * across.x, centre.y + out * e.y + depth * across.y,
                                  centre.z + out * e.z + depth * across.z};
            const std::vector<std::function<double(SpacePoint)>> harmonic = {
                [&](SpacePoint y) { return dot({y.x - centre.x, y.y - centre.y, y.z - centre.z}, e) / Radius; },
                [&](SpacePoint y) { return dot({y.x - centre.x, y.y - centre.y, y.z - centre.z}, across) / Radius; },
                [&](SpacePoint y) { return ((y.x - centre.x) * (y.x - centre.x) - (y.z - centre.z) * (y.z - centre.z)) / (Radius * Radius); },
                [&](SpacePoint y) { return depth / distance(y, pole); },
            };
            std::vector<double> sums(harmonic.size()), squares(harmonic.size());
            for (int i = 0; i < Draws; ++i) {
                const double u = random.uniform();
                const UnitDirection::Vector azimuth = UnitDirection::from(random.next());
                const SpacePoint exit = BallExit::from(centre, Radius, e, depth, u, azimuth.x, azimuth.y);
                ASSERT_NEAR(distance(exit, centre), Radius, 1e-15);
                for (std::size_t f = 0; f < harmonic.size(); ++f) {
                    const double value = harmonic[f](exit);
                    sums[f] += value;
                    squares[f] += value * value;
                }
            }
            for (std::size_t f = 0; f < harmonic.size(); ++f) {
                const double mean = sums[f] / Draws;
                const double error = std::sqrt(std::max(0.0, squares[f] / Draws - mean * mean) / Draws);
                EXPECT_NEAR(mean, harmonic[f](start), 4 * error + 1e-12) << "function " << f << " at depth " << depth << ", e.z " << e.z;
            }
        }
    }
}

TEST(OffLattice3DPhysicsTest, WhereTheSecondArrivalTouchesMatchesSmallStepBrownianMotion)
{
    // The first arrival's contact is uniform by symmetry; the second's, on a cluster of two, is
    // not. Its position along the axis from the origin particle to the first arrival, in 12 bins,
    // from the growth (walk on spheres down to its stop distance) and from plain Brownian motion
    // in steps of 0.02 within 0.3 of contact, with exact sphere jumps farther out (any ball that
    // touches nothing is exact) and the same start sphere and return. 12000 of each.
    constexpr int Samples = 12000;
    constexpr int Bins = 12;
    auto bin = [](double along) { return std::clamp(static_cast<int>((along + 1) / 3 * Bins), 0, Bins - 1); };
    std::vector<double> walk(Bins), steps(Bins);
    for (std::uint32_t seed = 1; seed <= Samples; ++seed) {
        OffLattice3DGrowth growth(seed, 2);
        growth.run({2, 0});
        const SpacePoint axis = growth.particles()[1].at; // |axis| = 1
        ++walk[bin(dot(growth.particles()[2].at, axis))];
    }
    Xoshiro256PlusPlus random(77);
    constexpr double Start = 1 + OffLattice3DGrowth::StartGap;
    constexpr double Step = 0.02;
    constexpr double Near = 0.3;
    const SpacePoint centres[2] = {{0, 0, 0}, {0, 0, 1}};
    for (int sample = 0; sample < Samples; ++sample) {
        SpacePoint d = SphereDirection::from(random);
        SpacePoint at{Start * d.x, Start * d.y, Start * d.z};
        for (;;) {
            double gap = 1e300;
            for (const SpacePoint& c : centres)
                gap = std::min(gap, std::sqrt((at.x - c.x) * (at.x - c.x) + (at.y - c.y) * (at.y - c.y) + (at.z - c.z) * (at.z - c.z)) - 1);
            if (gap < 0) {
                ++steps[bin(at.z)];
                break;
            }
            const double length = gap > Near ? gap - Near / 2 : Step;
            d = SphereDirection::from(random);
            at = {at.x + length * d.x, at.y + length * d.y, at.z + length * d.z};
            const double squared = at.squaredLength();
            if (squared > Start * Start) {
                if (const std::optional<SpacePoint> back = ExteriorHarmonicMeasure::meet(at, squared, Start, random))
                    at = *back;
                else {
                    d = SphereDirection::from(random);
                    at = {Start * d.x, Start * d.y, Start * d.z};
                }
            }
        }
    }
    // Two-sample chi-square, 11 degrees of freedom: 31.3 is exceeded by chance once in a thousand.
    double chiSquare = 0;
    for (int i = 0; i < Bins; ++i)
        if (walk[i] + steps[i] > 0)
            chiSquare += (walk[i] - steps[i]) * (walk[i] - steps[i]) / (walk[i] + steps[i]);
    EXPECT_LT(chiSquare, 31.3);
    EXPECT_GT(walk[Bins - 1] + walk[Bins - 2], Samples / 10) << "the tip of the first arrival catches many";
}

TEST(OffLattice3DPhysicsTest, TheSecondArrivalLandsBesideTheFirstTwoAndEscapesAsTheClosedFormSays)
{
    // 300 000 clusters of two arrivals, seeds 1 on. Near the rim where the two spheres of
    // contact cross, the landings thin out as the root of the arc to it: about 7300 fall within
    // arc 0.1, so an excess or a shortfall of 4 % there is 3.4 standard errors. Farther out
    // the bins hold tens of thousands, and the uniform place shows a shift of the landings
    // between the caps' poles and their rims anywhere along them.
    // Before each arrival the walk leaves for infinity a geometric number of times: from a
    // uniform start on a sphere of radius R about the origin, Brownian motion meets a cluster of
    // capacity C with probability C / R, so it leaves R / C - 1 times on average. For the first
    // arrival R = 2 and C = 1 (the origin particle's sphere of contact): 1. For the second R = 3
    // and C = 1.2180 from the closed form: 1.463. The counts' variances, (1 - p) / p^2, are 2 and
    // 3.6.
    constexpr int Runs = 300'000;
    DimerLanding3D::Tally tally;
    double firstEscapes = 0, secondEscapes = 0;
    for (std::uint32_t seed = 1; seed <= Runs; ++seed) {
        OffLattice3DGrowth growth(seed, 2);
        growth.run({1, 0});
        const auto first = static_cast<double>(growth.escapes());
        growth.run({2, 0});
        firstEscapes += first;
        secondEscapes += static_cast<double>(growth.escapes()) - first;
        tally.add(DimerLanding3D::of(growth.particles()));
    }
    EXPECT_NEAR(firstEscapes / Runs, 1.0, 3 * std::sqrt(2.0 / Runs));
    EXPECT_NEAR(secondEscapes / Runs, 3 / DimerLanding3D::capacity() - 1, 3 * std::sqrt(3.6 / Runs));
    for (double arc : {0.05, 0.1, 0.2, 0.4, 0.8}) {
        const auto [observed, expected] = tally.within(arc);
        EXPECT_LT(std::abs(tally.excessInErrors(arc)), 3.0)
            << observed << " landings within arc " << arc << " of the rim, " << expected << " expected";
    }
    // Chi-square beyond which chance takes us once in a thousand: 7 and 19 degrees of freedom.
    EXPECT_LT(tally.arcChiSquare(), 24.32);
    EXPECT_LT(tally.uniformChiSquare(), 43.82);
}

TEST(OffLattice3DPhysicsTest, ClustersAreAsLargeAsThoseOfThePlainSimulation)
{
    // 800 clusters of 100 each way: their sizes spread by 6.5 %, so the standard error of the
    // difference is about 0.33 %, and a fault that changes the size by 1 % is three of them.
    constexpr int Arrivals = 100;
    constexpr int Clusters = 800;
    std::vector<double> fast, plain;
    for (std::uint32_t seed = 1; seed <= Clusters; ++seed) {
        OffLattice3DGrowth growth(seed, Arrivals);
        growth.run({Arrivals, 0});
        fast.push_back(growth.gyrationRadius());
        plain.push_back(plainGyrationRadius3D(plainCluster3D(1000 + seed, Arrivals)));
    }
    const MeanAndError3D a = meanOf3D(fast), b = meanOf3D(plain);
    const double error = std::hypot(a.error, b.error);
    EXPECT_LT(error, 0.0035 * b.mean) << "too few clusters to see a difference of 1 %";
    EXPECT_LT(std::abs(a.mean - b.mean), 3 * error) << a.mean << " against " << b.mean;
}

TEST(OffLattice3DPhysicsTest, TenClustersOfTenThousandGrowWithDimensionNear250)
{
    std::vector<double> dimensions;
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        OffLattice3DGrowth growth(seed, 10000);
        growth.run({10000, 0});
        const std::optional<double> dimension = growth.growthDimension();
        ASSERT_TRUE(dimension.has_value());
        dimensions.push_back(*dimension);
    }
    EXPECT_NEAR(meanOf3D(dimensions).mean, 2.50, 0.08);
}
