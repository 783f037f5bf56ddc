// Skinning on the GPU, appended to the vertex stages of the forward and the shadow passes: a skinned surface's
// four joints and weights per vertex blend matrices of the frame's palette, a buffer texture of four texels
// per matrix (its columns). Surfaces drawn at rest have u_skin_offset -1 and keep their vertices.
layout(location = 12) in vec4 a_joints;
layout(location = 13) in vec4 a_weights;

uniform samplerBuffer u_skin_matrices;
uniform int u_skin_offset = -1; // the draw's first palette matrix
uniform int u_skin_count = 0;   // its palette's length; joints past it stay at rest

mat4 skin_joint(float joint) {
    int j = int(joint);
    if (j < 0 || j >= u_skin_count) {
        return mat4(1.0);
    }
    int at = (u_skin_offset + j) * 4;
    return mat4(texelFetch(u_skin_matrices, at), texelFetch(u_skin_matrices, at + 1),
                texelFetch(u_skin_matrices, at + 2), texelFetch(u_skin_matrices, at + 3));
}

mat4 skin_transform() {
    if (u_skin_offset < 0) {
        return mat4(1.0);
    }
    return skin_joint(a_joints.x) * a_weights.x + skin_joint(a_joints.y) * a_weights.y +
           skin_joint(a_joints.z) * a_weights.z + skin_joint(a_joints.w) * a_weights.w;
}
