// effectPlayer examples/effects/shadertoy/plasma.glsl
// A Shadertoy plasma; hold a button and move to shift its centre.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = (fragCoord - 0.5 * iResolution.xy) / iResolution.y;
    vec2 centre = iMouse.z > 0.0 ? (iMouse.xy - 0.5 * iResolution.xy) / iResolution.y : vec2(0.0);
    float d = length(uv - centre);
    float v = sin(10.0 * uv.x + iTime) + sin(10.0 * d - 2.0 * iTime) + sin(8.0 * uv.y + iTime * 0.7);
    fragColor = vec4(0.5 + 0.5 * cos(v + vec3(0.0, 2.0, 4.0)), 1.0);
}
