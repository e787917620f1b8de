// Shared by the glslViewer examples.
float ring(vec2 st, vec2 centre, float radius) {
    return smoothstep(0.01, 0.0, abs(length(st - centre) - radius));
}
