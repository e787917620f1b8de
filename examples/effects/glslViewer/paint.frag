// effectPlayer examples/effects/glslViewer/paint.frag data/fondo.jpg
// A double buffer that paints with the pointer and slowly reveals the picture (u_tex0)
// underneath; the main pass shows it.
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D u_doubleBuffer0;
uniform sampler2D u_tex0;
uniform vec2 u_resolution;
uniform vec2 u_mouse;
uniform float u_time;
uniform int u_frame;
#include "common.glsl"
void main() {
    vec2 st = gl_FragCoord.xy / u_resolution;
#if defined(DOUBLE_BUFFER_0)
    vec4 previous = u_frame == 0 ? vec4(0.0) : texture2D(u_doubleBuffer0, st);
    float brush = smoothstep(0.05, 0.0, length(st - u_mouse / u_resolution));
    float wave = ring(st, vec2(0.5), fract(u_time * 0.2) * 0.7);
    gl_FragColor = min(previous + vec4(brush + 0.3 * wave) * 0.2, vec4(1.0));
#else
    float revealed = texture2D(u_doubleBuffer0, st).r;
    gl_FragColor = vec4(texture2D(u_tex0, st).rgb * revealed, 1.0);
#endif
}
