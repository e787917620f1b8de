// effectPlayer examples/effects/glslViewer/rings.frag
// Rings spreading from the pointer, with a helper from common.glsl.
#ifdef GL_ES
precision mediump float;
#endif
uniform vec2 u_resolution;
uniform vec2 u_mouse;
uniform float u_time;
#include "common.glsl"
void main() {
    vec2 st = gl_FragCoord.xy / u_resolution;
    vec2 centre = u_mouse / u_resolution;
    float c = 0.0;
    for (int i = 0; i < 5; ++i) c += ring(st, centre, fract(u_time * 0.3 + float(i) * 0.2) * 0.7);
    gl_FragColor = vec4(vec3(0.1, 0.5, 0.9) * c, 1.0);
}
