// What every surface shader can read in the fragment stage: the interpolated inputs and the frame uniforms.
// The renderer appends forward_data.glsl, the surface shader and forward_main.frag.
#version 330 core

in vec3 v_world_position;
in vec3 v_world_normal; // not normalised
in vec3 v_object_position;
in vec3 v_object_normal;
in vec2 v_uv;
in vec2 v_uv2;
in vec4 v_color;          // the vertex colour
in vec4 v_instance_color; // the multi-mesh instance colour (white otherwise)
in vec4 v_custom;         // the multi-mesh custom data
flat in float v_fade;

uniform vec3 u_camera_position;
uniform float u_time;
