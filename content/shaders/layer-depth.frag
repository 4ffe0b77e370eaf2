#version 300 es
precision highp float;
// Copies the picture's depth pixel for pixel, so that what is drawn over it hides behind it
// where it should (the colour is masked off).
uniform sampler2D u_texture;

in vec2 v_screen;
layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = vec4(0.0);
    gl_FragDepth = texelFetch(u_texture, ivec2(gl_FragCoord.xy), 0).r;
}
