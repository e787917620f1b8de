/*{
    "DESCRIPTION": "effectPlayer examples/effects/isf/echo.fs data/fondo.jpg : a persistent half-size pass keeps fading echoes of a moving window onto the picture",
    "CREDIT": "Kelvra examples",
    "ISFVSN": "2",
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "decay", "TYPE": "float", "DEFAULT": 0.96, "MIN": 0.5, "MAX": 0.999},
        {"NAME": "shape", "TYPE": "long", "VALUES": [0, 1], "LABELS": ["circle", "square"], "DEFAULT": 0}
    ],
    "PASSES": [
        {"TARGET": "echoes", "PERSISTENT": true, "FLOAT": true, "WIDTH": "$WIDTH/2", "HEIGHT": "$HEIGHT/2"},
        {}
    ]
}*/
void main() {
    vec2 uv = isf_FragNormCoord;
    if (PASSINDEX == 0) {
        vec2 centre = 0.5 + 0.3 * vec2(cos(TIME), sin(1.3 * TIME));
        vec2 d = abs(uv - centre);
        float inside = shape == 0 ? step(length(uv - centre), 0.12) : step(max(d.x, d.y), 0.1);
        vec4 previous = IMG_NORM_PIXEL(echoes, uv) * decay;
        gl_FragColor = mix(previous, IMG_NORM_PIXEL(inputImage, uv), inside);
    } else {
        vec4 picture = IMG_THIS_NORM_PIXEL(inputImage);
        vec4 echo = IMG_NORM_PIXEL(echoes, uv);
        gl_FragColor = vec4(mix(picture.rgb * 0.3, echo.rgb, echo.a), 1.0);
    }
}
