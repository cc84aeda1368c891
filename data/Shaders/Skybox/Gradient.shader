// Background: a soft vertical gradient with a gentle vignette.
@queue 1000
@cull Off
@zwrite Off
@ztest Always
@default _TopColor 0.93 0.94 0.97 1
@default _BottomColor 0.80 0.83 0.90 1
@default _Vignette 0.12
@vertex
out vec2 v_Screen;
void main() {
    gl_Position = vec4(in_Position.xy, 0.9999, 1.0);
    v_Screen = in_Position.xy * 0.5 + 0.5;
}
@fragment
uniform vec4 _TopColor;
uniform vec4 _BottomColor;
uniform float _Vignette;
in vec2 v_Screen;
void main() {
    vec3 c = mix(_BottomColor.rgb, _TopColor.rgb, smoothstep(0.0, 1.0, v_Screen.y));
    vec2 d = v_Screen - 0.5;
    c *= 1.0 - _Vignette * dot(d, d) * 2.0;
    out_Color = vec4(c, 1.0);
}
