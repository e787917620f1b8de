#pragma once

// The two fragment programs of the water effect, each one line of GLSL with no version
// line: the GL compiles them with its default language version, which has the rectangle
// sampler built in.

// One damped wave step: new = damping * ((left + right + next row + previous row) / 2 -
// previous), per channel. "tex1" and "tex2" are never read; they are declared so that the
// effect counts three inputs (picture, bounce map, rendered picture) in this text.
extern const char* const ofxWaterSimulationText;

// The picture from "tex0" fetched at a point displaced by the red slopes of the bounce
// map in "tex1", brightened by the horizontal slope.
extern const char* const ofxWaterRenderText;

// The same render for a height field smaller than the picture: each height is read at the
// picture texel's place scaled by "fieldScale" (field size / picture size), between the
// field's texels, so it is the render above over the field stretched to the picture.
extern const char* const ofxWaterScaledRenderText;
