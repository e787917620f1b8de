#pragma once

#include <functional>
#include <string>
#include <vector>

#include "KelvraParameters.h"

struct ImGuiContext;

// A Dear ImGui panel over the window with a widget per parameter of a table: a slider
// for a number with a range (whole numbers for ints), a checkbox for a bool, sliders for
// vectors, a colour editor for a colour; then a restart button and the frame rate. The
// panel only reports what the user changed; the program decides what a change does.
// Drawn with ImGui's OpenGL 2 renderer in the kit's GL context, fed with the kit's pointer.
class KelvraPanel {
public:
    KelvraPanel() = default;
    // Its GL objects go with it, so it must go while the context lives.
    ~KelvraPanel();
    KelvraPanel(const KelvraPanel&) = delete;
    KelvraPanel& operator=(const KelvraPanel&) = delete;

    // Its own ImGui context and renderer; needs the GL context. False when the renderer
    // cannot start.
    bool setup(const std::string& title);

    // A parameter's new values, or "restart" with none when the button was pressed.
    using Change = std::function<void(const std::string& name, const std::vector<float>& values)>;
    // One frame of the panel, drawn over what the window holds: the pointer (window
    // pixels) and whether its first button is down, as the program saw them.
    void draw(const KelvraParameters& parameters, int pointerX, int pointerY, bool pointerDown,
              const Change& changed);

private:
    void widget(const KelvraParameter& parameter, const Change& changed);

    ImGuiContext* context_ = nullptr;
    std::string title_;
    std::vector<float> values_;
};
