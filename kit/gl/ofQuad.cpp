#include "ofQuad.h"

#include <cmath>

#include "../detail/ofImmediate.h"

namespace draw = kitDetail::immediate;

namespace {

constexpr float kLargestExactSide = 16777216.f;  // 2^24: whole numbers stay exact below it

bool isWholeSide(float side) {
    return side > 0 && side < kLargestExactSide && std::floor(side) == side;
}

float largestPowerOfTwoIn(float side) {
    float power = 1.f;
    while (power * 2.f <= side) power *= 2.f;
    return power;
}

void emitQuad(float x, float y, float w, float h, float s0, float t0, float s1, float t1) {
    draw::texCoord(s0, t0);
    draw::vertex(x, y, 0);
    draw::texCoord(s1, t0);
    draw::vertex(x + w, y, 0);
    draw::texCoord(s1, t1);
    draw::vertex(x + w, y + h, 0);
    draw::texCoord(s0, t1);
    draw::vertex(x, y + h, 0);
}

}  // namespace

void ofDrawTexturedQuad(float x, float y, float w, float h, float s0, float t0, float s1,
                        float t1) {
    draw::begin(draw::Primitive::Quads);
    if (!isWholeSide(w) || !isWholeSide(h)) {
        emitQuad(x, y, w, h, s0, t0, s1, t1);
    } else {
        const float sPerUnit = (s1 - s0) / w, tPerUnit = (t1 - t0) / h;
        for (float row = 0; row < h;) {
            const float rowHeight = largestPowerOfTwoIn(h - row);
            for (float column = 0; column < w;) {
                const float columnWidth = largestPowerOfTwoIn(w - column);
                emitQuad(x + column, y + row, columnWidth, rowHeight, s0 + column * sPerUnit,
                         t0 + row * tPerUnit, s0 + (column + columnWidth) * sPerUnit,
                         t0 + (row + rowHeight) * tPerUnit);
                column += columnWidth;
            }
            row += rowHeight;
        }
    }
    draw::end();
}
