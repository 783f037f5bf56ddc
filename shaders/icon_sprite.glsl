// A floating icon: the quad is turned to the camera in the vertex stage and its image drawn as it is, without
// light. Nearly clear pixels are dropped, so the icon's own depth hides what stands behind its picture only.
uniform sampler2D icon;

#ifdef VERTEX_STAGE
void vertex(inout VertexData v) {
    vec3 centre = i_model[3].xyz;
    vec3 right = vec3(u_view[0][0], u_view[1][0], u_view[2][0]);
    vec3 up = vec3(u_view[0][1], u_view[1][1], u_view[2][1]);
    v.position = centre + right * (a_position.x * length(i_model[0].xyz)) + up * (a_position.y * length(i_model[1].xyz));
    v.normal = vec3(u_view[0][2], u_view[1][2], u_view[2][2]);
}
#else
void surface(inout SurfaceData s) {
    vec4 c = texture(icon, v_uv);
    if (c.a < 0.05) {
        discard;
    }
    s.albedo = c.rgb;
    s.alpha = c.a;
}
#endif
