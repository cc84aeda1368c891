// UI images from a chroma-packed texture (one byte per texel): luma in the
// left two thirds, Cr (lower half) and Cb (upper half) of each 2 x 2 block in
// the right third. _TexWidth is the packed texture's width: samples stay half
// a texel inside their region so bilinear filtering never mixes luma with
// chroma or Cr with Cb. GREYSCALE_ON draws the luma alone.
// The vertex UVs are those of the unpacked picture; each byte stands for the
// middle of its truncated step.
@queue 3000
@cull Off
@zwrite Off
@ztest Always
@blend SrcAlpha OneMinusSrcAlpha
@keywords GREYSCALE_ON GREYSCALE_OFF UI_CLIP_RECT
@default _Color 1 1 1 1
@default _TexWidth 3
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
uniform vec4 _ClipRect;
uniform float _TexWidth;
in vec2 v_UV;
in vec4 v_Color;
in vec2 v_World;
void main() {
    const float LUMA = 2.0 / 3.0;
    float texel = 1.0 / max(_TexWidth, 1.0);
    float halfRow = 0.5 / float(textureSize(_MainTex, 0).y);
    vec2 uv = clamp(v_UV, 0.0, 1.0);
    float y = texture(_MainTex, vec2(clamp(uv.x * LUMA, 0.5 * texel, LUMA - 0.5 * texel), uv.y)).a;
    y += 0.5 / 255.0;
    vec3 rgb = vec3(y);
#ifndef GREYSCALE_ON
    float cu = clamp(LUMA + uv.x / 3.0, LUMA + 0.5 * texel, 1.0 - 0.5 * texel);
    float cr = texture(_MainTex, vec2(cu, clamp(uv.y * 0.5, halfRow, 0.5 - halfRow))).a + 0.5 / 255.0 - 0.5;
    float cb = texture(_MainTex, vec2(cu, clamp(0.5 + uv.y * 0.5, 0.5 + halfRow, 1.0 - halfRow))).a + 0.5 / 255.0 - 0.5;
    rgb = vec3(y + 1.402 * cr, y - 0.344136 * cb - 0.714136 * cr, y + 1.772 * cb);
#endif
    vec4 c = vec4(clamp(rgb, 0.0, 1.0), 1.0) * v_Color * _Color;
#ifdef UI_CLIP_RECT
    vec2 inside = step(_ClipRect.xy, v_World) * step(v_World, _ClipRect.zw);
    c.a *= inside.x * inside.y;
#endif
    out_Color = c;
}
