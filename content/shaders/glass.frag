#version 300 es
precision highp float;
// Clear glass: faintly tinted, more opaque and brighter where the surface is seen edge-on,
// with a sharp highlight.
#include "lighting.glsl"

uniform vec4 _Color;         // = 0.85 0.93 1 0.18
uniform float _Glossiness;   // = 0.9

in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_local;
layout(location = 0) out vec4 fragColor;

void main() {
    vec3 toEye = normalize(u_cameraPos - v_world);
    vec3 n = FacingNormal(v_normal, toEye);
    float fresnel = pow(1.0 - max(dot(n, toEye), 0.0), 4.0);
    float highlight = Specular(n, toEye, _Glossiness);
    vec3 colour = _Color.rgb * (Ambient(n) + 0.5) + vec3(highlight + fresnel * 0.6);
    float alpha = clamp(_Color.a + fresnel * 0.55 + highlight, 0.0, 1.0);
    fragColor = vec4(colour, alpha);
}
