#pragma once

// Where the second arrival lands beside the first two particles in space, in closed form, for
// checks of the 3D growth's contact rule: the tests at a few hundred thousand runs, the
// benchmark at more.

#include "LandingTally.h"
#include "offlattice3d/SpaceParticle.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

/// The second arrival's centre comes from infinity (a uniform start on a sphere about the
/// cluster is the same thing) and stops on the first point of the two unit spheres around the
/// pair's centres (1 apart) that Brownian motion reaches: its landing point follows the harmonic
/// measure, seen from infinity, of the region outside them, which is the equilibrium charge of
/// the two spheres as one conductor, normalised.
///
/// Put the origin particle at 0 and the first arrival at e = (0, 0, 1). The spheres cross on the
/// rim, the circle z = 1/2 of radius sqrt(3)/2, at 120 degrees on the outside; each one's outer
/// cap runs an arc of 2 pi / 3 (at its centre) from the rim to its far pole. Inversion in the unit
/// sphere about a rim point P sends both spheres to planes through the image of the rim, a line L
/// 1/sqrt(3) from P, and the region outside them to the wedge of angle beta = 2 pi / 3 between
/// them, with infinity sent to P on the wedge's bisector. The equilibrium potential u (1 on the
/// spheres, 0 at infinity) has the Kelvin transform v(y) = u(x) / |y - P|, harmonic in the wedge
/// and 1 / |y - P| on its faces, so v = 1 / |y - P| - 4 pi G(y, P) with G the wedge's Dirichlet
/// Green's function. As u = 1 - 4 pi G / r on the spheres with r = |x - P| and inversion
/// stretches lengths by r^2, the charge density |grad u| / 4 pi at x is r^-3 times the wedge's
/// harmonic measure density h(y) seen from P; the charges sum to the capacity C, and the landing
/// density is theirs over C (O. D. Kellogg, Foundations of Potential Theory, Springer 1929,
/// ch. IX, for the Kelvin transform).
///
/// The wedge's Green's function follows from the expansion of 1 / |x - x'| in cylindrical
/// coordinates about L, (1 / (pi sqrt(rho rho'))) sum_m e^{im(phi - phi')} Q_{|m|-1/2}(cosh eta)
/// with cosh eta = (rho^2 + rho'^2 + (z - z')^2) / (2 rho rho') (H. S. Cohl et al., Phys. Rev. A
/// 64, 052509, 2001), by taking the wedge's angular eigenfunctions sin(k nu phi), nu = pi / beta
/// = 3/2, in place of e^{im phi} (as H. M. Macdonald did, Proc. London Math. Soc. 26, 1895).
/// With P on the bisector only odd k count, with alternating signs, and Heine's integral
/// Q_{mu-1/2}(cosh eta) = int_eta^inf e^{-mu t} / sqrt(2 cosh t - 2 cosh eta) dt sums them:
///   h(rho) = nu / (pi beta rho sqrt(rho rho0)) int_eta^inf sinh(nu t) / (2 cosh^2(nu t)) / sqrt(2 cosh t - 2 cosh eta) dt
/// on either face, rho0 = 1/sqrt(3) being P's distance from L, for the face points in P's
/// plane through the axis (z = z'): take P in the landing point's own half-plane.
class DimerLanding3D {
public:
    static constexpr double CapArc = 2 * std::numbers::pi / 3;

    /// The arc at its sphere's centre from the rim to the landing, and which sphere it is on.
    struct Landing {
        double fromRim;
        bool onOrigin;
    };

    /// The second arrival's landing in a cluster of the origin and two arrivals.
    static Landing of(const std::vector<SpaceParticle>& cluster)
    {
        const SpacePoint e = cluster[1].at;
        const SpacePoint at = cluster[2].at;
        const bool onOrigin = cluster[2].parent < 0;
        // The cosine of the landing's angle from its cap's pole: -e for the origin's, e for the first arrival's.
        const double along = at.x * e.x + at.y * e.y + at.z * e.z;
        const double cosine = onOrigin ? -along : along - 1.0;
        return {std::clamp(CapArc - std::acos(std::clamp(cosine, -1.0, 1.0)), 0.0, CapArc), onOrigin};
    }

    /// The share of all landings that fall on one sphere within arc `s` of the rim (1/2 for the
    /// whole cap), from a table of the charge integrated panel by panel in w = sqrt(s).
    static double shareFromRim(double s)
    {
        const std::vector<double>& table = chargeTable();
        if (s >= CapArc)
            return 0.5;
        const double place = std::sqrt(std::max(s, 0.0)) / std::sqrt(CapArc) * TablePanels;
        const int panel = std::min(static_cast<int>(place), TablePanels - 1);
        const double within = place - panel;
        return 0.5 * ((1 - within) * table[panel] + within * table[panel + 1]) / table[TablePanels];
    }

