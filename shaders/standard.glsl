// The standard material: albedo colour and texture, vertex colour, roughness, metallic, emission.
uniform vec4 u_albedo;
uniform sampler2D u_albedo_texture;
uniform bool u_use_texture;
uniform bool u_vertex_color;
uniform vec2 u_uv_scale;
uniform float u_roughness;
uniform float u_metallic;
uniform vec3 u_emission; // already multiplied by its energy

void surface(inout SurfaceData s) {
    vec4 albedo = u_albedo * v_instance_color;
    if (u_use_texture) {
        albedo *= texture(u_albedo_texture, v_uv * u_uv_scale);
    }
    if (u_vertex_color) {
        albedo *= v_color;
    }
    s.albedo = albedo.rgb;
    s.alpha = albedo.a;
    s.roughness = u_roughness;
    s.metallic = u_metallic;
    s.emission = u_emission;
}
