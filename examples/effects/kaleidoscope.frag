// The first picture seen through a turning kaleidoscope of eight mirrored wedges.
//   effectPlayer examples/effects/kaleidoscope.frag data/fondo.jpg
uniform sampler2DRect tex0;
uniform vec2 size0;
uniform vec2 resolution;
uniform float time;

const float wedge = 6.2831853 / 8.0;

void main() {
    vec2 offset = gl_FragCoord.xy - 0.5 * resolution;
    float angle = mod(atan(offset.y, offset.x) + 0.2 * time, wedge);
    angle = min(angle, wedge - angle);
    vec2 p = 0.5 * size0 + length(offset) * vec2(cos(angle), sin(angle));
    gl_FragColor = vec4(texture2DRect(tex0, clamp(p, vec2(0.5), size0 - 0.5)).rgb, 1.0);
}
