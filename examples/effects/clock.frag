


uniform float time;
uniform vec2 mouse;
uniform vec2 resolution;

float box(vec2 q, vec4 rect) {
    float trim = min(rect.z, rect.w) * 0.5;
    float dx = min(q.x - rect.x, rect.x + rect.z - q.x);
    float dy = min(q.y - rect.y, rect.y + rect.w - q.y);
    return (dx > 0.0 && dy > 0.0 && dx + dy > trim) ? 1.0 : 0.0;
}

float digit(vec2 p, vec4 cell, float v) {
    float d = (v - mod(v, 1.0)) / 10.0;
    d = mod(d, 1.0);
    vec2 q = vec2((p.x - cell.x) / cell.z, (p.y - cell.y) / cell.w);
    float middleLow = 6.0 * d;
    float middleHigh = 20.0 * (d - 0.7);
    float bottomBump = 40.0 * (d - 0.8);
    float lowerRight = 4.0 * d - 0.8;
    float upperRight = d - 0.55;
    float c = 0.0;
    c += box(q, vec4(0.05, 0.9, 0.9, 0.1)) * float(cos((0.85 * d + 0.1) * 30.0) - sin(d) < 0.0);
    c += box(q, vec4(0.05, 0.45, 0.9, 0.1)) *
         float(min(middleLow * middleLow, middleHigh * middleHigh) >= 1.0);
    c += box(q, vec4(0.05, 0.0, 0.9, 0.1)) *
         float(max(cos(18.6 * pow(d, 0.75)), 1.0 - bottomBump * bottomBump) > 0.0);
    c += box(q, vec4(0.0, 0.08, 0.1, 0.39)) * float(cos(30.0 * d) * abs(d - 0.4) > 0.1);
    c += box(q, vec4(0.9, 0.08, 0.1, 0.39)) * float(lowerRight * lowerRight > 0.1);
    c += box(q, vec4(0.0, 0.52, 0.1, 0.39)) *
         float(sin((d - 0.05) * 10.5) - 12.0 * sin(pow(d, 10.0)) <= 0.0);
    c += box(q, vec4(0.9, 0.52, 0.1, 0.39)) * float(upperRight * upperRight > 0.02);
    return c;
}

void main() {
    vec2 p = gl_FragCoord.xy / resolution;
    p.y = 1.0 - p.y;
    float c = 0.0;
    if (time >= 100.0) c += digit(p, vec4(0.2, 0.5, 0.09, 0.1), time / 100.0);
    if (time >= 10.0) c += digit(p, vec4(0.3, 0.5, 0.09, 0.1), time / 10.0);
    c += digit(p, vec4(0.4, 0.5, 0.09, 0.1), time);
    c += box(p, vec4(0.5, 0.5, 0.01, 0.01));
    c += digit(p, vec4(0.52, 0.5, 0.09, 0.1), time * 10.0);
    float pulse = abs(sin(time * 0.5)) + 0.5;
    gl_FragColor = vec4(0.0, 0.5 * c, c, 1.0) * pulse;
}
