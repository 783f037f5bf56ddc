// The vertex stage of every forward-shaded surface: per-instance transforms, world position and normal.
#version 330 core

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec2 a_uv2;
layout(location = 4) in vec4 a_color;
layout(location = 5) in mat4 i_model; // locations 5 to 8
layout(location = 9) in vec4 i_color;
layout(location = 10) in vec4 i_custom;
layout(location = 11) in float i_fade;

uniform mat4 u_view;
uniform mat4 u_projection;

out vec3 v_world_position;
out vec3 v_world_normal;
out vec3 v_object_position;
out vec3 v_object_normal;
out vec2 v_uv;
out vec2 v_uv2;
out vec4 v_color;
out vec4 v_instance_color;
out vec4 v_custom;
flat out float v_fade;

void main() {
    vec4 world = i_model * vec4(a_position, 1.0);
    // The inverse transpose of rotation x scale, without an inverse: divide by the squared scale.
    mat3 m = mat3(i_model);
    vec3 inv_sq = vec3(1.0 / max(dot(m[0], m[0]), 1e-12), 1.0 / max(dot(m[1], m[1]), 1e-12),
                       1.0 / max(dot(m[2], m[2]), 1e-12));
    v_world_normal = m * (a_normal * inv_sq);
    v_world_position = world.xyz;
    v_object_position = a_position;
    v_object_normal = a_normal;
    v_uv = a_uv;
    v_uv2 = a_uv2;
    v_color = a_color;
    v_instance_color = i_color;
    v_custom = i_custom;
    v_fade = i_fade;
    gl_Position = u_projection * u_view * world;
}
