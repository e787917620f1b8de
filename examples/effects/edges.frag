// The edges of the first picture: the length of the Sobel gradient of its brightness,
// white on black.
//   effectPlayer examples/effects/edges.frag data/fondo.jpg
uniform sampler2DRect tex0;

float brightness(vec2 p) {
    return dot(texture2DRect(tex0, p).rgb, vec3(0.299, 0.587, 0.114));
}

void main() {
    vec2 p = gl_FragCoord.xy;
    float topLeft = brightness(p + vec2(-1.0, -1.0));
    float top = brightness(p + vec2(0.0, -1.0));
    float topRight = brightness(p + vec2(1.0, -1.0));
    float left = brightness(p + vec2(-1.0, 0.0));
    float right = brightness(p + vec2(1.0, 0.0));
    float bottomLeft = brightness(p + vec2(-1.0, 1.0));
    float bottom = brightness(p + vec2(0.0, 1.0));
    float bottomRight = brightness(p + vec2(1.0, 1.0));
    float gx = topRight + 2.0 * right + bottomRight - topLeft - 2.0 * left - bottomLeft;
    float gy = bottomLeft + 2.0 * bottom + bottomRight - topLeft - 2.0 * top - topRight;
    gl_FragColor = vec4(vec3(length(vec2(gx, gy))), 1.0);
}
