// The vertex stage's main: skinning, per-instance transforms, world position and normal, then the surface shader's vertex
// function when it has one (SURFACE_VERTEX), which may move the vertex and turn its normal in world space.
void main() {
    // Skinning first, in the mesh's own space (skinning.glsl); object-space texturing keeps the rest place.
    mat4 skin = skin_transform();
    vec4 world = i_model * (skin * vec4(a_position, 1.0));
    // The inverse transpose of rotation x scale, without an inverse: divide by the squared scale.
    mat3 m = mat3(i_model);
    vec3 inv_sq = vec3(1.0 / max(dot(m[0], m[0]), 1e-12), 1.0 / max(dot(m[1], m[1]), 1e-12),
                       1.0 / max(dot(m[2], m[2]), 1e-12));
    v_world_normal = m * ((mat3(skin) * a_normal) * inv_sq);
    v_world_position = world.xyz;
    v_object_position = a_position;
    v_object_normal = a_normal;
    v_uv = a_uv;
    v_uv2 = a_uv2;
    v_color = a_color;
    v_instance_color = i_color;
    v_custom = i_custom;
    v_fade = i_fade;
#ifdef SURFACE_VERTEX
    VertexData v = VertexData(world.xyz, v_world_normal, a_uv, a_uv2, a_color);
    vertex(v);
    world.xyz = v.position;
    v_world_position = v.position;
    v_world_normal = v.normal;
#endif
    gl_Position = u_projection * u_view * world;
}
