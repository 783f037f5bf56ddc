// A 3D label's glyph coverage in its colour (a display colour, as the 3D view stores its pixels).
#version 330 core

in vec2 v_uv;

uniform sampler2D u_texture;
uniform vec4 u_color;

out vec4 frag_color;

void main() {
    float coverage = texture(u_texture, v_uv).a;
    if (coverage <= 0.0) {
        discard;
    }
    frag_color = vec4(u_color.rgb, u_color.a * coverage);
}
