// The colouring view of a voxel model.
//   _MainTex      palette texture, sampled at the first UV: the voxel's colour
//   _SecondTex    numbers atlas (coverage in alpha), sampled at the second UV
//   _NumbersGrid  (columns, rows) of the atlas
//   _ModelEnlarge 0..1 as the player zooms in: numbers fade in
//   _VoxelSize    side of one cube in the mesh's own units (1 for the game's
//                 models: every face is a unit square), for the cube edges
// A second UV inside the cell of palette 0 marks a filled voxel (full
// colour); one below the atlas (v < 0, shifted by (0, -1.25)) marks a voxel
// of the current palette, which is highlighted. Other voxels are unfilled:
// a light, desaturated version of their colour. Every face keeps its cube
// edges (a crease and a soft bevel), filled ones too.
@queue 2000
@cull Back
@zwrite On
@default _NumbersGrid 8 4 0 0
@default _ModelEnlarge 0
@default _VoxelSize 1
@default _HighlightColor 0.30 0.35 0.50 1
@default _NumberColor 0.12 0.13 0.16 1
@vertex
uniform vec4 _NumbersGrid;
out vec2 v_UV;
out vec2 v_AtlasUV;
out vec3 v_Normal;
out vec3 v_Position;              // object space
flat out vec3 v_Corner;           // object space, a corner of this face
flat out vec3 v_ObjectNormal;
flat out int v_State;   // 0 unfilled, 1 filled, 2 current palette
void main() {
    gl_Position = kubrin_MatrixVP * (kubrin_ObjectToWorld * vec4(in_Position, 1.0));
    v_Normal = normalize(kubrin_NormalMatrix * in_Normal);
    v_UV = in_UV0;
    v_Position = in_Position;
    v_Corner = in_Position;
    v_ObjectNormal = in_Normal;
    vec2 cell = 1.0 / max(_NumbersGrid.xy, vec2(1.0));
    vec2 uv2 = in_UV1;
    int state = 0;
    if (uv2.y < 0.0) {
        state = 2;
        uv2 += vec2(0.0, 1.25);
    } else if (all(lessThan(abs(uv2 - vec2(0.5 * cell.x, 1.0 - 0.5 * cell.y)), 0.25 * cell))) {
        state = 1;
    }
    v_AtlasUV = uv2;
    v_State = state;
}
@fragment
@include Common/Lighting.glsl
@include Common/VoxelEdges.glsl
uniform sampler2D _MainTex;
uniform sampler2D _SecondTex;
uniform vec4 _SecondTex_TexelSize;
uniform vec4 _NumbersGrid;
uniform float _ModelEnlarge;
uniform float _VoxelSize;
uniform vec4 _HighlightColor;
uniform vec4 _NumberColor;
in vec2 v_UV;
in vec2 v_AtlasUV;
in vec3 v_Normal;
in vec3 v_Position;
flat in vec3 v_Corner;
flat in vec3 v_ObjectNormal;
flat in int v_State;

float NumberCoverage(vec2 cellIndex, vec2 local, vec2 grid, vec2 margin) {
    return texture(_SecondTex, (cellIndex + clamp(local, margin, 1.0 - margin)) / grid).a;
}

void main() {
    vec3 base = texture(_MainTex, v_UV).rgb;
    vec3 light = VoxelLight(normalize(v_Normal));
    float edge = VoxelFaceEdge(v_Position, v_Corner, v_ObjectNormal, max(_VoxelSize, 1e-3));
    if (v_State == 1) {
        // Painted: the full colour, fully lit, with its cube's edges.
        float shade = VoxelEdgeShade(edge, 0.24, 0.10);
        out_Color = vec4(base * light * (1.0 - shade), 1.0);
        return;
    }
    float enlarge = clamp(_ModelEnlarge, 0.0, 1.0);
    vec2 grid = max(_NumbersGrid.xy, vec2(1.0));

    // Position inside the face (0..1 each way) from the number cell it maps to.
    vec2 cellPos = v_AtlasUV * grid;
    vec2 cellIndex = floor(cellPos);
    vec2 local = cellPos - cellIndex;

    // The number: sampled inside its own cell only, so neighbours never bleed in.
    vec2 margin = 0.5 * _SecondTex_TexelSize.xy * grid;
    float coverage = NumberCoverage(cellIndex, local, grid, margin);
    float fade = smoothstep(0.0, 1.0, enlarge);
    // A halo around the digits (the coverage spread a little each way), in
    // a colour far from the number's, where the face alone would leave the
    // number short of 4.5:1: dark colours, faces turned away from the light.
    float halo = coverage;
    if (fade > 0.0) {
        const float r = 0.035;   // in cell widths
        const vec2 around[8] = vec2[8](vec2(r, 0.0), vec2(-r, 0.0), vec2(0.0, r), vec2(0.0, -r),
                                       vec2(0.7 * r, 0.7 * r), vec2(-0.7 * r, 0.7 * r),
                                       vec2(0.7 * r, -0.7 * r), vec2(-0.7 * r, -0.7 * r));
        for (int i = 0; i < 8; ++i) halo = max(halo, NumberCoverage(cellIndex, local + around[i], grid, margin));
    }

    // Unfilled: a pale, desaturated version of the colour, paler still when
    // zoomed in so the numbers stand out.
    vec3 grey = vec3(Luma(base));
    vec3 pastel = mix(base, grey, 0.4);
    vec3 face = mix(pastel, vec3(1.0), mix(0.38, 0.6, enlarge));
    vec3 numberColor = _NumberColor.rgb;
    vec3 haloColor = mix(face, vec3(1.0), 0.7);
    if (v_State == 2) {
        // Current palette: a cool, darker tile with a light number, visible at every zoom.
        face = mix(face, _HighlightColor.rgb, 0.8);
        numberColor = vec3(0.97, 0.97, 1.0);
        haloColor = _HighlightColor.rgb * 0.55;
    }
    face *= 1.0 - VoxelEdgeShade(edge, mix(0.10, 0.18, enlarge), 0.04);

    // Tiles still to paint take the light half-way and their numbers hardly
    // at all, so a number reads on a face turned away from the light as on
    // one that faces it.
    vec3 faceLight = mix(vec3(1.0), light, 0.7);
    vec3 numberLight = mix(vec3(1.0), light, 0.3);
    vec3 litFace = face * faceLight;
    vec3 litNumber = numberColor * numberLight;
    float haloNeed = 1.0 - smoothstep(4.5, 6.0, Contrast(litFace, litNumber));
    vec3 c = mix(litFace, haloColor * numberLight, halo * fade * haloNeed);
    c = mix(c, litNumber, coverage * fade);
    out_Color = vec4(c, 1.0);
}
