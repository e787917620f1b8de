/*
 * Copies a framebuffer's colour into the caller's vector, then turns the rows over in place.
 */
#include "ofWindowPixels.h"

#include <algorithm>

#include "ofRenderTarget.h"

void kitDetail::readWindowPixels(GLuint framebuffer, int width, int height,
                                 std::vector<unsigned char>& rgba) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    rgba.resize(rowBytes * static_cast<size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    if (framebuffer == 0) glReadBuffer(GL_BACK);
    // Rows come without padding, as rowBytes assumes; the GL's default of 4 is put back below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, kitDetail::getCurrentTarget().framebuffer);
    // The GL counts rows from the bottom; a window's pixels are read from the top.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        // With height 3, rows 0 and 2 change places and row 1 stays.
        std::swap_ranges(rgba.begin() + top * rowBytes, rgba.begin() + (top + 1) * rowBytes,
                         rgba.begin() + bottom * rowBytes);
    }
}
