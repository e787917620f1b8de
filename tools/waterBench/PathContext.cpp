#include "PathContext.h"

#include <cmath>

void pointerOnCircle(int frame, const BenchSize& size, int& x, int& y) {
    const double angle = frame * 0.1;
    x = static_cast<int>(size.width * (0.5 + 0.3 * std::cos(angle)));
    y = static_cast<int>(size.height * (0.5 + 0.3 * std::sin(angle)));
}
