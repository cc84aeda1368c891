// Every face in its palette colour (the first UV into _MainTex), softly lit.
//   _VoxelSize  side of one cube in the mesh's own units, for the cube edges
//               (a crease and a soft bevel); 0 draws no edges, for meshes
//               whose cube size is not known
@queue 2000
@cull Back
@zwrite On
@default _Color 1 1 1 1
@default _VoxelSize 0
@vertex
out vec2 v_UV;
out vec3 v_Normal;
out vec3 v_Position;              // object space
flat out vec3 v_Corner;           // object space, a corner of this face
flat out vec3 v_ObjectNormal;
void main() {
    gl_Position = kubrin_MatrixVP * (kubrin_ObjectToWorld * vec4(in_Position, 1.0));
    v_Normal = normalize(kubrin_NormalMatrix * in_Normal);
    v_UV = in_UV0;
    v_Position = in_Position;
    v_Corner = in_Position;
    v_ObjectNormal = in_Normal;
}
@fragment
@include Common/Lighting.glsl
@include Common/VoxelEdges.glsl
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _VoxelSize;
in vec2 v_UV;
in vec3 v_Normal;
in vec3 v_Position;
flat in vec3 v_Corner;
flat in vec3 v_ObjectNormal;
void main() {
    vec3 base = texture(_MainTex, v_UV).rgb * _Color.rgb;
    float shade = 0.0;
    if (_VoxelSize > 0.0) shade = VoxelEdgeShade(VoxelFaceEdge(v_Position, v_Corner, v_ObjectNormal, _VoxelSize), 0.24, 0.10);
    out_Color = vec4(base * VoxelLight(normalize(v_Normal)) * (1.0 - shade), 1.0);
}
