// The face painted on the character sheet; where the sheet is not skin, a plain skin tone shows.
uniform sampler2D sheet;
uniform vec2 region_offset;
uniform vec2 region_size;

void surface(inout SurfaceData s) {
    vec3 c = texture(sheet, region_offset + v_uv * region_size).rgb;
    float k = smoothstep(0.013, 0.07, c.r - c.b);
    s.albedo = mix(vec3(0.55, 0.32, 0.21), c, k);
    s.roughness = 0.82;
}
