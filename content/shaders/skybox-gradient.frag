#version 300 es
precision highp float;
// A vertical gradient over the screen: "_Color1" at the bottom, "_Color2" at the top.
uniform vec4 _Color1;  // = 0.98 0.85 0.76 1
uniform vec4 _Color2;  // = 0.8 0.76 0.95 1

in vec2 v_screen;
layout(location = 0) out vec4 fragColor;

void main() {
    float t = smoothstep(0.0, 1.0, v_screen.y);
    fragColor = vec4(mix(_Color1.rgb, _Color2.rgb, t), 1.0);
}
