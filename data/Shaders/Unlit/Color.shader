// One colour with straight alpha, unlit, drawn over the opaque models
// (markers and trails). _Color's alpha gives the see-through.
@queue 3000
@cull Off
@zwrite Off
@blend SrcAlpha OneMinusSrcAlpha
@default _Color 1 1 1 1
@vertex
void main() {
    gl_Position = kubrin_MatrixVP * (kubrin_ObjectToWorld * vec4(in_Position, 1.0));
}
@fragment
uniform vec4 _Color;
void main() {
    out_Color = _Color;
}
