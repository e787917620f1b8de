#pragma once

// An 8-bit RGBA colour. Channels built from floats keep the low eight bits of
// the float's integer part (truncated toward zero, taken modulo 256): there is
// no clamping, so 637.5 becomes 125.
struct ofColor {
    unsigned char r = 255, g = 255, b = 255, a = 255;

    ofColor() = default;
    ofColor(float gray, float alpha = limit());
    ofColor(float red, float green, float blue, float alpha = limit());

    static constexpr float limit() { return 255.f; }
    bool operator==(const ofColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const ofColor& o) const { return !(*this == o); }
};

// The channel rule on its own: truncate toward zero, keep the value modulo 256.
unsigned char ofColorChannelFromFloat(float value);
