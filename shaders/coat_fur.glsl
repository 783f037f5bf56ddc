// The furred fallback body: tile 10 of the material atlas repeated three times across the texture coordinates
// (inset to the tile's inner 97 % so that it never bleeds into its neighbours), brightening the colour by the
// sample's mean.
uniform sampler2D atlas;
uniform vec4 colour = vec4(1.0);

const vec2 FUR_TILE = vec2(2.0, 2.0);

void surface(inout SurfaceData s) {
    vec2 uv = v_uv * 3.0;
    // Gradients of the continuous coordinates, so fract's jump at each repeat picks no coarse level.
    vec2 dx = dFdx(uv) * 0.97 / 4.0;
    vec2 dy = dFdy(uv) * 0.97 / 4.0;
    vec3 t = textureGrad(atlas, (FUR_TILE + 0.015 + fract(uv) * 0.97) / 4.0, dx, dy).rgb;
    s.albedo = colour.rgb * (0.72 + (t.r + t.g + t.b) / 3.0 * 0.5);
    s.roughness = 0.95;
    s.metallic = 0.0;
}
