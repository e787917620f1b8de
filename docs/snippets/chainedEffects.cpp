#include "KelvraObject.h"
#include "KelvraPassGraph.h"
#include "ofMain.h"

// A picture through an effect, then through a blur that reads the effect's output by
// reference: nothing is copied between them, whichever framebuffer holds the newest
// output when the blur runs is the one it reads.
class ChainApp : public ofBaseApp {
public:
    void setup() override {
        picture.loadImage("fondo.jpg");
        const int w = static_cast<int>(picture.getWidth());
        const int h = static_cast<int>(picture.getHeight());
        colours.allocate(w, h);
        colours.setCode(R"(
uniform sampler2DRect tex0;
uniform float time;
void main() {
    vec4 c = texture2DRect(tex0, gl_TexCoord[0].st);
    gl_FragColor = vec4(mix(c.rgb, c.gbr, 0.5 + 0.5 * sin(time)), 1.0);
}
)");
        colours.setTexture(picture.getTextureReference(), 0);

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
        source.effect = &colours;
        blur.inputs.push_back(source);
        chain.setPasses({blur});
        chain.allocate(w, h);
    }
    void update() override {
        colours.update();
        chain.update();
    }
    void draw() override {
        const ofTexture& output = chain.getOutputTexture();
        chain.draw(0, 0, output.getWidth(), output.getHeight());
    }

private:
    ofImage picture;
    KelvraObject colours;
    KelvraPassGraph chain;
};
