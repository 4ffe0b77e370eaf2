#version 300 es
precision highp float;
// Billboards: the corners are placed on the CPU, facing the camera.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_look;

uniform mat4 u_viewProj;

out vec2 v_uv;
out vec4 v_color;
out float v_look;

void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_look = a_look;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
