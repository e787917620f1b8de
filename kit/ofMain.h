#pragma once

// Everything an application or an addon uses from the kit.
#include "gl/ofFbo.h"
#include "gl/ofGL.h"
#include "gl/ofRenderTarget.h"
#include "gl/ofShader.h"
#include "gl/ofTexture.h"
#include "graphics/ofBitmapFont.h"
#include "graphics/ofGraphics.h"
#include "graphics/ofImage.h"
#include "utils/ofColor.h"
#include "utils/ofDataPath.h"
#include "utils/ofLog.h"
#include "utils/ofNoise.h"
#include "utils/ofRectangle.h"
#include "utils/ofToString.h"
