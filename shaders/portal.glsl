// The rift portal's core: an oval of light whose bands run across it and drift, brighter at the rim, and whose
// surface ripples to and fro. Drawn unshaded, both faces, added to what lies behind it, writing no depth.
uniform vec4 tint = vec4(0.3, 0.9, 1.0, 1.0);

// Along the mesh's own z (the portal's facing), by the vertex's height in the mesh: the vertex stage's own
// inputs, so only there.
#ifdef VERTEX_STAGE
void vertex(inout VertexData v) {
    float push = sin(8.0 * a_position.y + 2.2 * u_time) * 0.12;
    v.position += mat3(i_model) * vec3(0.0, 0.0, push);
}
#else
void surface(inout SurfaceData s) {
    float t = u_time;
    float bands = sin(28.0 * v_uv.y + 2.0 * t + 3.0 * sin(19.0 * v_uv.x - t));
    vec3 to_eye = normalize(u_camera_position - v_world_position);
    float facing = abs(dot(normalize(v_world_normal), to_eye));
    float edge = (1.0 - facing) * (1.0 - facing);
    s.albedo = tint.rgb * (0.4 + edge + 0.6 * max(bands, 0.0));
    s.alpha = 0.24 + 0.5 * edge;
}
#endif
