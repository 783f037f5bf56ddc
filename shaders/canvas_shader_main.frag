// Put after a 2D shader's own source.
void main() {
    frag_color = canvas_fragment(v_uv, u_modulate);
}
