// Conway's game of life on a board that wraps at its edges, one generation per pass.
// The first frame seeds the board from the first picture: a cell lives where the
// picture is brighter than half.
//   effectPlayer examples/effects/life.frag PICTURE
uniform sampler2DRect backbuffer;
uniform sampler2DRect tex0;
uniform vec2 resolution;
uniform float frame;

float alive(vec2 p) {
    return step(0.5, texture2DRect(backbuffer, mod(p, resolution)).r);
}

void main() {
    vec2 p = gl_FragCoord.xy;
    if (frame < 0.5) {
        vec3 picture = texture2DRect(tex0, p).rgb;
        float lit = step(0.5, dot(picture, vec3(0.299, 0.587, 0.114)));
        gl_FragColor = vec4(vec3(lit), 1.0);
        return;
    }
    float neighbours = 0.0;
    for (int dy = -1; dy <= 1; dy++) {
        for (int dx = -1; dx <= 1; dx++) {
            if (dx != 0 || dy != 0) neighbours += alive(p + vec2(float(dx), float(dy)));
        }
    }
    float self = alive(p);
    float next = (neighbours == 3.0 || (self == 1.0 && neighbours == 2.0)) ? 1.0 : 0.0;
    gl_FragColor = vec4(vec3(next), 1.0);
}
