#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "KelvraObject.h"
#include "KelvraParameters.h"
#include "ofPictureFit.h"
#include "ofxWaterResolution.h"

// A water surface over a picture. Whatever is drawn between begin() and end() disturbs
// the current height field; each update() advances the ripples one step, keeps the new
// field (the bounce map) in input 1 and renders the picture, refracted and shaded by it,
// into input 2, which draw() shows. Input 0 holds the picture. No step copies a field:
// the current, the previous and the new one rotate over input 1 and the pair's two
// framebuffers, so that from the second step on the current field is input 1 itself,
// and painting after a step shows in the bounce map until the next one. The simulation and
// the render are two passes of a pass graph, lent these framebuffers and the programs.
class ofxWater : public KelvraObject {
public:
    ofxWater();
    ~ofxWater() override;

    // Loads the picture and sizes the effect and all its framebuffers to it. A picture
    // that cannot be loaded leaves the effect 0 x 0. A picture with transparent parts goes
    // in composited over black, once, as a viewer shows it (this and the next call).
    ofxWater& loadBackground(std::string path);
    // Sizes the effect and every framebuffer, the inputs included, to a picture already
    // loaded, starts the water flat and puts the picture into input 0 over opaque black.
    // Unlike a second load by path it can follow a picture whose size changes, such as
    // one fitted to a window that was resized.
    ofxWater& loadBackground(const ofImage& picture);
    // Sizes the effect to the layout's place (layout.width x layout.height), starts the
    // water flat and puts the texture's part that shows (the layout's source rectangle,
    // scaled to fill the place) into input 0, as a fitted picture is. For moving pictures,
    // with updatePicture for every new frame.
    ofxWater& loadBackground(const ofTexture& picture, const ofPictureLayout& layout);
    // Puts a new picture into input 0 in the same way, leaving the water as it is.
    void updatePicture(const ofTexture& picture, const ofPictureLayout& layout);

    // Paint into the current height field. The effect object's begin(n)/end(n), which
    // paint into input n, stay reachable beside them.
    void begin();
    void end();
    using KelvraObject::end;
    // Painting into input 0 this way, or setting its texture, leaves the picture's opacity
    // unknown, so draw() blends as for any picture.
    void begin(int n) override;
    void setTexture(ofTexture& texture, int n) override;
    void update() override;
    // Sizes the effect (each loadBackground does, to its picture); the water starts flat
    // and steps from the start again.
    void allocate(int width, int height) override;
    using KelvraObject::allocate;
    // The framebuffer holding the current height field, which begin() paints into and the
    // next step reads as current, and the one holding the field before it. Which of input
    // 1 and the pair's framebuffers they are changes with the steps.
    ofFbo& getCurrentField();
    ofFbo& getPreviousField();
    // -1 for w or h stands for the effect's own width or height. Over a picture loaded
    // opaque (every pixel's alpha 255, drawn in an opaque colour, as every JPEG is) and in
    // an opaque colour, the rendered picture is drawn without blending, which would change
    // no value there; the caller's blending is back on afterwards.
    void draw(int x, int y, float w = -1, float h = -1);
    // Off by default. When on, update() leaves input 2 and the output as they were, and
    // draw() renders the picture under the field as it is then: drawn in opaque white at
    // the effect's own size over an opaque picture, straight into the target drawn into,
    // which gets the values drawing input 2 would give; otherwise into input 2 first, which
    // it then draws. For a caller that shows the water only through draw(), such as a
    // window: it saves writing and reading the float render every frame.
    void setRenderOnDraw(bool onDraw);
    bool rendersOnDraw() const;
    // Whether the picture in input 0 was loaded opaque, decided when it was loaded. A
    // moving picture, or one drawn into input 0 from outside, counts as not opaque.
    bool isPictureOpaque() const;

    // Whether the water has its picture and every framebuffer it draws with. Without them
    // it shows nothing: the picture did not load (the kit has logged why), or the GL
    // could not hold the framebuffers.
    bool isReady() const;

    // A disc of the given height (0 to 1, painted as the nearest of the 256 greys an 8-bit
    // colour holds) into the current height field, centred at (x, y) in the field's pixels.
    void drop(float x, float y, float radius, float strength);

