#version 300 es
precision highp float;
// Contact shadows: flat quads on the ground, their corners placed on the CPU (the particle
// vertex layout: position, corner in 0..1, colour whose alpha is the darkness).
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;

uniform mat4 u_viewProj;

out vec2 v_uv;
out float v_strength;

void main() {
    v_uv = a_uv * 2.0 - 1.0;
    v_strength = a_color.a;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
