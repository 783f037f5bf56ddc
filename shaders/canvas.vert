// The interface's quads: positions in output pixels from the top-left corner.
#version 330 core

layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;

uniform vec2 u_output;

out vec2 v_pixel;
out vec2 v_uv;

void main() {
    v_pixel = a_position;
    v_uv = a_uv;
    vec2 ndc = a_position / u_output * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
