// Astral gear: the colour comes from the vertex, and its alpha picks the finish, so one opaque material serves
// every piece: below 0.15 a gem that glows with a slow shimmer, 0.3 up to 0.7 matte cloth, anything else
// polished metal. Both faces are drawn (the material's shader turns culling off).
const float GLOW_BELOW = 0.15;
const float CLOTH_FROM = 0.3;
const float CLOTH_BELOW = 0.7;

void surface(inout SurfaceData s) {
    vec3 c = v_color.rgb;
    float a = v_color.a;
    s.albedo = c;
    s.alpha = 1.0;
    if (a >= CLOTH_FROM && a < CLOTH_BELOW) {
        s.metallic = 0.0;
        s.roughness = 0.84;
        return;
    }
    s.metallic = 0.38;
    s.roughness = 0.28;
    if (a < GLOW_BELOW) {
        // A period of about 3.5 s.
        s.emission = c * c * (2.3 + 0.18 * sin(1.8 * u_time));
    }
}
