// Every face in its palette colour (the first UV into _MainTex), softly lit.
@queue 2000
@cull Back
@zwrite On
@default _Color 1 1 1 1
@vertex
out vec2 v_UV;
out vec3 v_Normal;
void main() {
    gl_Position = kubrin_MatrixVP * (kubrin_ObjectToWorld * vec4(in_Position, 1.0));
    v_Normal = normalize(kubrin_NormalMatrix * in_Normal);
    v_UV = in_UV0;
}
@fragment
@include Common/Lighting.glsl
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 v_UV;
in vec3 v_Normal;
void main() {
    vec3 base = texture(_MainTex, v_UV).rgb * _Color.rgb;
    out_Color = vec4(base * VoxelLight(normalize(v_Normal)), 1.0);
}
