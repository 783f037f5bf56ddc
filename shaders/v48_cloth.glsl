// Everyday cloth of the civilians: one tint with a woven grain and a pattern drawn in the mesh's own space:
// 0 plain, 1 pinstripes, 2 a check, 3 a fine herringbone. Denim lays a diagonal twill over it, its weft threads
// showing lighter, and fades a little where the fabric catches the light.
uniform vec4 tint = vec4(1.0);
uniform int pattern = 0;
uniform bool denim = false;

float weave(vec3 p) {
    float warp = sin(p.x * 620.0 + p.y * 40.0) * 0.5 + 0.5;
    float weft = sin(p.y * 620.0 - p.z * 40.0) * 0.5 + 0.5;
    return warp * weft;
}

float pinstripes(vec3 p) {
    return smoothstep(0.86, 0.97, sin((p.x + p.z) * 95.0));
}

float check(vec3 p) {
    vec2 band = abs(fract(vec2(p.x + p.z, p.y) * 9.0) - 0.5);
    return max(smoothstep(0.38, 0.46, band.x), smoothstep(0.38, 0.46, band.y)) * 0.8 +
           smoothstep(0.43, 0.48, min(band.x, band.y) + 0.2) * 0.2;
}

float herringbone(vec3 p) {
    float column = floor((p.x + p.z) * 40.0);
    float slant = mod(column, 2.0) < 1.0 ? 1.0 : -1.0;
    return smoothstep(0.55, 0.9, sin(((p.x + p.z) * slant + p.y) * 260.0));
}

void surface(inout SurfaceData s) {
    vec3 p = v_object_position;
    vec3 c = tint.rgb;
    float grain = value_noise(vec2(p.x + p.z, p.y) * 140.0);
    c *= 0.9 + grain * 0.1;
    if (pattern == 1) {
        c = mix(c, c * 1.45 + vec3(0.05), pinstripes(p) * 0.6);
    } else if (pattern == 2) {
        c = mix(c, c * 0.62, check(p) * 0.7);
    } else if (pattern == 3) {
        c = mix(c, c * 0.78, herringbone(p) * 0.55);
    }
    if (denim) {
        float twill = sin((p.x + p.z + p.y) * 700.0) * 0.5 + 0.5;
        float weft = smoothstep(0.7, 0.95, value_noise(vec2(p.y, p.x + p.z) * 900.0));
        c *= 0.82 + twill * 0.16;
        c = mix(c, vec3(0.86, 0.88, 0.9), weft * 0.22);
        float fade = value_noise(vec2(p.x + p.z, p.y) * 7.0);
        c = mix(c, c * 1.25, smoothstep(0.55, 0.9, fade) * 0.5);
    }
    c *= 0.94 + weave(p) * 0.08;
    s.albedo = c;
    s.roughness = denim ? 0.9 : 0.86;
    s.metallic = 0.0;
}
