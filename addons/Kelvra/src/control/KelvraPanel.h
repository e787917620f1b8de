#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "KelvraParameters.h"

struct ImGuiContext;

// A Dear ImGui panel over the window with a widget per parameter of a table: a slider
// for a number with a range (whole numbers for ints; 0 to 1, or 0 to 100 for whole
// numbers, without one), a checkbox for a bool, a button for an event, a list for a long
// with choices, sliders for vectors, a colour editor for a colour and for a vec3 or vec4
// whose name says colour; then the program's buttons, a restart button, the frame rate and
// the program's messages. The panel only reports what the user changed; the program decides
// what a change does. Drawn with ImGui's OpenGL 2 renderer in the kit's GL context, fed
// with the kit's pointer.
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

    // Only these parameters of the table get widgets, in this order (every one, in the
    // table's order, until this is called).
    void showOnly(std::vector<std::string> names) {
        shownNames_ = std::move(names);
        onlyShown_ = true;
    }
    // Buttons shown above restart, each press reported by its label.
    void setButtons(std::vector<std::string> labels) { buttons_ = std::move(labels); }
    // Lines shown under the frame rate, wrapped to the panel's width.
    void setMessages(std::vector<std::string> lines) { messages_ = std::move(lines); }
    // A learn button before each parameter's widget from here on: its press is told to
    // `learn` once the frame is drawn, and the parameter named by setLearning() shows that
    // it waits for a control ("" for none).
    void showLearnButtons(std::function<void(const std::string& name)> learn) {
        learn_ = std::move(learn);
    }
    void setLearning(std::string name) { learning_ = std::move(name); }
    // Whether the pointer was over the panel, or dragging one of its widgets, in the last
    // draw: what it does then is the panel's, not the program's.
    bool wantsPointer() const { return wantsPointer_; }

    // A parameter's new values, or "restart" (or a button's label) with none when that
    // button was pressed; told once the frame is drawn, so the answer may change what the
    // panel shows.
    using Change = std::function<void(const std::string& name, const std::vector<float>& values)>;
    // One frame of the panel, drawn over what the window holds: the pointer (window
    // pixels) and whether its first button is down, as the program saw them.
    void draw(const KelvraParameters& parameters, int pointerX, int pointerY, bool pointerDown,
              const Change& changed);

private:
    void widget(const KelvraParameter& parameter);
    void valueWidget(const KelvraParameter& parameter, const char* name);
    bool choice(const KelvraParameter& parameter, const char* name, float& value);
    void press(const std::string& label);
    void learnButton(const KelvraParameter& parameter);

    ImGuiContext* context_ = nullptr;
    std::string title_;
    // The change of this frame (ImGui moves one widget at a time): its name and values.
    std::string changedName_;
    std::vector<float> values_;
    std::vector<std::string> shownNames_;
    bool onlyShown_ = false;
    std::vector<std::string> buttons_;
    std::vector<std::string> messages_;
    bool wantsPointer_ = false;
    std::function<void(const std::string& name)> learn_;
    std::string learning_;
    // The parameter whose learn button was pressed this frame.
    std::string learnAsked_;
};
