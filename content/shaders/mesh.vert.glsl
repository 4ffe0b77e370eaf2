// The vertex stage every mesh program shares: world position, normal, UV and the
// object-space position in world-sized units (for patterns that stay on a moving object and
// keep their size on a stretched one).
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;

uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform mat4 u_viewProj;

out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec3 v_local;

void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_uv = a_uv;
    vec3 scale = vec3(length(u_model[0].xyz), length(u_model[1].xyz), length(u_model[2].xyz));
    v_local = a_position * scale;
    gl_Position = u_viewProj * world;
}
