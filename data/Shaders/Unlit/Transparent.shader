// A picture with straight alpha, unlit, over everything (markers): texture x
// _Color, drawn after the opaque models and never hidden by them.
@queue 3000
@cull Off
@zwrite Off
@ztest Always
@blend SrcAlpha OneMinusSrcAlpha
@default _Color 1 1 1 1
@vertex
out vec2 v_UV;
void main() {
    gl_Position = kubrin_MatrixVP * (kubrin_ObjectToWorld * vec4(in_Position, 1.0));
    v_UV = in_UV0;
}
@fragment
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 v_UV;
void main() {
    out_Color = texture(_MainTex, v_UV) * _Color;
}
