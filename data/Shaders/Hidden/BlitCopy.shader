// Copies a texture over the whole target.
@queue 2000
@cull Off
@zwrite Off
@ztest Always
@vertex
out vec2 v_UV;
void main() {
    gl_Position = vec4(in_Position.xy, 0.0, 1.0);
    v_UV = in_UV0;
}
@fragment
uniform sampler2D _MainTex;
in vec2 v_UV;
void main() {
    out_Color = texture(_MainTex, v_UV);
}
