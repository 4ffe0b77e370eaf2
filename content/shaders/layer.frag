#version 300 es
precision highp float;
// Copies the picture of the still draws pixel for pixel, its depth too, so that what is drawn
// over it hides behind it where it should.
uniform sampler2D u_texture;
uniform sampler2D u_depth;

in vec2 v_screen;
layout(location = 0) out vec4 fragColor;

void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    fragColor = texelFetch(u_texture, at, 0);
    gl_FragDepth = texelFetch(u_depth, at, 0).r;
}
