// Put before a 2D shader's own source: its inputs. The shader defines
//   vec4 canvas_fragment(vec2 uv, vec4 modulate)
#version 330 core

in vec2 v_pixel;
in vec2 v_uv;

uniform vec4 u_modulate;

out vec4 frag_color;
