#include "KelvraPanel.h"

#include <imgui.h>
#include <imgui_impl_opengl2.h>

#include "ofMain.h"

namespace {

// Where the panel sits: below the demo's help line, at a fixed place and width, so that
// it never moves under the pointer.
constexpr float kPanelX = 10, kPanelY = 30, kPanelWidth = 300;
// ImGui animates by the time it is told; a fixed step keeps the panel the same every run.
constexpr float kFrameSeconds = 1.f / 60.f;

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

void KelvraPanel::widget(const KelvraParameter& parameter, const Change& changed) {
    const char* name = parameter.name.c_str();
    const float low = parameter.hasRange ? parameter.minimum[0] : 0.f;
    const float high = parameter.hasRange ? parameter.maximum[0] : 1.f;
    float value[4] = {parameter.value[0], parameter.value[1], parameter.value[2],
                      parameter.value[3]};
    bool moved = false;
    switch (parameter.type) {
        case KelvraParameterType::Bool:
        case KelvraParameterType::Event: {
            bool on = value[0] != 0.f;
            moved = ImGui::Checkbox(name, &on);
            value[0] = on ? 1.f : 0.f;
            break;
        }
        case KelvraParameterType::Int:
        case KelvraParameterType::Long: {
            int whole = static_cast<int>(value[0]);
            moved = ImGui::SliderInt(name, &whole, static_cast<int>(low), static_cast<int>(high));
            value[0] = static_cast<float>(whole);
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
            moved = ImGui::SliderFloat3(name, value, low, high);
            break;
        case KelvraParameterType::Vec4:
            moved = ImGui::SliderFloat4(name, value, low, high);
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
    changed(parameter.name, values_);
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
    for (const KelvraParameter& parameter : parameters.entries()) widget(parameter, changed);
    if (ImGui::Button("restart")) {
        values_.clear();
        changed("restart", values_);
    }
    ImGui::Text("%.0f frames a second", static_cast<double>(ofGetFrameRate()));
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
}
