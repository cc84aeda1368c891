// Cube edges on voxel faces, so a model reads as made of cubes whatever its
// colours. The vertex stage hands over the object-space position twice:
// smooth (where the fragment is) and flat (a corner of its face, from the
// provoking vertex); every face is a square of `size` object units.

// Distance to the nearest edge of the face, in face widths: 0 on an edge,
// 0.5 in the middle.
float VoxelFaceEdge(vec3 position, vec3 corner, vec3 normal, float size) {
    vec3 d = (position - corner) / size;
    vec3 a = abs(normal);
    vec2 q = a.x > 0.5 ? d.yz : (a.y > 0.5 ? d.zx : d.xy);
    vec2 f = fract(q);
    vec2 e = min(f, 1.0 - f);
    return min(e.x, e.y);
}

// How much an edge darkens the face: a crisp crease on the edge itself (at
// least about a pixel wide) and a soft bevel just inside it. Cubes only a
// few pixels across on screen get neither, or the model would turn grey.
float VoxelEdgeShade(float edge, float crease, float bevel) {
    float w = fwidth(edge);
    float line = 1.0 - smoothstep(0.0, max(0.035, 1.25 * w), edge);
    float soft = 1.0 - smoothstep(0.0, 0.2, edge);
    float visible = 1.0 - smoothstep(0.1, 0.28, w);
    return visible * (crease * line + bevel * soft);
}
