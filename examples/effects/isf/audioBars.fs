/*{
    "ISFVSN": "2",
    "DESCRIPTION": "The sound's spectrum as bars, its first channel's waveform as a line",
    "INPUTS": [
        {"NAME": "waveform", "TYPE": "audio", "MAX": 512},
        {"NAME": "spectrum", "TYPE": "audioFFT", "MAX": 128},
        {"NAME": "gain", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 4.0}
    ]
}*/
void main() {
    vec2 uv = isf_FragNormCoord;
    // Bins are lowest first; the lower quarter of them carries most music.
    float level = IMG_NORM_PIXEL(spectrum, vec2(uv.x * 0.25, 0.0)).r * gain;
    vec3 bars = uv.y < level ? mix(vec3(0.1, 0.4, 0.9), vec3(0.9, 0.3, 0.2), uv.y) : vec3(0.02);
    // Samples are centred on 0.5.
    float sample = IMG_NORM_PIXEL(waveform, vec2(uv.x, 0.0)).r;
    float line = 1.0 - smoothstep(0.0, 0.01, abs(uv.y - sample));
    gl_FragColor = vec4(bars + vec3(line), 1.0);
}
