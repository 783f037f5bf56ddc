// Depth of shadow casters as the sun sees them.
#version 330 core

layout(location = 0) in vec3 a_position;
layout(location = 5) in mat4 i_model;

uniform mat4 u_light_view_projection;

mat4 skin_transform(); // skinning.glsl, appended by the renderer

void main() { gl_Position = u_light_view_projection * i_model * skin_transform() * vec4(a_position, 1.0); }
