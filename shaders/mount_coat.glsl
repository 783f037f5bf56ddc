// A horse's coat: the coat colour with a muscle swell along the body, a fine hair pattern over the texture
// coordinates and a slow sheen. The hair fades out where the coordinates change fast on screen, as it would
// only shimmer there. One material per colour.
uniform vec4 colour = vec4(0.38, 0.20, 0.11, 1.0);

void surface(inout SurfaceData s) {
    vec3 p = v_object_position;
    vec2 uv = v_uv;
    float muscle = 0.95 + 0.05 * sin(9.0 * p.y + 2.0 * p.z);
    float hair = sin(380.0 * uv.y + 4.0 * sin(27.0 * uv.x)) * sin(170.0 * uv.x);
    float detail = 1.0 - clamp(85.0 * length(fwidth(uv)), 0.0, 1.0);
    float sheen = 0.96 + 0.04 * sin(16.0 * uv.x + sin(11.0 * uv.y));
    s.albedo = colour.rgb * muscle * (1.0 + 0.12 * hair * detail) * sheen;
    s.roughness = 0.67;
    s.specular = 0.28;
    s.metallic = 0.0;
}
