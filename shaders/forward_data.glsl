// What a surface shader fills in, in both stages of a forward-shaded surface. A surface shader (standard.glsl, or a
// game shader) declares its own uniforms and defines
//     void surface(inout SurfaceData s)
// and may define
//     void vertex(inout VertexData v)
// to move each vertex in world space. A shader with a vertex function is compiled into both stages, so that
// both share its uniforms and helpers; VERTEX_STAGE is defined in the vertex one, where the surface function
// belongs inside #ifndef VERTEX_STAGE (the fragment inputs it reads are outputs there).
// Colours are in linear light; the engine adds lights, shadows, fog and tone mapping afterwards.

struct SurfaceData {
    vec3 albedo;
    float alpha;
    float roughness;
    float metallic;
    // The dielectric specular level, 0..1; 0.5 reflects 4 % head-on, as most surfaces do.
    float specular;
    vec3 emission;
    // The shading normal in world space, the interpolated one unless the shader turns it; the engine
    // normalises it and turns it round on back faces.
    vec3 normal;
};

// One vertex in world space: position, normal (not normalised), texture coordinates and colour.
struct VertexData {
    vec3 position;
    vec3 normal;
    vec2 uv;
    vec2 uv2;
    vec4 color;
};
