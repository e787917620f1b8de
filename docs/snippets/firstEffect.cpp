#include "KelvraObject.h"
#include "ofMain.h"

// A picture whose colours turn with time: one input (tex0), no feedback.
class TurningColoursApp : public ofBaseApp {
public:
    void setup() override {
        picture_.loadImage("fondo.jpg");
        // The size first: setCode makes the inputs, and they take the effect's size.
        effect_.allocate(static_cast<int>(picture_.getWidth()),
                         static_cast<int>(picture_.getHeight()));
        effect_.setCode(R"(
uniform sampler2DRect tex0;
uniform float time;
void main() {
    vec4 c = texture2DRect(tex0, gl_TexCoord[0].st);
    gl_FragColor = vec4(mix(c.rgb, c.gbr, 0.5 + 0.5 * sin(time)), 1.0);
}
)");
        effect_.setTexture(picture_.getTextureReference(), 0);
    }
    void update() override { effect_.update(); }
    void draw() override { effect_.draw(0, 0); }

private:
    ofImage picture_;
    KelvraObject effect_;
};
