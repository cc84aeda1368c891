/*
 * Holds the scene lighting in one process-wide State that the static getters and setters read and
 * write directly. ResolveAmbient turns the mode, the intensity and the stored colours into the
 * three ambient values that shaders receive. A change shows at the next read; nothing here
 * notifies a renderer.
 */
#include "engine/render/RenderSettings.h"

#include "engine/render/Material.h"

namespace kubrin {

namespace {
struct State {
    AmbientMode mode = AmbientMode::Trilight;
    float intensity = 1.0f;
    // A sky-and-ground ambient strong enough that faces turned away from the
    // key light (a model seen from below) keep their colour and numbers;
    // the key light only adds shape: top about 1.0, sides 0.6 to 0.9,
    // bottom about 0.56.
    Color sky{0.64f, 0.67f, 0.74f, 1};
    Color equator{0.60f, 0.60f, 0.62f, 1};
    Color ground{0.57f, 0.55f, 0.54f, 1};
    Color flat{0.5f, 0.5f, 0.5f, 1};
    std::shared_ptr<Material> skybox;
    Vector3 lightDirection = Vector3(0.35f, -0.8f, 0.5f).Normalized();
    Color lightColor{0.44f, 0.42f, 0.40f, 1};
};
// Built on first use, so a call made during static initialisation elsewhere already finds the
// defaults.
State& S() {
    static State s;
    return s;
}
}  // namespace

AmbientMode RenderSettings::GetAmbientMode() { return S().mode; }
void RenderSettings::SetAmbientMode(AmbientMode mode) { S().mode = mode; }
float RenderSettings::AmbientIntensity() { return S().intensity; }
void RenderSettings::SetAmbientIntensity(float intensity) { S().intensity = intensity; }
Color RenderSettings::AmbientSkyColor() { return S().sky; }
void RenderSettings::SetAmbientSkyColor(Color c) { S().sky = c; }
Color RenderSettings::AmbientEquatorColor() { return S().equator; }
void RenderSettings::SetAmbientEquatorColor(Color c) { S().equator = c; }
Color RenderSettings::AmbientGroundColor() { return S().ground; }
void RenderSettings::SetAmbientGroundColor(Color c) { S().ground = c; }
Color RenderSettings::AmbientLight() { return S().flat; }
void RenderSettings::SetAmbientLight(Color c) { S().flat = c; }
const std::shared_ptr<Material>& RenderSettings::Skybox() { return S().skybox; }
void RenderSettings::SetSkybox(std::shared_ptr<Material> skybox) { S().skybox = std::move(skybox); }
Vector3 RenderSettings::LightDirection() { return S().lightDirection; }
// The stored direction stays at unit length. A zero vector has no direction to normalise, so it is
// ignored and the previous one stays.
void RenderSettings::SetLightDirection(Vector3 direction) {
    if (direction.SqrMagnitude() > 0) S().lightDirection = direction.Normalized();
}
Color RenderSettings::LightColor() { return S().lightColor; }
void RenderSettings::SetLightColor(Color c) { S().lightColor = c; }

void RenderSettings::ResolveAmbient(Color& sky, Color& equator, Color& ground) {
    const State& s = S();
    if (s.mode == AmbientMode::Flat) {
        sky = equator = ground = s.flat;
    } else {
        // Intensity counts in Skybox mode only: at 0.5 the default sky red of 0.64 becomes 0.32,
        // while Trilight passes 0.64 through. Flat uses its single colour unscaled.
        const float k = s.mode == AmbientMode::Skybox ? s.intensity : 1.0f;
        sky = s.sky * k;
        equator = s.equator * k;
        ground = s.ground * k;
    }
}

// Replaces the whole state, which also drops the reference to the skybox material.
void RenderSettings::Reset() { S() = State(); }

}  // namespace kubrin
