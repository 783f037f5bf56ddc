// A camel's fur: sandy, mottled per small cell of the model's space, with fine crossing fibres that also tilt the
// shading normal. The fibres fade out where the position changes fast on screen. One material for all camels.
const vec3 FUR = vec3(0.59, 0.43, 0.265);

float cell_hash(vec3 cell) {
    return fract(sin(dot(cell, vec3(127.1, 311.7, 74.7))) * 43758.5453);
}

void surface(inout SurfaceData s) {
    vec3 p = v_object_position;
    float variation = cell_hash(floor(p * 34.0));
    float fine = sin(690.0 * p.y + 3.0 * sin(138.0 * p.z)) * sin(410.0 * p.x + 241.0 * p.z);
    float detail = 1.0 - clamp(100.0 * length(fwidth(p)), 0.0, 1.0);
    s.albedo = FUR * (0.91 + 0.12 * variation + 0.055 * fine * detail);
    s.roughness = 0.83;
    s.specular = 0.22;
    s.metallic = 0.0;
    vec3 n = normalize(s.normal);
    vec3 side = abs(n.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 across = normalize(cross(side, n));
    vec3 along = cross(n, across);
    s.normal = n + across * (0.035 * fine * detail) + along * (0.025 * sin(330.0 * p.z) * detail);
}
