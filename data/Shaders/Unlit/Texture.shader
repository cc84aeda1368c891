// A picture as it is, unlit (backgrounds): texture x _Color. Drawn before
// the models and without depth, so everything else lies in front of it.
@queue 1000
@cull Off
@zwrite Off
@ztest Always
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
