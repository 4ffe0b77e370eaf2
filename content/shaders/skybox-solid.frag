#version 300 es
precision highp float;
// One colour behind everything.
uniform vec4 _Color;  // = 0.8 0.85 0.95 1

in vec2 v_screen;
layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = vec4(_Color.rgb, 1.0);
}
