// Gray-Scott reaction-diffusion: red holds the chemical A, green the chemical B that
// feeds on it. The first frame fills the board with A and drops B into a square in the
// middle; the pointer drops more. It needs float framebuffers and runs several steps
// per frame:
//   effectPlayer examples/effects/reaction.frag --format rgba16f --passes 8
uniform sampler2DRect backbuffer;
uniform vec2 resolution;
uniform vec2 mouse;
uniform float frame;

const float feed = 0.037;
const float kill = 0.06;

vec2 state(vec2 p) {
    return texture2DRect(backbuffer, mod(p, resolution)).rg;
}

void main() {
    vec2 p = gl_FragCoord.xy;
    vec2 here = state(p);
    if (frame < 0.5) {
        vec2 fromCentre = abs(p - 0.5 * resolution);
        here = vec2(1.0, max(fromCentre.x, fromCentre.y) < 10.0 ? 1.0 : 0.0);
    }
    vec2 laplacian = -here;
    laplacian += 0.2 * (state(p + vec2(1.0, 0.0)) + state(p - vec2(1.0, 0.0)) +
                        state(p + vec2(0.0, 1.0)) + state(p - vec2(0.0, 1.0)));
    laplacian += 0.05 * (state(p + vec2(1.0, 1.0)) + state(p - vec2(1.0, 1.0)) +
                         state(p + vec2(1.0, -1.0)) + state(p - vec2(1.0, -1.0)));
    if (frame < 0.5) laplacian = vec2(0.0);
    float reaction = here.x * here.y * here.y;
    float a = here.x + 1.0 * laplacian.x - reaction + feed * (1.0 - here.x);
    float b = here.y + 0.5 * laplacian.y + reaction - (kill + feed) * here.y;
    // The kit keeps the pointer at (0, 0) until it first moves over the window.
    bool pointed = mouse.x > 0.0 || mouse.y > 0.0;
    if (pointed && distance(p, mouse * resolution) < 6.0) b = 1.0;
    gl_FragColor = vec4(clamp(vec2(a, b), 0.0, 1.0), 0.0, 1.0);
}
