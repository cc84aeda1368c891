// The share picture: a crop of the camera's frame with the watermark over it.
// _ImageScaleAndOffset picks the crop out of the frame; the watermark covers
// the part of the picture where (uv + offset) * scale falls in the unit
// square and blends over it by its own alpha.
@queue 2000
@cull Off
@zwrite Off
@ztest Always
@default _ImageScaleAndOffset 1 1 0 0
@default _WatermarkOffsetAndScale 0 0 0 0
@vertex
out vec2 v_UV;
void main() {
    gl_Position = vec4(in_Position.xy, 0.0, 1.0);
    v_UV = in_UV0;
}
@fragment
uniform sampler2D _MainTex;
uniform sampler2D _WatermarkTex;
uniform vec4 _ImageScaleAndOffset;
uniform vec4 _WatermarkOffsetAndScale;
in vec2 v_UV;
void main() {
    vec4 image = texture(_MainTex, v_UV * _ImageScaleAndOffset.xy + _ImageScaleAndOffset.zw);
    vec2 markUV = (v_UV + _WatermarkOffsetAndScale.xy) * _WatermarkOffsetAndScale.zw;
    if (all(greaterThanEqual(markUV, vec2(0.0))) && all(lessThanEqual(markUV, vec2(1.0)))) {
        vec4 mark = texture(_WatermarkTex, markUV);
        image.rgb = mix(image.rgb, mark.rgb, mark.a);
    }
    out_Color = vec4(image.rgb, 1.0);
}
