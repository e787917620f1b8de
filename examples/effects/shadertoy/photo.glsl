// effectPlayer examples/effects/shadertoy/photo.glsl data/fondo.jpg
// The picture in iChannel0, its colours rolling from left to right.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec3 c = texture(iChannel0, uv).rgb;
    float t = 0.5 + 0.5 * sin(iTime + 6.2832 * uv.x);
    fragColor = vec4(mix(c, c.gbr, t), 1.0);
}
