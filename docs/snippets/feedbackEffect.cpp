#include "KelvraPassGraph.h"
#include "ofMain.h"

// A feedback effect: one persistent pass that reads its own newest output as "backbuffer"
// and writes the other framebuffer of its pair, one step every update. The pointer leaves
// a trail that fades.
class TrailApp : public ofBaseApp {
public:
    void setup() override {
        KelvraPass trail;
        trail.name = "trail";
        trail.text = R"(
uniform sampler2DRect backbuffer;
uniform vec2 pointer;
void main() {
    vec4 previous = texture2DRect(backbuffer, gl_TexCoord[0].st);
    float brush = step(distance(gl_FragCoord.xy, pointer), 8.0);
    gl_FragColor = vec4(max(previous.rgb * 0.97, vec3(brush)), 1.0);
}
)";
        KelvraPassInput backbuffer;
        backbuffer.uniform = "backbuffer";
        backbuffer.source = KelvraPassInput::Source::Buffer;
        backbuffer.buffer = trail.name;  // its own buffer: the pass is persistent
        trail.inputs.push_back(backbuffer);
        trail_.setPasses({trail});
        trail_.setPassUniforms([](const ofShader& program, int, float, float) {
            program.setUniform2f("pointer", static_cast<float>(ofGetMouseX()),
                                 static_cast<float>(ofGetMouseY()));
        });
        trail_.allocate(ofGetWidth(), ofGetHeight());
    }
    void update() override { trail_.update(); }
    void draw() override {
        trail_.draw(0, 0, static_cast<float>(ofGetWidth()), static_cast<float>(ofGetHeight()));
    }

private:
    KelvraPassGraph trail_;
};