    // The water's knobs live in its parameter table (below), which panels, OSC and replays
    // write; these calls write it too, each value clamped into its parameter's range.
    //
    // The brush the demo paints under the pointer: its radius in pixels and its grey
    // (0 to 255). By default a disc 10 pixels across in grey 125, about 0.49 high: the
    // demo's brush has always been that grey (its noise rule, 0.5 * 255 * 5 = 637.5 kept
    // modulo 256, gives 125 at every frame).
    void setBrush(float radius, int grey);
    float getBrushRadius() const;
    int getBrushGrey() const;
    // Paints the brush at (x, y) in the field's pixels. Before a picture is loaded the
    // disc goes wherever drawing goes, as the demo's brush always has.
    void brush(float x, float y);
    void setDamping(float newDamping);
    // Rain: drops of the brush's size and grey at places drawn from a generator seeded
    // with `seed`, `dropsPerUpdate` of them per update on average (0.25: one every fourth
    // update), so the same seed and rate rain the same way every run. Rate 0, the default,
    // is no rain. Setting the rain restarts its generator; a rate set through the table
    // keeps it running.
    void setRain(float dropsPerUpdate, uint32_t seed);
    float getRainRate() const;
    // While paused, update() neither rains nor steps the water; it still renders, so a
    // picture that changes keeps showing through the still surface.
    void pause(bool paused = true);
    bool isPaused() const;
    // The water flat again, as right after loading the picture; the rain starts over.
    void restart();

    // brushRadius (float, 0 to 64), brushGrey (int, 0 to 255), damping (float, 0 to 1),
    // rainRate (float, drops per update, 0 to 16) and paused (bool). update() takes the
    // values written since the last one; `damping` follows the table's damping from then.
    KelvraParameters& parameters() { return parameters_; }
    const KelvraParameters& parameters() const { return parameters_; }

    ofShader renderProgram;
    float damping = 0.995f;
    // The height field's size against the picture's, taken by the next loadBackground().
    // At any other than the picture's own size the pair and input 1 have the field's size,
    // begin() scales painting (drop() and brush() too) so that it stays addressed like the picture,
    // and the render reads the field at the picture's size with linear filtering.
    ofxWaterResolution resolution;
    // The height field's size (the pair's and input 1's); 0 before a picture is loaded.
    int getFieldWidth() const;
    int getFieldHeight() const;
    // Whether the field is smaller than the picture.
    bool isFieldReduced() const;
    // The passes of update(), in the order it runs them.
    enum class Pass { simulation, render };
    // Unset by default. When set, update() calls it right before (finished false) and right
    // after (finished true) each pass, so that a profiler can time the passes one by one;
    // draw() does too for the render it runs when rendering on draw.
    std::function<void(Pass pass, bool finished)> passObserver;

    // The render for a field smaller than the picture, built when one is first loaded.
    ofShader scaledRenderProgram;

private:
    void setUpPasses();
    void lendPasses();
    void runPass(int pass);
    void rain();
    void sizeField();
    bool drawsRenderUnchanged(float drawnWidth, float drawnHeight) const;
    ofFbo& fieldFramebuffer(int place);
    int sparePlace() const;
    void startRoles();
    void step();
    void keepBounceMapApart();
    float knob(const char* name) const;
    void setKnob(const char* name, float value);

    KelvraParameters parameters_;
    // The simulation and the render, each lent its framebuffer and program.
    KelvraPassGraph graph_;
    // The table's change count that damping was last taken at.
    uint64_t appliedChanges_ = 0;
    uint32_t rainSeed_ = 0;
    // Drops owed to the rain: the rate added each update, a whole drop taken at a time.
    float rainOwed_ = 0.f;
    std::mt19937 rainPlaces_{rainSeed_};
    bool pictureOpaque_ = false;
    bool rendersOnDraw_ = false;
    // Where the current and the previous field are (0: input 1, 1 and 2: the pair's
    // framebuffers), and whether the water has stepped since it started.
    int currentPlace_ = 1;
    int previousPlace_ = 2;
    bool stepped_ = false;
};
