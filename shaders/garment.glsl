// Garments from the front and back drawings of the sheet (180 px per metre, feet at row 522), picked by
// the second texture set and blended by which way the surface faces.
uniform sampler2D sheet;
uniform int part = 1;
uniform int era = 0;

const vec2 SHEET_SIZE = vec2(1222.0, 1287.0);

void surface(inout SurfaceData s) {
    float x = (v_uv2.x - 0.5) * 0.74;
    float y = 1.82 - v_uv2.y * 1.82;
    vec3 front = texture(sheet, vec2(80.0 + 180.0 * x, 522.0 - 180.0 * y) / SHEET_SIZE).rgb;
    vec3 back = texture(sheet, vec2(279.0 - 180.0 * x, 522.0 - 180.0 * y) / SHEET_SIZE).rgb;
    vec3 c = mix(front, back, smoothstep(-0.15, 0.3, normalize(v_object_normal).z));
    float darkness = 1.0 - smoothstep(0.47, 0.66, (c.r + c.g + c.b) / 3.0);
    vec3 base = part == 3 ? vec3(0.16, 0.095, 0.055) : (part == 2 ? vec3(0.23, 0.23, 0.17) : vec3(0.32, 0.31, 0.23));
    c = mix(base, c, clamp(darkness, 0.15, 1.0));
    if (era == 1 && part == 1) {
        c *= vec3(1.05, 0.46, 0.32);
    }
    s.albedo = c;
    s.roughness = 0.89;
}
