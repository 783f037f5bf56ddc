// The vertex stage of every forward-shaded surface: its inputs, outputs and frame uniforms. The renderer appends
// skinning.glsl, forward_data.glsl, the surface shader when it has a vertex function, and forward_main.vert.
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
uniform vec3 u_camera_position;
uniform float u_time;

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
