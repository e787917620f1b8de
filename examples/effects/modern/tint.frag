// effectPlayer examples/effects/modern/tint.frag data/fondo.jpg
// GLSL 3.30 on the framework's contract: a sampler2D read with normalized coordinates.
#version 330
uniform sampler2D tex0;
uniform vec2 resolution;
uniform float time;
out vec4 colour;
void main() {
    vec2 uv = gl_FragCoord.xy / resolution;
    vec3 c = texture(tex0, uv).rgb;
    colour = vec4(c * (0.75 + 0.25 * vec3(sin(time), sin(time + 2.0), sin(time + 4.0))), 1.0);
}
