// The first picture through a kaleidoscope whose knobs are on the player's panel: the
// comment on each uniform's line gives its slider's range (uniforms start at 0).
//   effectPlayer examples/effects/controls.frag data/fondo.jpg --panel
uniform sampler2DRect tex0;
uniform vec2 size0;
uniform vec2 resolution;
uniform float time;
uniform float extraWedges;  // 0.0 .. 12.0 wedges beyond four
uniform float spin;         // -1.0 .. 1.0 turns per ten seconds
uniform float zoom;         // 0.0 .. 0.9 of the picture's middle
uniform bool plain;
uniform vec3 tintColor;

void main() {
    vec2 offset = gl_FragCoord.xy - 0.5 * resolution;
    float wedge = 6.2831853 / (4.0 + floor(extraWedges));
    float angle = atan(offset.y, offset.x) + 0.6283185 * spin * time;
    if (!plain) {
        angle = mod(angle, wedge);
        angle = min(angle, wedge - angle);
    }
    vec2 p = 0.5 * size0 + (1.0 - zoom) * length(offset) * vec2(cos(angle), sin(angle));
    vec3 picture = texture2DRect(tex0, clamp(p, vec2(0.5), size0 - 0.5)).rgb;
    gl_FragColor = vec4(clamp(picture + tintColor, 0.0, 1.0), 1.0);
}
