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
