// Animal coats: one colour with grain, fibres and a soft sheen, and a pattern drawn in the mesh's own space:
// 0 plain, 1 stripes across the body, 2 rings round the legs, 3 scales. Detail (0..1) weighs fibres and sheen.
uniform vec4 colour = vec4(1.0);
uniform int pattern = 0;
uniform float detail = 0.25;

const vec3 STRIPE = vec3(0.055, 0.041, 0.029);

void surface(inout SurfaceData s) {
    vec3 p = v_object_position;
    vec2 uv = v_uv;
    float fine = value_noise(uv * vec2(190.0, 36.0));
    float coarse = value_noise(vec2(p.x * 11.0 + p.y * 2.0, p.z * 11.0 + p.y * 2.0));
    vec3 c = colour.rgb * (0.83 + fine * 0.17 + coarse * 0.15);
    if (pattern == 1 || pattern == 2) {
        float along = pattern == 2 ? p.y * 21.0 : p.z * 16.0;
        float stripe = sin(along + sin(p.x * 7.0 + p.y * 4.0) * 0.8 + value_noise(vec2(p.z * 5.0, p.y * 5.0)) * 2.3);
        c = mix(c, STRIPE, smoothstep(0.85, 0.98, stripe) * 0.85);
    } else if (pattern == 3) {
        // Every other row of cells is shifted by half a cell; the seams between them are darker.
        vec2 cell = vec2(p.x * 19.0, p.z * 13.0);
        cell.x += mod(floor(cell.y), 2.0) * 0.5;
        vec2 f = abs(fract(cell) - 0.5);
        c *= 1.0 - smoothstep(0.33, 0.49, max(f.x, f.y)) * 0.27;
    }
    float nap = value_noise(uv * vec2(110.0, 19.0));
    float fibres = sin(uv.x * 430.0 + nap * 9.0) * 0.5 + 0.5;
    c *= 1.0 - detail * (0.07 + fibres * 0.07);
    c = mix(c, c * vec3(1.10, 1.07, 0.98), smoothstep(0.15, 0.85, uv.y) * detail * 0.25);
    s.albedo = c;
    s.roughness = pattern == 3 ? 0.62 : 0.93;
    s.metallic = 0.0;
}
