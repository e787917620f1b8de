// A trail of the first picture under the pointer: the picture shows through a soft disc
// around the pointer, and what was shown before fades slowly to black.
//   effectPlayer examples/effects/trail.frag data/fondo.jpg
uniform sampler2DRect backbuffer;
uniform sampler2DRect tex0;
uniform vec2 resolution;
uniform vec2 mouse;

const float radius = 40.0;

void main() {
    vec2 p = gl_FragCoord.xy;
    float brush = 1.0 - smoothstep(0.5 * radius, radius, distance(p, mouse * resolution));
    // The subtraction takes the last few levels of an 8-bit channel down to 0, which
    // rounding would keep for ever under a plain factor.
    vec3 previous = max(texture2DRect(backbuffer, p).rgb * 0.97 - 0.004, 0.0);
    vec3 picture = texture2DRect(tex0, p).rgb;
    gl_FragColor = vec4(mix(previous, picture, brush), 1.0);
}
