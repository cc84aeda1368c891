#pragma once
// Scene lighting: ambient light (flat, three-colour or from the sky), the
// skybox material, and the main directional light.
#include <memory>

#include "engine/math/Math.h"

namespace kubrin {

class Material;

enum class AmbientMode { Skybox = 0, Trilight = 1, Flat = 3 };

class RenderSettings {
public:
    static AmbientMode GetAmbientMode();
    static void SetAmbientMode(AmbientMode mode);
    static float AmbientIntensity();
    static void SetAmbientIntensity(float intensity);
    static Color AmbientSkyColor();
    static void SetAmbientSkyColor(Color c);
    static Color AmbientEquatorColor();
    static void SetAmbientEquatorColor(Color c);
    static Color AmbientGroundColor();
    static void SetAmbientGroundColor(Color c);
    static Color AmbientLight();   // the flat colour
    static void SetAmbientLight(Color c);
    static const std::shared_ptr<Material>& Skybox();
    static void SetSkybox(std::shared_ptr<Material> skybox);

    // Main light: the world direction the light travels in, and its colour.
    static Vector3 LightDirection();
    static void SetLightDirection(Vector3 direction);
    static Color LightColor();
    static void SetLightColor(Color c);

    // What shaders receive as sky / equator / ground ambient for the mode.
    static void ResolveAmbient(Color& sky, Color& equator, Color& ground);

    static void Reset();   // defaults (tests)
};

}  // namespace kubrin
