// The shared leaf card of every bush, plant, crown and garden: drawn on both faces, its tip swaying in the wind
// along the card's own x axis while the stem stays put, a green that drifts between a dark and a light shade
// over the ground, a bright central rib and faint veins.
uniform float wind = 0.4;

#ifdef VERTEX_STAGE
// v runs from the stem (0) to the tip (1), so the square keeps the stem still.
void vertex(inout VertexData v) {
    float along = v.uv.y;
    float sway = sin(1.3 * u_time + 1.7 * v.position.x + v.position.z) * (0.016 + 0.07 * wind) * along * along;
    v.position += mat3(i_model) * vec3(sway, 0.0, 0.0);
}
#else
void surface(inout SurfaceData s) {
    vec3 wp = v_world_position;
    vec3 dark = vec3(0.045, 0.13, 0.027);
    vec3 light = vec3(0.16, 0.30, 0.07);
    vec3 color = mix(dark, light, 0.5 + 0.5 * sin(7.0 * wp.x + 4.0 * wp.z));
    // u = 0.5 is the rib; it fades out 0.012 to either side.
    float rib = 1.0 - clamp(abs(v_uv.x - 0.5) / 0.012, 0.0, 1.0);
    float veins = pow(abs(sin(115.0 * v_uv.x)), 12.0);
    s.albedo = color * (1.0 + 0.28 * rib) * (1.0 + 0.08 * veins);
    s.roughness = 0.92;
}
#endif
