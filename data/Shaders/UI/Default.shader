// UI images: texture x vertex colour x _Color, straight alpha.
// UI_CLIP_RECT keeps only what lies inside _ClipRect (world xy: min, max);
// UI_ALPHACLIP drops nearly transparent pixels.
@queue 3000
@cull Off
@zwrite Off
@ztest Always
@blend SrcAlpha OneMinusSrcAlpha
@keywords UI_CLIP_RECT UI_ALPHACLIP
@default _Color 1 1 1 1
@default _TextureSampleAdd 0 0 0 0
@vertex
out vec2 v_UV;
out vec4 v_Color;
out vec2 v_World;
void main() {
    vec4 world = kubrin_ObjectToWorld * vec4(in_Position, 1.0);
    gl_Position = kubrin_MatrixVP * world;
    v_UV = in_UV0;
    v_Color = in_Color;
    v_World = world.xy;
}
@fragment
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _TextureSampleAdd;
uniform vec4 _ClipRect;
in vec2 v_UV;
in vec4 v_Color;
in vec2 v_World;
void main() {
    vec4 c = (texture(_MainTex, v_UV) + _TextureSampleAdd) * v_Color * _Color;
#ifdef UI_CLIP_RECT
    vec2 inside = step(_ClipRect.xy, v_World) * step(v_World, _ClipRect.zw);
    c.a *= inside.x * inside.y;
#endif
#ifdef UI_ALPHACLIP
    if (c.a < 0.001) discard;
#endif
    out_Color = c;
}