    /// The pair's capacity C (their potential C / |x| far out, 1.2180): the charge the two caps
    /// hold at potential 1. The mean over a sphere about the origin, of radius R, of a function
    /// harmonic outside a smaller one and 0 at infinity is its C / R term alone, so Brownian
    /// motion from a uniform point of it meets the pair with probability C / R.
    static double capacity() { return 2 * chargeTable().back(); }

    /// The share of all landings within arc `s` of the rim, on either sphere.
    static double shareWithin(double s) { return 2 * shareFromRim(s); }

    /// The landing's place in [0, 1], uniform under the model: the origin's cap from its pole
    /// to the rim, then the first arrival's from the rim to its pole.
    static double uniform(Landing landing)
    {
        const double share = shareFromRim(landing.fromRim);
        return landing.onOrigin ? 0.5 - share : 0.5 + share;
    }

    /// The arc to the rim, and the tally's bins of it by their upper edges, the last at the pole.
    static double arcOf(Landing landing) { return landing.fromRim; }
    static constexpr double Edges[] = {0.025, 0.05, 0.1, 0.2, 0.4, 0.8, 1.4, CapArc};
    using Tally = LandingTally<DimerLanding3D>;

private:
    /// The charge density at potential 1 at arc `s` from the rim: r^-3 h(y) for the rim point P
    /// in the landing point's half-plane.
    static double chargeDensity(double s)
    {
        const double a = CapArc - s; // the angle from the origin sphere's far pole, at (0, 0, -1)
        const double px = std::sqrt(3.0) / 2, pz = 0.5;
        const double dx = std::sin(a) - px, dz = -std::cos(a) - pz;
        const double r2 = dx * dx + dz * dz;
        // The image y = P + (x - P) / r^2 and its distance from L, the line x = 1 / (2 sqrt 3), z = 1/2.
        const double yx = px + dx / r2 - 1 / (2 * std::sqrt(3.0));
        const double yz = pz + dz / r2 - 0.5;
        const double rho = std::sqrt(yx * yx + yz * yz);
        const double rho0 = 1 / std::sqrt(3.0);
        const double coshEta = (rho * rho + rho0 * rho0) / (2 * rho * rho0);
        const double eta = std::acosh(std::max(coshEta, 1.0));
        constexpr double Nu = 1.5, Beta = CapArc;
        const double h = Nu / (std::numbers::pi * Beta * rho * std::sqrt(rho * rho0)) * heine(eta, Nu);
        return h / (r2 * std::sqrt(r2));
    }

    /// int_eta^inf sinh(nu t) / (2 cosh^2(nu t)) / sqrt(2 cosh t - 2 cosh eta) dt, with
    /// t = eta + u^2 to take out the root's zero, and cosh t - cosh eta written as a product of
    /// sinh so that nothing cancels close to it.
    static double heine(double eta, double nu)
    {
        auto integrand = [&](double u) {
            const double t = eta + u * u;
            const double g = std::sinh(nu * t) / (2 * std::cosh(nu * t) * std::cosh(nu * t));
            const double root = 2 * std::sqrt(std::sinh(eta + u * u / 2) * std::sinh(u * u / 2));
            return 2 * u * g / root;
        };
        // The integrand falls as e^{-(nu + 1/2) u^2}: to 1e-14 of its size by u = 4.
        return gaussLegendre(integrand, 0.0, 4.0, 200);
    }

    static constexpr int TablePanels = 2000;

    /// The charge on one cap within arc w^2 of the rim at potential 1, at TablePanels + 1 equal
    /// steps of w from 0 to the pole: the density over the sphere's band 2 pi sin(a) da, in w
    /// so that the density's root at the rim is smooth. Made once.
    static const std::vector<double>& chargeTable()
    {
        static const std::vector<double> table = integratedCharge();
        return table;
    }
    static std::vector<double> integratedCharge()
    {
        auto integrand = [](double w) {
            const double arc = w * w;
            return chargeDensity(arc) * 2 * std::numbers::pi * std::sin(CapArc - arc) * 2 * w;
        };
        const double step = std::sqrt(CapArc) / TablePanels;
        std::vector<double> table{0.0};
        for (int panel = 0; panel < TablePanels; ++panel)
            table.push_back(table.back() + gaussLegendre(integrand, panel * step, (panel + 1) * step, 1));
        return table;
    }

    /// Four-point Gauss-Legendre on `panels` equal panels of [low, high].
    template <typename Function>
    static double gaussLegendre(Function f, double low, double high, int panels)
    {
        constexpr double Nodes[] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526};
        constexpr double Weights[] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538};
        const double width = (high - low) / panels;
        double sum = 0;
        for (int panel = 0; panel < panels; ++panel) {
            const double middle = low + (panel + 0.5) * width;
            for (int i = 0; i < 4; ++i)
                sum += Weights[i] * f(middle + 0.5 * width * Nodes[i]);
        }
        return sum * 0.5 * width;
    }
};
