// Easing curves: an enum mapped to pure functions of the covered fraction.
#pragma once

namespace velmora {

enum class Ease { Linear, OutQuad, OutBack };

// Fraction of the change covered after a fraction x (0..1) of the duration.
// OutQuad: 1 - (1 - x)^2. OutBack with overshoot s: u = x - 1, u^2 ((s + 1) u + s) + 1.
double ease(Ease e, double x, double overshoot);

}  // namespace velmora
