#version 300 es
precision highp float;
// Copies the colour of the picture of the still draws over the whole screen.
uniform sampler2D u_texture;

in vec2 v_screen;
layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = texture(u_texture, v_screen);
}
