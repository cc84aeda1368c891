// Soft light for voxel faces: three-colour ambient by the normal's height
// plus a wrapped directional term, so each of a cube's faces gets its own
// brightness and the edges between them read.
vec3 VoxelAmbient(vec3 n) {
    float up = clamp(n.y, -1.0, 1.0);
    return up >= 0.0 ? mix(kubrin_AmbientEquator.rgb, kubrin_AmbientSky.rgb, up)
                     : mix(kubrin_AmbientEquator.rgb, kubrin_AmbientGround.rgb, -up);
}

vec3 VoxelLight(vec3 n) {
    float ndl = dot(n, kubrin_LightDir.xyz);
    // Wrapped diffuse: faces turned a little away still get some light.
    float wrapped = clamp((ndl + 0.25) / 1.25, 0.0, 1.0);
    return VoxelAmbient(n) + kubrin_LightColor.rgb * wrapped;
}

float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

// Contrast ratio of two display colours by relative luminance (sRGB taken as
// a 2.2 power curve), 1 to 21.
float Contrast(vec3 a, vec3 b) {
    vec3 w = vec3(0.2126, 0.7152, 0.0722);
    float la = dot(pow(max(a, vec3(0.0)), vec3(2.2)), w);
    float lb = dot(pow(max(b, vec3(0.0)), vec3(2.2)), w);
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05);
}
