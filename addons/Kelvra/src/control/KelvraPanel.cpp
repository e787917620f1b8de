#include "KelvraPanel.h"

#include <imgui.h>
#include <imgui_impl_opengl2.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "ofMain.h"

namespace {

// Where the panel sits: below the demo's help line, at a fixed place and width, so that
// it never moves under the pointer.
constexpr float kPanelX = 10, kPanelY = 30, kPanelWidth = 300;
// ImGui animates by the time it is told; a fixed step keeps the panel the same every run.
constexpr float kFrameSeconds = 1.f / 60.f;
// A whole number without a range gets a slider from 0 to this.
constexpr int kLargestUnrangedWhole = 100;

// "color", "Colour", "tintColor", "bgColour": a vector named so holds a colour.
bool namesAColour(const std::string& name) {
    const auto has = [&name](const char* word) {
        const std::string part(word);
        return std::search(name.begin(), name.end(), part.begin(), part.end(),
                           [](char a, char b) { return std::tolower(a) == b; }) != name.end();
    };
    return has("color") || has("colour");
}

}  // namespace

KelvraPanel::~KelvraPanel() {
    if (context_ == nullptr) return;
    ImGui::SetCurrentContext(context_);
    ImGui_ImplOpenGL2_Shutdown();
    ImGui::DestroyContext(context_);
}

bool KelvraPanel::setup(const std::string& title) {
    title_ = title;
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // No files of its own beside the program.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    return ImGui_ImplOpenGL2_Init();
}

void KelvraPanel::widget(const KelvraParameter& parameter) {
    // Told apart by their names, shown by their labels where they have them.
    ImGui::PushID(parameter.name.c_str());
    if (learn_) learnButton(parameter);
    valueWidget(parameter,
                parameter.label.empty() ? parameter.name.c_str() : parameter.label.c_str());
    ImGui::PopID();
}

void KelvraPanel::valueWidget(const KelvraParameter& parameter, const char* name) {
    const bool whole =
        parameter.type == KelvraParameterType::Int || parameter.type == KelvraParameterType::Long;
    const float low = parameter.hasRange ? parameter.minimum[0] : 0.f;
    const float high = parameter.hasRange ? parameter.maximum[0]
                       : whole            ? static_cast<float>(kLargestUnrangedWhole)
                                          : 1.f;
    float value[4] = {parameter.value[0], parameter.value[1], parameter.value[2],
                      parameter.value[3]};
    const bool colour = namesAColour(parameter.name);
    bool moved = false;
    switch (parameter.type) {
        case KelvraParameterType::Bool: {
            bool on = value[0] != 0.f;
            moved = ImGui::Checkbox(name, &on);
            value[0] = on ? 1.f : 0.f;
            break;
        }
        case KelvraParameterType::Event:
            moved = ImGui::Button(name);
            value[0] = 1.f;
            break;
        case KelvraParameterType::Long:
            if (!parameter.values.empty()) {
                moved = choice(parameter, name, value[0]);
                break;
            }
            [[fallthrough]];
        case KelvraParameterType::Int: {
            int number = static_cast<int>(value[0]);
            moved = ImGui::SliderInt(name, &number, static_cast<int>(low), static_cast<int>(high));
            value[0] = static_cast<float>(number);
            break;
        }
        case KelvraParameterType::Float:
            moved = ImGui::SliderFloat(name, value, low, high);
            break;
        case KelvraParameterType::Vec2:
        case KelvraParameterType::Point2D:
            moved = ImGui::SliderFloat2(name, value, low, high);
            break;
        case KelvraParameterType::Vec3:
            moved = colour ? ImGui::ColorEdit3(name, value)
                           : ImGui::SliderFloat3(name, value, low, high);
            break;
        case KelvraParameterType::Vec4:
            moved = colour ? ImGui::ColorEdit4(name, value)
                           : ImGui::SliderFloat4(name, value, low, high);
            break;
        case KelvraParameterType::Color:
            moved = ImGui::ColorEdit4(name, value);
            break;
        default:
            // Matrices have no widget.
            return;
    }
    if (!moved) return;
    const int count = parameter.type == KelvraParameterType::Int ? 1 : parameter.componentCount;
    values_.assign(value, value + (count < 4 ? count : 4));
    changedName_ = parameter.name;
}

// A long's choices by their labels (or numbers where it has none); true when one was picked.
bool KelvraPanel::choice(const KelvraParameter& parameter, const char* name, float& value) {
    char number[16];
    const auto label = [&parameter, &number](size_t i) {
        if (i < parameter.labels.size() && !parameter.labels[i].empty())
            return parameter.labels[i].c_str();
        std::snprintf(number, sizeof number, "%d", parameter.values[i]);
        return static_cast<const char*>(number);
    };
    size_t current = 0;
    while (current + 1 < parameter.values.size() &&
           parameter.values[current] != static_cast<int>(value)) {
        ++current;
    }
    bool picked = false;
    if (ImGui::BeginCombo(name, label(current))) {
        for (size_t i = 0; i < parameter.values.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(label(i), i == current)) {
                value = static_cast<float>(parameter.values[i]);
                picked = true;
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return picked;
}

// Matrices have no widget, so nothing to learn for either.
void KelvraPanel::learnButton(const KelvraParameter& parameter) {
    if (parameter.type == KelvraParameterType::Mat2 ||
        parameter.type == KelvraParameterType::Mat3 || parameter.type == KelvraParameterType::Mat4)
        return;
    if (ImGui::SmallButton(learning_ == parameter.name ? "turn a knob" : "learn"))
        learnAsked_ = parameter.name;
    ImGui::SameLine();
}

void KelvraPanel::press(const std::string& label) {
    if (!ImGui::Button(label.c_str())) return;
    values_.clear();
    changedName_ = label;
}

void KelvraPanel::draw(const KelvraParameters& parameters, int pointerX, int pointerY,
                       bool pointerDown, const Change& changed) {
    if (context_ == nullptr) return;
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(ofGetWidth()), static_cast<float>(ofGetHeight()));
    io.DeltaTime = kFrameSeconds;
    io.MousePos = ImVec2(static_cast<float>(pointerX), static_cast<float>(pointerY));
    io.MouseDown[0] = pointerDown;
    ImGui_ImplOpenGL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(kPanelX, kPanelY), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(kPanelWidth, 0), ImGuiCond_Always);
    ImGui::Begin(title_.c_str(), nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);
    if (onlyShown_) {
        for (const std::string& name : shownNames_) {
            if (const KelvraParameter* parameter = parameters.find(name)) widget(*parameter);
        }
    } else {
        for (const KelvraParameter& parameter : parameters.entries()) widget(parameter);
    }
    for (const std::string& label : buttons_) press(label);
    press("restart");
    ImGui::Text("%.0f frames a second", static_cast<double>(ofGetFrameRate()));
    for (const std::string& line : messages_) ImGui::TextWrapped("%s", line.c_str());
    ImGui::End();
    wantsPointer_ = io.WantCaptureMouse;
    ImGui::Render();
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    // Told once the frame is drawn, since the answer may change what the panel shows (a
    // button's label, the parameters, the messages) while it was being walked.
    if (!learnAsked_.empty()) {
        learn_(learnAsked_);
        learnAsked_.clear();
    }
    if (changedName_.empty()) return;
    changed(changedName_, values_);
    changedName_.clear();
}
