#include "KelvraObject.h"
#include "KelvraPassGraph.h"
#include "ofMain.h"

// A picture through an effect, then through a blur that reads the effect's output by
// reference: nothing is copied between them, whichever framebuffer holds the newest
// output when the blur runs is the one it reads.
class ChainApp : public ofBaseApp {
public:
    void setup() override {
        picture_.loadImage("fondo.jpg");
        const int w = static_cast<int>(picture_.getWidth());
        const int h = static_cast<int>(picture_.getHeight());
        colours_.allocate(w, h);
        colours_.setCode(R"(
uniform sampler2DRect tex0;
uniform float time;
void main() {
    vec4 c = texture2DRect(tex0, gl_TexCoord[0].st);
    gl_FragColor = vec4(mix(c.rgb, c.gbr, 0.5 + 0.5 * sin(time)), 1.0);
}
)");
        colours_.setTexture(picture_.getTextureReference(), 0);

        KelvraPass blur;
        blur.name = "blur";
        blur.text = R"(
uniform sampler2DRect source;
void main() {
    vec2 p = gl_TexCoord[0].st;
    gl_FragColor = (texture2DRect(source, p - vec2(2.0, 0.0)) + texture2DRect(source, p) +
                    texture2DRect(source, p + vec2(2.0, 0.0))) / 3.0;
}
)";
        KelvraPassInput source;
        source.uniform = "source";
        source.source = KelvraPassInput::Source::Effect;
        source.effect = &colours_;
        blur.inputs.push_back(source);
        chain_.setPasses({blur});
        chain_.allocate(w, h);
    }
    void update() override {
        colours_.update();
        chain_.update();
    }
    void draw() override {
        const ofTexture& output = chain_.getOutputTexture();
        chain_.draw(0, 0, output.getWidth(), output.getHeight());
    }

private:
    ofImage picture_;
    KelvraObject colours_;
    KelvraPassGraph chain_;
};
